/*
 * Provides the always-on-top floating window that takes the attendees and chat column while it is
 * undocked. Undock adds the column to the window's zero-margin layout, which reparents it, and
 * sizes the window to kColumnWidth. Holds tells whether the column's parent is this window.
 * Closing only hides the window and emits closed, so its owner can dock the column back.
 */
#include "UserAndChatHolder.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kovira {

TfrmUserAndChatHolder::TfrmUserAndChatHolder(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Kovira LMS Attendees & Chat");
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(301, 629);
}

void TfrmUserAndChatHolder::Undock(QWidget* column) {
    layout()->addWidget(column);
    column->show();
    resize(kColumnWidth, height());
    show();
    raise();
}

bool TfrmUserAndChatHolder::Holds(const QWidget* column) const { return column && column->parentWidget() == this; }

// The window is hidden, not destroyed, so the column it still holds survives until the owner moves
// it back.
void TfrmUserAndChatHolder::closeEvent(QCloseEvent* event) {
    hide();
    event->accept();
    emit closed();
}

} // namespace kovira
