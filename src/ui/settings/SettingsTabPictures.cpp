/*
 * Draws the small pictures for the settings window's tabs. SettingsTabPicture looks up the tab
 * number in a table of drawing functions, sets up a 32 by 32 transparent pixmap with a grey round
 * pen, and wraps the result in an icon. Tab numbers follow the page order: connection, audio,
 * video, other, recording.
 */
#include "SettingsTabPictures.h"

#include <QPainter>
#include <QPixmap>
#include <iterator>

namespace kovira {
namespace {

constexpr int kSize = 32;

void DrawConnection(QPainter& p) {
    p.drawEllipse(QRectF(5, 5, 22, 22));
    p.drawEllipse(QRectF(11, 5, 10, 22));
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
}

void DrawAudio(QPainter& p) {
    p.drawPolygon(QPolygonF({QPointF(5, 12), QPointF(10, 12), QPointF(16, 6), QPointF(16, 26), QPointF(10, 20),
                             QPointF(5, 20)}));
    p.drawArc(QRectF(14, 10, 8, 12), -60 * 16, 120 * 16);
    p.drawArc(QRectF(14, 6, 14, 20), -60 * 16, 120 * 16);
}

void DrawVideo(QPainter& p) {
    p.drawRoundedRect(QRectF(4, 10, 16, 13), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(20, 15), QPointF(28, 10), QPointF(28, 23), QPointF(20, 18)}));
}

void DrawOther(QPainter& p) {
    // A bell: the page is mostly about notices.
    p.drawArc(QRectF(8, 5, 16, 18), 0, 180 * 16);
    p.drawLine(QPointF(8, 14), QPointF(7, 22));
    p.drawLine(QPointF(24, 14), QPointF(25, 22));
    p.drawLine(QPointF(5, 22), QPointF(27, 22));
    p.drawArc(QRectF(13, 22, 6, 5), 180 * 16, 180 * 16);
}

void DrawRecording(QPainter& p) {
    // Only the recording dot is filled. The other drawings use the painter's default empty brush
    // and come out as outlines.
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QRectF(8, 8, 16, 16));
}

} // namespace

QIcon SettingsTabPicture(int tab) {
    using Draw = void (*)(QPainter&);
    // The table order must match the page order of the settings pages, since the tab number is
    // used directly as the index.
    static constexpr Draw kDrawings[] = {DrawConnection, DrawAudio, DrawVideo, DrawOther, DrawRecording};
    // Out-of-range tabs, such as -1 or 5, give a null icon instead of indexing past the table.
    if (tab < 0 || tab >= static_cast<int>(std::size(kDrawings))) return {};
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    kDrawings[tab](painter);
    painter.end();
    return QIcon(pixmap);
}

} // namespace kovira
