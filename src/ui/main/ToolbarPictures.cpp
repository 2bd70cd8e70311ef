/*
 * Draws the toolbar's pictures at run time instead of loading image files. DrawToolbarPicture
 * prepares a transparent 48 by 48 pixmap, adds a white rounded backing when the picture is
 * selected, and picks the ink colour from the state. It then hands the painter to DrawGlyph, which
 * draws the chosen picture's outline in that 48-unit grid. The result is scaled only when another
 * size is asked for.
 */
#include "ToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace kovira {

namespace {

// The round 2.2 pen and the empty brush make every glyph an outline. Pause fills its two bars with
// the ink colour. Record always fills its dot with a fixed red, whatever the state.
void DrawGlyph(QPainter& p, ToolbarPicture picture, const QColor& ink) {
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (picture) {
    case ToolbarPicture::Mic:
        p.drawRoundedRect(QRectF(19, 10, 10, 18), 5, 5);
        // Qt arc angles are in sixteenths of a degree. A start of 180 degrees with a span of 180
        // degrees runs from nine o'clock down through six o'clock, drawing the lower half that
        // forms the microphone's stand.
        p.drawArc(QRectF(14, 16, 20, 18), 180 * 16, 180 * 16);
        p.drawLine(QPointF(24, 34), QPointF(24, 38));
        break;
    case ToolbarPicture::Video:
        p.drawRoundedRect(QRectF(10, 16, 20, 16), 3, 3);
        p.drawPolygon(QPolygonF({QPointF(30, 22), QPointF(38, 17), QPointF(38, 31), QPointF(30, 26)}));
        break;
    case ToolbarPicture::Whiteboard:
        p.drawRect(QRectF(10, 12, 28, 20));
        p.drawLine(QPointF(18, 32), QPointF(14, 39));
        p.drawLine(QPointF(30, 32), QPointF(34, 39));
        p.drawLine(QPointF(15, 26), QPointF(21, 19));
        p.drawLine(QPointF(21, 19), QPointF(27, 24));
        break;
    case ToolbarPicture::Browser:
        p.drawEllipse(QRectF(11, 11, 26, 26));
        p.drawEllipse(QRectF(18, 11, 12, 26));
        p.drawLine(QPointF(11, 24), QPointF(37, 24));
        break;
    case ToolbarPicture::ScreenShare:
        p.drawRect(QRectF(9, 12, 30, 19));
        p.drawLine(QPointF(24, 31), QPointF(24, 36));
        p.drawLine(QPointF(17, 37), QPointF(31, 37));
        p.drawLine(QPointF(19, 22), QPointF(28, 22));
        p.drawLine(QPointF(25, 19), QPointF(28, 22));
        p.drawLine(QPointF(25, 25), QPointF(28, 22));
        break;
    case ToolbarPicture::Polling:
        // Three rows 8 units apart. Each 4-unit dot is centred two units below its top, so dots at
        // y 14, 22 and 30 line up with lines at y 16, 24 and 32.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QRectF(12, 14 + i * 8, 4, 4));
            p.drawLine(QPointF(20, 16 + i * 8), QPointF(36, 16 + i * 8));
        }
        break;
    case ToolbarPicture::Pause:
        p.setBrush(ink);
        p.drawRect(QRectF(17, 15, 5, 18));
        p.drawRect(QRectF(26, 15, 5, 18));
        break;
    case ToolbarPicture::Record:
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(15, 15, 18, 18));
        break;
    case ToolbarPicture::Exit:
        p.drawRect(QRectF(12, 12, 16, 24));
        p.drawLine(QPointF(24, 24), QPointF(38, 24));
        p.drawLine(QPointF(33, 19), QPointF(38, 24));
        p.drawLine(QPointF(33, 29), QPointF(38, 24));
        break;
    case ToolbarPicture::Menu:
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(14, 16 + i * 8), QPointF(34, 16 + i * 8));
        break;
    case ToolbarPicture::Reconnect:
        // The arc starts at 60 degrees and spans 280, leaving a gap at the upper right. The two
        // following lines meet at (36, 13) and form the arrowhead there.
        p.drawArc(QRectF(12, 12, 24, 24), 60 * 16, 280 * 16);
        p.drawLine(QPointF(30, 13), QPointF(36, 13));
        p.drawLine(QPointF(36, 13), QPointF(36, 19));
        break;
    case ToolbarPicture::Send:
        p.drawPolygon(QPolygonF({QPointF(11, 12), QPointF(38, 24), QPointF(11, 36), QPointF(16, 24)}));
        break;
    case ToolbarPicture::Notes:
        p.drawPolygon(QPolygonF({QPointF(12, 10), QPointF(30, 10), QPointF(36, 16), QPointF(36, 38), QPointF(12, 38)}));
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(17, 20 + i * 6), QPointF(31, 20 + i * 6));
        break;
    }
}

} // namespace

QPixmap DrawToolbarPicture(ToolbarPicture picture, PictureState state, int size) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state == PictureState::Selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawRoundedRect(QRectF(3, 3, 42, 42), 6, 6);
    }
    const QColor ink = state == PictureState::Disabled ? QColor(170, 170, 170)
                       : state == PictureState::Selected ? QColor(0, 102, 170)
                                                         : QColor(60, 60, 60);
    DrawGlyph(painter, picture, ink);
    painter.end();
    // The painter is ended before the pixmap is returned or scaled. A size of 48 returns the
    // drawing as painted; any other size is a smooth, square rescale of the 48-pixel drawing.
    return size == 48 ? pixmap : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace kovira
