/*
 * Builds the transcript's right-click menu from three callbacks the window supplies, and saves a
 * transcript followed by an information box.
 */
#include "ChatPanelMenu.h"

#include "ui/chat/RichTextWriter.h"
#include "ui/dialogs/MessageDialog.h"

#include <QMenu>
#include <QTextEdit>

namespace kovira {

// Replaces any style sheet the menu had before.
void UseTallItems(QMenu& menu) { menu.setStyleSheet("QMenu::item { height: 40px; padding: 0px 24px; }"); }

QMenu* BuildTextChatMenu(QTextEdit& messages, TextChatMenuActions actions, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("pmTextChat");
    UseTallItems(*menu);
    menu->addAction("Select All", &messages, &QTextEdit::selectAll);
    menu->addAction("Copy", &messages, &QTextEdit::copy);
    menu->addSeparator();
    // Each lambda holds its own copy of the callback, so the menu keeps working after `actions` is
    // gone.
    menu->addAction("Increase Font Size", parent, [change = actions.changeFontSize] { change(2); });
    menu->addAction("Decrease Font Size", parent, [change = actions.changeFontSize] { change(-2); });
    menu->addSeparator();
    menu->addAction("Clear text messages", parent, actions.clearMessages);
    menu->addAction("Save to File", parent, actions.saveToFile);
    messages.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&messages, &QWidget::customContextMenuRequested, menu, [menu, &messages](const QPoint& at) {
        // A text edit reports the click in viewport coordinates, so the point is mapped from the
        // viewport.
        menu->popup(messages.viewport()->mapToGlobal(at));
    });
    return menu;
}

bool SaveTranscriptAndTell(const QTextDocument& document, const QString& prefix, const char* confirmation,
                           QWidget* parent) {
    // A failed save returns false and shows nothing.
    if (!SaveTranscript(document, prefix)) return false;
    ui::ShowMsgDlg(confirmation, ui::mtInformation, ui::mbOK, parent);
    return true;
}

} // namespace kovira
