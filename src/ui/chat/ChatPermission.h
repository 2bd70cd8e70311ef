#pragma once

// How the chat looks under each chat status: the caption above the chat
// box, its colour, whether the input shows, which menu item is checked and
// whether private messages can be sent.

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace kovira {

struct ChatPermissionView {
    bool senderVisible = true;
    QString caption;
    QColor captionColour = Qt::black;
    int checkedItem = 0; // the tag of the checked "Chat permissions" item
    bool privateMessagesEnabled = true;
};

// None for statuses that change nothing but the caption's colour.
std::optional<ChatPermissionView> ChatPermissionFor(int32_t status, bool moderator);

// The caption goes back to black first, whatever the status.
void ApplyChatPermission(int32_t status, bool moderator, QLabel& caption, QWidget& sender);

// The notes status decides "Send Private Note".
inline bool PrivateNotesEnabled(int32_t notesStatus) { return notesStatus == 0; }

} // namespace kovira
