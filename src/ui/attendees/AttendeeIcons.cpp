/*
 * Draws each picture of the attendee list at run time with QPainter onto a transparent square
 * pixmap. DrawAttendeeIcon picks the canvas size from the picture's place in the enum, turns on
 * antialiasing and clears the pen, then calls one helper per picture. Pictures that share a shape
 * share a helper that takes a colour or a flag: Face for Smile, Badge for Positive and Negative,
 * Microphone for the three microphone states and Screen for the two sharing states. Each helper
 * draws in the pixel coordinates of its own canvas, within 28 for the motion pictures and within
 * 18 for the marks.
 */
#include "AttendeeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace kovira {

namespace {

// Filled with transparency so every pixel a helper leaves unpainted shows the row behind it.
QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws with the pen the caller left cleared, so head and shoulders have no outline; the 10-pixel
// head spans x 9 to 19, centred on 14, the middle of the 28-pixel canvas.
void User(QPainter& p) {
    p.setBrush(QColor(0x6E, 0x7F, 0x96));
    p.drawEllipse(QRectF(9, 3, 10, 10));
    p.drawRoundedRect(QRectF(4, 15, 20, 11), 5, 5);
}

// Fills a disc from 2 to 26 with a dark outline and adds two eyes. It returns with a black brush
// and the outline pen still set, so a caller must set its own pen and brush before drawing more.
void Face(QPainter& p, const QColor& colour) {
    p.setBrush(colour);
    p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.2));
    p.drawEllipse(QRectF(2, 2, 24, 24));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(9, 9, 3, 4));
    p.drawEllipse(QRectF(16, 9, 3, 4));
}

void Smile(QPainter& p) {
    Face(p, QColor(0xFF, 0xD4, 0x2A));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1.6));
    // Qt arc angles are sixteenths of a degree, counter-clockwise from three o'clock: a start of
    // 200 and a span of 140 end at 340 and pass 270, the bottom, giving the lower curve of the
    // mouth.
    p.drawArc(QRectF(8, 10, 12, 10), 200 * 16, 140 * 16);
}

// Fills a borderless disc, then leaves a thick white pen with round caps set, so the caller's
// strokes draw the white mark on top.
void Badge(QPainter& p, const QColor& colour) {
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 24, 24));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Positive(QPainter& p) {
    Badge(p, QColor(0x2E, 0x9D, 0x3A));
    p.drawPolyline(QPolygonF({QPointF(8, 14), QPointF(12, 19), QPointF(20, 9)}));
}

void Negative(QPainter& p) {
    Badge(p, QColor(0xC8, 0x28, 0x28));
    p.drawLine(QPointF(9, 9), QPointF(19, 19));
    p.drawLine(QPointF(19, 9), QPointF(9, 19));
}

void HandUp(QPainter& p) {
    p.setBrush(QColor(0xF2, 0xB2, 0x3E));
    p.setPen(QPen(QColor(0x8A, 0x55, 0x10), 1));
    // Four fingers 4 pixels apart from x 7; their tops drop by finger % 3, which gives 0, 1, 2, 0,
    // so finger 3 at x 19 starts at y 3 like the first.
    for (int finger = 0; finger < 4; ++finger) p.drawRoundedRect(QRectF(7 + finger * 4, 3 + (finger % 3), 3.5, 13), 1.7, 1.7);
    // The palm covers the lower ends of the fingers; the next rectangle is the thumb sticking out
    // to the left.
    p.drawRoundedRect(QRectF(7, 12, 15, 13), 4, 4);
    p.drawRoundedRect(QRectF(2, 13, 7, 4), 2, 2);
}

void Applause(QPainter& p) {
    p.setBrush(QColor(0xF0, 0x8A, 0x24));
    p.setPen(QPen(QColor(0x8A, 0x45, 0x10), 1));
    // The save and restore keep the translation and rotations away from the rays drawn after.
    // Rotations add up, so after -25 the extra 50 leaves the second hand at +25 degrees, mirroring
    // the first about x 14.
    p.save();
    p.translate(14, 16);
    p.rotate(-25);
    p.drawRoundedRect(QRectF(-9, -8, 8, 16), 3, 3);
    p.rotate(50);
    p.drawRoundedRect(QRectF(1, -8, 8, 16), 3, 3);
    p.restore();
    // Three short rays above the hands, drawn in plain canvas coordinates.
    p.setPen(QPen(QColor(0xF0, 0x8A, 0x24), 1.5));
    p.drawLine(QPointF(14, 1), QPointF(14, 5));
    p.drawLine(QPointF(6, 3), QPointF(8, 6));
    p.drawLine(QPointF(22, 3), QPointF(20, 6));
}

