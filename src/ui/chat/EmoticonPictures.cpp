/*
 * Draws each emoticon into a transparent 19 x 19 pixmap. A face disc with an outline is painted
 * first, and then Features adds the picture-specific marks on top. All coordinates are pixels
 * within that box. Every helper sets its own pen and brush before drawing. After a helper runs,
 * later drawing inherits whatever pen and brush it left, so the order of calls matters.
 */
#include "Emoticons.h"

#include <QPainter>
#include <QPainterPath>

namespace kovira {

namespace {

const QColor kFace(0xFF, 0xD5, 0x3D);
const QColor kOutline(0x9A, 0x6A, 0x00);

void Eyes(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Eyes leave the pen at NoPen and the brush black, and the drawing that follows in the same
    // case inherits both.
    p.drawEllipse(QRectF(5.5, 6, 2.2, 3));
    p.drawEllipse(QRectF(11.3, 6, 2.2, 3));
}

void Mouth(QPainter& p, int startDeg, int spanDeg, const QRectF& box) {
    p.setPen(QPen(Qt::black, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arcs are measured in sixteenths of a degree and run counterclockwise from three o'clock.
    // Start 200 with span 140 traces the lower arc from 200° to 340°, which makes a smile. Start
    // 20 with span 140 traces the upper arc, which makes a frown.
    p.drawArc(box, startDeg * 16, spanDeg * 16);
}

void Line(QPainter& p, QPointF a, QPointF b, const QColor& colour = Qt::black, qreal width = 1.3) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

void Smile(QPainter& p) { Mouth(p, 200, 140, QRectF(5, 7, 9, 7)); }

void Features(QPainter& p, int index) {
    switch (index) {
    case 0: // angry, open mouth
        Line(p, {4.5, 4.5}, {8, 6.5});
        Line(p, {14.5, 4.5}, {11, 6.5});
        Eyes(p);
        p.setBrush(QColor(0x70, 0x10, 0x10));
        // The pen is still NoPen from Eyes, so the open mouth has no outline.
        p.drawEllipse(QRectF(6.5, 11.5, 6, 4.5));
        break;
    case 1: // sunglasses
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(3.5, 5.5, 5.5, 3.5), 1, 1);
        p.drawRoundedRect(QRectF(10, 5.5, 5.5, 3.5), 1, 1);
        // Line sets its own pen, and drawLine ignores the black brush left by the lenses.
        Line(p, {8, 6.5}, {11, 6.5});
        Mouth(p, 200, 140, QRectF(4.5, 6.5, 10, 8));
        break;
    case 2: // crying with a tear
        Eyes(p);
        Mouth(p, 20, 140, QRectF(5.5, 12, 8, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x8D, 0xE0));
        p.drawEllipse(QRectF(4.5, 9.5, 2.5, 4));
        break;
    case 3: // blushing
        Eyes(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF2, 0x78, 0x78));
        p.drawEllipse(QRectF(2.5, 9.5, 4, 2.5));
        p.drawEllipse(QRectF(12.5, 9.5, 4, 2.5));
        Smile(p);
        break;
    case 4: { // wavy mouth
        Eyes(p);
        QPainterPath wave(QPointF(5, 13));
        wave.cubicTo(QPointF(7, 11), QPointF(8, 15), QPointF(9.5, 13));
        wave.cubicTo(QPointF(11, 11), QPointF(12, 15), QPointF(14, 13));
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        break;
    }
    case 5: Eyes(p); Mouth(p, 20, 140, QRectF(5.5, 12, 8, 5)); break; // sad
    case 6: // halo
        p.setPen(QPen(QColor(0xF0, 0xC0, 0x00), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 0.3, 11, 3));
        Eyes(p);
        Smile(p);
        break;
    case 7: // kiss, red lips
        Eyes(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x10, 0x30));
        p.drawEllipse(QRectF(7, 11.5, 5, 3.5));
        break;
    case 8: // laughing
        Line(p, {5, 7.5}, {8, 6});
        Line(p, {11, 6}, {14, 7.5});
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        // The chord from 180° with a span of 180° fills the lower half of the circle in white with
        // a black edge, which forms the open laughing mouth.
        p.drawChord(QRectF(4.5, 6, 10, 10), 180 * 16, 180 * 16);
        break;
    case 9: // stitched mouth
        Eyes(p);
        Line(p, {5, 13}, {14, 13});
        // The stitches fall at x = 6, 8.3, 10.6 and 12.9, which gives four of them.
        for (qreal x = 6; x <= 13; x += 2.3) Line(p, {x, 11.8}, {x, 14.2}, Qt::black, 0.9);
        break;
    case 10: // crossed mouth
        Eyes(p);
        Line(p, {7, 11.5}, {12, 15});
        Line(p, {12, 11.5}, {7, 15});
        break;
    case 11: Eyes(p); Smile(p); break; // smiling
    case 12: // surprised, round mouth
        Eyes(p);
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(0x50, 0x20, 0x10));
        p.drawEllipse(QRectF(7.5, 11, 4, 4.5));
        break;
    case 13: // tongue out
        Eyes(p);
        Line(p, {5.5, 12}, {13.5, 12});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x50, 0x70));
        p.drawRoundedRect(QRectF(8, 12, 4, 4.5), 2, 2);
        break;
    case 14: Eyes(p); Line(p, {5.5, 14}, {13.5, 11.5}); break; // slanted mouth
    case 15: // winking
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Only the left eye is a dot; the right eye is drawn as a short line.
        p.drawEllipse(QRectF(5.5, 6, 2.2, 3));
        Line(p, {11, 7.5}, {14, 7.5});
        Smile(p);
        break;
    // DrawEmoticon checks the range first, so this case is never reached from there.
    default: break;
    }
}

} // namespace

QPixmap DrawEmoticon(int index) {
    QPixmap pixmap(kEmoticonSize, kEmoticonSize);
    pixmap.fill(Qt::transparent);
    // An index outside the range returns a blank transparent pixmap.
    if (index < 0 || index >= kEmoticonCount) return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 1));
    // Index 0 gets an orange face instead of the yellow one.
    p.setBrush(index == 0 ? QColor(0xF5, 0x80, 0x40) : kFace);
    // The 0.5 offset keeps the 1-pixel outline on pixel centres inside the 19-pixel box.
    p.drawEllipse(QRectF(0.5, 0.5, 18, 18));
    Features(p, index);
    return pixmap;
}

} // namespace kovira
