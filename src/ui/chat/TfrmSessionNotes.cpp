/*
 * A stay-on-top window with an add button and a save button above a read-only notes box. Clicks on
 * the two buttons are passed on to the window's addNoteClicked and saveClicked. AddNote appends
 * one note at the end of the box as plain text, and Clear empties the box.
 */
#include "TfrmSessionNotes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The selected state uses an orange background, and the other states use a grey one. The same
// outline is drawn in both.
QPixmap ToolPicture(bool save, bool selected) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(0xE6, 0x8B, 0x15) : QColor(0xE4, 0xE4, 0xE4));
    p.drawRoundedRect(QRectF(1, 1, 38, 38), 6, 6);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (save) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 10, 20, 20));
        p.drawRect(QRectF(15, 10, 10, 7));
        p.drawRect(QRectF(14, 22, 12, 8));
    } else {
        p.setBrush(QColor(0xFF, 0xF1, 0x8A));
        p.drawRect(QRectF(9, 9, 18, 22));
        p.drawLine(QPointF(28, 24), QPointF(28, 34));
        p.drawLine(QPointF(23, 29), QPointF(33, 29));
    }
    return pixmap;
}

TKoviraImageButton* ToolButton(bool save, const QString& hint, QWidget* parent) {
    auto* button = new TKoviraImageButton(parent);
    button->SetPictureUnSelected(ToolPicture(save, false));
    button->SetPictureSelected(ToolPicture(save, true));
    // The disabled picture is the same as the unselected one.
    button->SetPictureDisabled(ToolPicture(save, false));
    button->setToolTip(hint);
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

TfrmSessionNotes::TfrmSessionNotes(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), notes_(new QTextEdit(this)),
      addButton_(ToolButton(false, "Add a session note", this)),
      saveButton_(ToolButton(true, "Save session notes to file", this)) {
    setWindowTitle("Session Notes");
    resize(473, 375);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(addButton_);
    tools->addWidget(saveButton_);
    tools->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 0, 5, 5);
    column->setSpacing(0);
    column->addLayout(tools);
    column->addWidget(notes_);
    notes_->setObjectName("notes");
    notes_->setReadOnly(true);
    // Together with insertText, this keeps the notes plain text, so markup in a note is shown as
    // written.
    notes_->setAcceptRichText(false);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("MS Sans Serif");
    font.setPixelSize(16);
    notes_->setFont(font);
    connect(addButton_, &TKoviraImageButton::clicked, this, &TfrmSessionNotes::addNoteClicked);
    connect(saveButton_, &TKoviraImageButton::clicked, this, &TfrmSessionNotes::saveClicked);
}

void TfrmSessionNotes::AddNote(const QString& timeAndName, const QString& text) {
    QTextCursor cursor(notes_->document());
    cursor.movePosition(QTextCursor::End);
    // Each note is a header line, its text, and a blank line. Inserting through a document cursor
    // works even though the box is read-only.
    cursor.insertText(timeAndName + "\n" + text + "\n\n");
}

void TfrmSessionNotes::Clear() { notes_->clear(); }

} // namespace kovira
