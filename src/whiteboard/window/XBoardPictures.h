#pragma once

// The pictures of the whiteboard's buttons and pointers, drawn in code.

#include <QImage>
#include <QList>
#include <QPixmap>

namespace kovira::whiteboard {

enum class XBoardPicture {
    Select, Pencil, Highliter, Erazer, Text, Shape, Grid, Pointer, Clipart, Screenshot, FromFile,
    GoTo, Previous, Next, Rotate, Presentations, NewBoard, RemoveBoard, Scale, Settings, CloseToolbar,
};

enum class PictureLook { UnSelected, Selected, Disabled };

// A 32 x 32 button picture.
QPixmap DrawXBoardPicture(XBoardPicture kind, PictureLook look);

constexpr int kPointerPictureSize = 24;

// The eight 24 x 24 pointer pictures, their tips at the centre.
QList<QImage> DrawPointerPictures();

} // namespace kovira::whiteboard
