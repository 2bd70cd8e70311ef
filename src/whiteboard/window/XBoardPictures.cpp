/*
 * Paints the toolbar button pictures and the pointer pictures with QPainter on transparent
 * premultiplied ARGB images. DrawXBoardPicture prepares a 32 x 32 image, adds a rounded highlight
 * for the Selected look and passes DrawGlyph an ink colour, light grey when Disabled and dark grey
 * otherwise. DrawGlyph chooses the shape by kind and uses DrawArrow and DrawLetter as helpers.
 * DrawPointerPictures builds its eight 24 x 24 images separately from the buttons.
 */
#include "XBoardPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kovira::whiteboard {

namespace {

// Side of every button picture in pixels; DrawLetter also centres its text in a square of this
// size.
constexpr int kSide = 32;

// Draws the line, then an open arrowhead at to: two 7-pixel strokes that point back along the
// line, each turned 0.5 radians to one side of the reversed direction.
void DrawArrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    for (double side : {-0.5, 0.5}) {
        const double a = angle + M_PI + side;
        p.drawLine(to, to + QPointF(7 * std::cos(a), 7 * std::sin(a)));
    }
}

// Centres the text in the whole kSide square, in bold Tahoma of the given pixel height, using the
// painter's current pen as ink.
void DrawLetter(QPainter& p, const QString& text, int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, text);
}

void DrawGlyph(QPainter& p, XBoardPicture kind, const QColor& ink) {
    // Default stroke for every glyph is 2-pixel ink with round ends and joins and no fill; the
    // Highliter, Screenshot, Pointer and Clipart cases change the pen or brush afterwards.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case XBoardPicture::Select: {
        QPainterPath arrow;
        arrow.moveTo(10, 6);
        arrow.lineTo(10, 24);
        arrow.lineTo(15, 19);
        arrow.lineTo(19, 26);
        arrow.lineTo(22, 24);
        arrow.lineTo(18, 18);
        arrow.lineTo(24, 18);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case XBoardPicture::Pencil:
        p.drawLine(8, 24, 22, 10);
        p.drawLine(11, 27, 25, 13);
        p.drawLine(8, 24, 6, 28);
        p.drawLine(6, 28, 11, 27);
        break;
    case XBoardPicture::Highliter:
        // A translucent yellow 7-pixel band with square ends lies under the pen body; the pen is
        // then reset to plain 2-pixel ink.
        p.setPen(QPen(QColor(255, 200, 0, 200), 7, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(6, 24, 26, 24);
        p.setPen(QPen(ink, 2));
        p.drawRect(11, 6, 8, 12);
        break;
    case XBoardPicture::Erazer:
        p.drawRect(8, 10, 16, 12);
        p.fillRect(8, 16, 16, 6, ink);
        break;
    case XBoardPicture::Text: DrawLetter(p, "T", 22); break;
    case XBoardPicture::Shape:
        p.drawRect(6, 6, 13, 13);
        p.drawEllipse(13, 13, 13, 13);
        break;
    case XBoardPicture::Grid:
        DrawArrow(p, {6, 26}, {6, 5});
        DrawArrow(p, {6, 26}, {27, 26});
        break;
    case XBoardPicture::Pointer:
        p.setBrush(QColor(220, 0, 0));
        p.drawEllipse(QPointF(16, 16), 7, 7);
        break;
    case XBoardPicture::Clipart: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points alternate between outer radius 12 and inner radius 5, every 36 degrees
            // from straight up: point 0 is (16, 4), and point 1 lies 5 pixels from the centre at
            // -54 degrees.
            const double r = i % 2 ? 5 : 12, a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(16 + r * std::cos(a), 16 + r * std::sin(a));
        }
        p.setBrush(QColor(255, 200, 0));
        p.drawPolygon(star);
        break;
    }
    case XBoardPicture::Screenshot:
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawRect(6, 8, 20, 16);
        break;
    case XBoardPicture::FromFile:
        p.drawRect(6, 8, 20, 16);
        p.drawLine(8, 22, 14, 15);
        p.drawLine(14, 15, 18, 19);
        p.drawLine(18, 19, 24, 13);
        break;
    case XBoardPicture::GoTo: DrawLetter(p, "#", 18); break;
    case XBoardPicture::Previous: DrawArrow(p, {24, 16}, {8, 16}); break;
    case XBoardPicture::Next: DrawArrow(p, {8, 16}, {24, 16}); break;
    case XBoardPicture::Rotate:
        // Angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
        // clockwise, and the arrow at that start points in the same direction.
        p.drawArc(QRect(7, 7, 18, 18), 90 * 16, -270 * 16);
        DrawArrow(p, {12, 7}, {16, 7});
        break;
    case XBoardPicture::Presentations:
        p.drawRect(5, 7, 22, 15);
        p.drawLine(16, 22, 16, 27);
        p.drawLine(10, 27, 22, 27);
        break;
    case XBoardPicture::NewBoard:
        p.drawRect(6, 6, 20, 20);
        p.drawLine(16, 11, 16, 21);
        p.drawLine(11, 16, 21, 16);
        break;
    case XBoardPicture::RemoveBoard:
        p.drawRect(6, 6, 20, 20);
        p.drawLine(11, 16, 21, 16);
        break;
    case XBoardPicture::Scale:
        DrawArrow(p, {16, 16}, {6, 6});
        DrawArrow(p, {16, 16}, {26, 26});
        break;
    case XBoardPicture::Settings:
        for (int y : {9, 16, 23}) p.drawLine(7, y, 25, y);
        break;
    case XBoardPicture::CloseToolbar:
        p.drawLine(9, 9, 23, 23);
        p.drawLine(23, 9, 9, 23);
        break;
    }
}

} // namespace

QPixmap DrawXBoardPicture(XBoardPicture kind, PictureLook look) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (look == PictureLook::Selected) {
        p.setPen(QColor(0x33, 0x66, 0xCC));
        p.setBrush(QColor(0xCC, 0xDD, 0xFF));
        // The half-pixel offset and the one-pixel-smaller size keep the 1-pixel frame on pixel
        // centres inside the image; DrawGlyph then replaces this pen and brush.
        p.drawRoundedRect(QRectF(0.5, 0.5, kSide - 1, kSide - 1), 4, 4);
    }
    DrawGlyph(p, kind, look == PictureLook::Disabled ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x30, 0x30, 0x30));
    return QPixmap::fromImage(image);
}

QList<QImage> DrawPointerPictures() {
    // Index i picks the colour; the first four are nearly opaque (alpha 230) and the last four
    // more see-through (160).
    static const QColor kColours[8] = {Qt::red, Qt::green, Qt::blue, Qt::yellow,
                                       Qt::magenta, Qt::cyan, Qt::black, QColor(255, 128, 0)};
    QList<QImage> pictures;
    for (int i = 0; i < 8; ++i) {
        QImage image(kPointerPictureSize, kPointerPictureSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        QColor fill = kColours[i];
        fill.setAlpha(i < 4 ? 230 : 160);
        p.setBrush(fill);
        // Even indices are circles and odd ones squares, both centred on (12, 12), so the tip is
        // at the centre of the 24-pixel image.
        if (i % 2 == 0) p.drawEllipse(QPointF(12, 12), 9, 9);
        else p.drawRect(QRectF(4, 4, 16, 16));
        pictures << image;
    }
    return pictures;
}

} // namespace kovira::whiteboard
