#pragma once

// The toolbar's pictures, drawn at run time in three states.

#include <QPixmap>

namespace kovira {

enum class ToolbarPicture { Mic, Video, Whiteboard, Browser, ScreenShare, Polling, Pause, Record, Exit, Menu, Send, Notes, Reconnect };

enum class PictureState { UnSelected, Selected, Disabled };

QPixmap DrawToolbarPicture(ToolbarPicture picture, PictureState state, int size = 48);

} // namespace kovira