void Microphone(QPainter& p, const QColor& colour, bool crossed) {
    p.setPen(QPen(colour, 1.6));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(6, 1, 6, 10), 3, 3);
    p.setBrush(Qt::NoBrush);
    // A start of 180 degrees with a span of 180 runs from nine o'clock through six to three
    // o'clock: the lower half-ring of the holder.
    p.drawArc(QRectF(3.5, 4, 11, 10), 180 * 16, 180 * 16);
    p.drawLine(QPointF(9, 14), QPointF(9, 17));
    p.drawLine(QPointF(5.5, 17), QPointF(12.5, 17));
    // The red slash is drawn last so it lies across the whole microphone.
    if (crossed) {
        p.setPen(QPen(QColor(0xC8, 0x28, 0x28), 2));
        p.drawLine(QPointF(2, 2), QPointF(16, 16));
    }
}

void Camera(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x6F, 0xC8));
    p.drawRoundedRect(QRectF(1, 5, 11, 9), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(17, 5), QPointF(17, 14)}));
}

// The monitor is filled white under its coloured outline; only when `controlled` is an arrow
// pointer in the same colour drawn over the screen.
void Screen(QPainter& p, const QColor& colour, bool controlled) {
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 15, 10));
    p.drawLine(QPointF(9, 13), QPointF(9, 16));
    p.drawLine(QPointF(5, 16.5), QPointF(13, 16.5));
    if (!controlled) return;
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(8, 14), QPointF(10.5, 11.5), QPointF(13.5, 12.5)}));
}

void Typing(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawRoundedRect(QRectF(1, 3, 16, 11), 4, 4);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    for (int dot = 0; dot < 3; ++dot) p.drawEllipse(QRectF(3.5 + dot * 4.3, 7, 2.6, 2.6));
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawPolygon(QPolygonF({QPointF(4, 13), QPointF(4, 17), QPointF(8, 13)}));
}

void Ready(QPainter& p) {
    p.setPen(QPen(QColor(0x1E, 0x8C, 0x46), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(7.5, 14), QPointF(15, 4)}));
}

} // namespace

QPixmap DrawAttendeeIcon(AttendeeIcon icon) {
    // Relies on the enum's order: User through Applause are its first six values and get the
    // 28-pixel canvas, every value from MicAllowed on gets 18. Moving an enumerator across
    // Applause changes its size.
    const bool motion = icon <= AttendeeIcon::Applause;
    QPixmap pixmap = Canvas(motion ? kMotionIconSize : kMarkIconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Helpers that set no pen, such as User, draw without outlines because of this.
    p.setPen(Qt::NoPen);
    // Every enumerator has a case; any other value returns the blank transparent canvas.
    switch (icon) {
    case AttendeeIcon::User: User(p); break;
    case AttendeeIcon::Positive: Positive(p); break;
    case AttendeeIcon::Negative: Negative(p); break;
    case AttendeeIcon::Smile: Smile(p); break;
    case AttendeeIcon::HandUp: HandUp(p); break;
    case AttendeeIcon::Applause: Applause(p); break;
    case AttendeeIcon::MicAllowed: Microphone(p, QColor(0x44, 0x44, 0x44), false); break;
    case AttendeeIcon::MicDisabled: Microphone(p, QColor(0x99, 0x99, 0x99), true); break;
    case AttendeeIcon::MicActive: Microphone(p, QColor(0x2E, 0x9D, 0x3A), false); break;
    case AttendeeIcon::ScreenSharing: Screen(p, QColor(0x1F, 0x6F, 0xC8), false); break;
    case AttendeeIcon::Typing: Typing(p); break;
    case AttendeeIcon::VideoOn: Camera(p); break;
    case AttendeeIcon::ScreenSharingControl: Screen(p, QColor(0xC8, 0x5A, 0x1F), true); break;
    case AttendeeIcon::Ready: Ready(p); break;
    }
    return pixmap;
}

} // namespace kovira
