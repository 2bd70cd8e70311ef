/*
 * A tool dialog holding one frameless memo, which callers reach through eText to fill and read the
 * text. An event filter on the memo turns Return or Enter into accepting the dialog.
 */
#include "TfrmTextEditor.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kovira::whiteboard {

TfrmTextEditor::TfrmTextEditor(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowCloseButtonHint) {
    setWindowTitle("Type the text. Hit Enter to close.");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    eText_ = new QPlainTextEdit(this);
    eText_->setFrameShape(QFrame::NoFrame);
    eText_->installEventFilter(this);
    layout->addWidget(eText_);
}

bool TfrmTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eText_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Modifiers are not checked, so Shift or Ctrl with Enter also closes the dialog, and these
        // keys never put a line break into the memo.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The Enter is not typed into the text: it closes the editor.
            accept();
            return true;
        }
    }
    // Every other key and event goes to the memo as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace kovira::whiteboard
