/*
 * Maps drawing tools to cursor numbers and draws those cursors as 32 by 32 pixmaps.
 * PaintToolCursorNumber picks the number; ToolCursor turns it into a QCursor, giving Qt's I-beam
 * or cross for the special and out-of-range numbers and keeping each drawn cursor after its first
 * use. Numbers 1, 3 and 9 draw pens of different widths with the hot spot at the tip, 2 draws a
 * block, and the rest draw a shape beside a small aiming cross.
 */
#include "ToolCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <optional>

namespace kovira::whiteboard {

int PaintToolCursorNumber(TPaintTyp tool) {
    switch (tool) {
    case ptLine: return 4;
    case ptRect:
    case ptRoudRect: return 7;
    case ptCirc: return 5;
    case ptText: return kTextBeamCursor;
    case ptHighLite: return 9;
    case ptFillRect: return 8;
    case ptFillCirc: return 6;
    case ptImg:
    case ptBorder: return kCrossCursor;
    // Types from ptCoordinateSystem through ptCone take the cross; any other type gets number 1,
    // the open pen.
    default: return tool >= ptCoordinateSystem && tool <= ptCone ? kCrossCursor : 1;
    }
}

namespace {

constexpr int kSize = 32;
// The shape cursors aim with a small cross in the top-left corner and show the shape beside it.
constexpr QPoint kShapeHotSpot(6, 6);

// Black strokes edged in white, so the cursor shows on dark boards as well as light ones.
void Outlined(QPainter& p, const QPainterPath& path, bool filled) {
    // Drawn twice, a wide white pass and then a thin black pass and fill on top, so the white
    // shows as a rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    p.drawPath(path);
}

void AimingCross(QPainter& p) {
    QPainterPath cross;
    cross.moveTo(kShapeHotSpot.x(), 0);
    cross.lineTo(kShapeHotSpot.x(), 12);
    cross.moveTo(0, kShapeHotSpot.y());
    cross.lineTo(12, kShapeHotSpot.y());
    Outlined(p, cross, false);
}

// A pen seen from the side, its tip at the bottom left; `width` makes a pencil, a pen or a brush.
QPainterPath Pen(double width) {
    QPainterPath pen;
    pen.moveTo(1, 30);
    // The shaft runs from near the tip to the top right; width spreads its sides across that line.
    pen.lineTo(7 - width / 2, 24 - width / 2);
    pen.lineTo(27 - width / 2, 4 - width / 2);
    pen.lineTo(27 + width / 2, 4 + width / 2);
    pen.lineTo(7 + width / 2, 24 + width / 2);
    pen.closeSubpath();
    return pen;
}

QPainterPath Shape(int number) {
    QPainterPath shape;
    // Shapes sit at the lower right, clear of the aiming cross: 4 is a diagonal line, 5 and 6
    // ellipses, any other number a rectangle.
    const QRectF box(14, 16, 16, 12);
    switch (number) {
    case 4:
        shape.moveTo(14, 28);
        shape.lineTo(30, 14);
        break;
    case 5:
    case 6: shape.addEllipse(box); break;
    default: shape.addRect(box); break;
    }
    return shape;
}

QCursor Draw(int number) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint tip(1, 30);
    switch (number) {
    case 1: Outlined(p, Pen(5), false); return QCursor(picture, tip.x(), tip.y());
    case 3: Outlined(p, Pen(3), true); return QCursor(picture, tip.x(), tip.y());
    case 9: Outlined(p, Pen(8), true); return QCursor(picture, tip.x(), tip.y());
    case 2: {
        QPainterPath block;
        block.addRoundedRect(QRectF(4, 12, 22, 12), 2, 2);
        Outlined(p, block, false);
        p.fillRect(QRectF(5, 13, 8, 10), Qt::black);
        return QCursor(picture, 15, 18);
    }
    default:
        AimingCross(p);
        // Numbers 6 and 8, the filled circle and filled rectangle tools, are drawn filled.
        Outlined(p, Shape(number), number == 6 || number == 8);
        return QCursor(picture, kShapeHotSpot.x(), kShapeHotSpot.y());
    }
}

} // namespace

QCursor ToolCursor(int number) {
    if (number == kTextBeamCursor) return QCursor(Qt::IBeamCursor);
    if (number < 1 || number > 9) return QCursor(Qt::CrossCursor);
    // Indexed by number 1..9; each cursor is drawn on its first request and reused afterwards.
    static std::array<std::optional<QCursor>, 10> drawn;
    if (!drawn[number]) drawn[number] = Draw(number);
    return *drawn[number];
}

} // namespace kovira::whiteboard
