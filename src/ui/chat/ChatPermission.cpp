/*
 * Maps a chat status to how the chat looks, then applies that to the caption label and the input
 * widget. Statuses 0, 1 and 3 have a view. Any other status only resets the caption to black.
 */
#include "ChatPermission.h"

#include <QLabel>

namespace kovira {

std::optional<ChatPermissionView> ChatPermissionFor(int32_t status, bool moderator) {
    switch (status) {
    case 0: return ChatPermissionView{true, "  Text Messages", Qt::black, 0, true};
    case 1: return ChatPermissionView{true, "  Text Messages (Private messages disabled)", Qt::black, 1, false};
    // Under status 3, the input stays visible only for a moderator.
    case 3: return ChatPermissionView{moderator, "  Messages disabled", QColor(0x80, 0x00, 0x00), 3, false};
    default: return std::nullopt;
    }
}

void ApplyChatPermission(int32_t status, bool moderator, QLabel& caption, QWidget& sender) {
    QPalette palette = caption.palette();
    // Black is set before the lookup, so a status with no view leaves the caption black while its
    // text and the input's visibility stay as they were.
    palette.setColor(QPalette::WindowText, Qt::black);
    const auto view = ChatPermissionFor(status, moderator);
    if (view) {
        sender.setVisible(view->senderVisible);
        caption.setText(view->caption);
        palette.setColor(QPalette::WindowText, view->captionColour);
    }
    caption.setPalette(palette);
}

} // namespace kovira
