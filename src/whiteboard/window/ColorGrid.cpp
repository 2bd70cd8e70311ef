/*
 * A fixed 160 by 160 palette of sixteen colours laid out four by four. Its only state is the index
 * of the colour framed in red, which a click or a call to SetForegroundIndex sets. A mouse release
 * over a cell changes that index, repaints the grid and emits colourChosen with the cell's colour.
 * The static ColourAt and IndexOf read the same table, so callers can map between indexes and
 * colours without an instance.
 */
#include "ColorGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace kovira::whiteboard {

namespace {
constexpr int kColumns = 4;
const QColor kColours[16] = {
    QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
    QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
    QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
    QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
};
} // namespace

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(160, 160);
    setCursor(Qt::PointingHandCursor);
}

// Masking with 15 keeps any index inside the table: 17 gives 1, and -1 gives 15.
const QColor& TColorGrid::ColourAt(int index) { return kColours[index & 15]; }

// Compares rgb() values, which ignore alpha, so a half-transparent red still finds red's index.
int TColorGrid::IndexOf(const QColor& colour) {
    for (int i = 0; i < 16; ++i)
        if (kColours[i].rgb() == colour.rgb()) return i;
    return -1;
}

void TColorGrid::SetForegroundIndex(int index) {
    foreground_ = index;
    update();
}

void TColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int cw = width() / kColumns, ch = height() / kColumns;
    for (int i = 0; i < 16; ++i) {
        // With the fixed 160 by 160 size each cell is 40 by 40. The fill is inset by 2 pixels and
        // the frame by 1, which leaves a light gap between cells.
        const QRect cell((i % kColumns) * cw, (i / kColumns) * ch, cw, ch);
        p.fillRect(cell.adjusted(2, 2, -2, -2), kColours[i]);
        p.setPen(i == foreground_ ? Qt::red : Qt::gray);
        p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Maps the pointer to a cell by proportion, for example x 95 on a 160-wide grid gives 95 * 4 /
    // 160 = 2. std::max keeps a zero size from dividing by zero.
    const int column = at.x() * kColumns / std::max(1, width()), row = at.y() * kColumns / std::max(1, height());
    // A release that ends outside the grid chooses nothing.
    if (column < 0 || column >= kColumns || row < 0 || row >= kColumns) return;
    SetForegroundIndex(row * kColumns + column);
    emit colourChosen(kColours[foreground_]);
}

} // namespace kovira::whiteboard
