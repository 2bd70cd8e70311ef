/*
 * Holds two chat editors, of which only one is visible: a one-line edit, and a multi-line box that
 * a double click swaps in, with the panel's fixed height following the swap. An event filter on
 * both editors, and on the multi-line box's viewport, turns a double click into the swap and Enter
 * in the multi-line box into sendRequested. The one-line edit sends through its own returnPressed.
 * Changes in either editor go out as one textChanged signal.
 */
#include "ChatInput.h"

#include "ui/attendees/TKoviraImageButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kovira {

namespace {

QFont InputFont() {
    QFont font("Tahoma");
    font.setPixelSize(13);
    return font;
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ChatInputPanel::ChatInputPanel(TKoviraImageButton* send, QWidget* parent)
    : QWidget(parent), eMsg_(new QLineEdit(this)), mMsg_(new QPlainTextEdit(this)) {
    // Starts in one-line mode at 40 px.
    setFixedHeight(kSingleLineHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    eMsg_->setObjectName("eMsg");
    mMsg_->setObjectName("mMsg");
    eMsg_->setFont(InputFont());
    mMsg_->setFont(InputFont());
    mMsg_->hide();
    layout->addWidget(eMsg_, 1, Qt::AlignVCenter);
    layout->addWidget(mMsg_, 1);
    send->setParent(this);
    send->setFixedSize(40, 40);
    // Aligned to the top, so in the 100 px multi-line mode the button stays at the top edge.
    layout->addWidget(send, 0, Qt::AlignTop);

    eMsg_->installEventFilter(this);
    mMsg_->installEventFilter(this);
    // A plain text edit receives its mouse events at its viewport, so a double click in the
    // multi-line box is only seen through this filter.
    mMsg_->viewport()->installEventFilter(this);
    connect(eMsg_, &QLineEdit::returnPressed, this, &ChatInputPanel::sendRequested);
    connect(send, &TKoviraImageButton::clicked, this, &ChatInputPanel::sendRequested);
    connect(eMsg_, &QLineEdit::textChanged, this, &ChatInputPanel::textChanged);
    connect(mMsg_, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(mMsg_->toPlainText()); });
}

// Uses isHidden rather than isVisible, so the answer is right even before the panel itself is
// shown.
bool ChatInputPanel::MultiLine() const { return !mMsg_->isHidden(); }

QString ChatInputPanel::Text() const { return MultiLine() ? mMsg_->toPlainText() : eMsg_->text(); }

void ChatInputPanel::Clear() {
    eMsg_->clear();
    mMsg_->clear();
}

void ChatInputPanel::FocusInput() {
    if (MultiLine()) mMsg_->setFocus();
    else eMsg_->setFocus();
}

void ChatInputPanel::ToggleMultiLine() {
    const bool toMulti = !MultiLine();
    setFixedHeight(toMulti ? kMultiLineHeight : kSingleLineHeight);
    if (toMulti) {
        // The edit being hidden is emptied, so Text() never returns words the user can no longer
        // see.
        eMsg_->clear();
        eMsg_->hide();
        mMsg_->show();
    } else {
        mMsg_->clear();
        mMsg_->hide();
        eMsg_->show();
    }
    FocusInput();
}

bool ChatInputPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        ToggleMultiLine();
        // The event is consumed, so the double click does not also select a word.
        return true;
    }
    // Enter sends from the multi-line box too; it never starts a new line.
    if (watched == mMsg_ && IsEnter(event)) {
        emit sendRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kovira
