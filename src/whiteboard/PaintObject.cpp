/*
 * Holds one board mark's bounds, style, text, picture or stroke points, and turns them into
 * painting, selection handles, hit tests and stream records. Coordinate setters keep the eight
 * handle rectangles in step through UpdateHandles, and style setters report edits to the parent
 * board only in browse mode. Text objects measure their bounds through MeasureText on a
 * fixed-resolution scratch image, so the result does not depend on the screen. Strokes cache a
 * filled outline for one scale in mutable fields; PrepareOutline builds it before const painting,
 * and any change to points or pen width resets it through InvalidateOutline. ToRecord and
 * ApplyRecord convert to and from the wire record, clamping incoming values.
 */
#include "PaintObject.h"

#include "ActivePaintBox.h"
#include "BoardGeometry.h"
#include "LinkOpener.h"
#include "graphics/FontBlock.h"
#include "graphics/ImageBlock.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovira::whiteboard {

namespace {

// Created on the first call and shared by every measurement; QFontMetrics built on this paint
// device uses its resolution instead of the screen's.
QImage& ScratchImage() {
    static QImage image = [] {
        QImage scratch(1, 1, QImage::Format_RGB32);
        scratch.setDotsPerMeterX(3780); // 96 dpi, the resolution font heights on the wire assume
        scratch.setDotsPerMeterY(3780);
        return scratch;
    }();
    return image;
}

// Round caps and joins give strokes and polygon corners smooth ends; PaintXY passes alpha 128 for
// highlighter marks so what lies under them shows through.
QPen ObjectPen(const QColor& color, int width, int alpha) {
    QColor c = color;
    c.setAlpha(alpha);
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// Point at distance r and the given angle in radians from (cx, cy), with y growing downwards,
// rounded to whole pixels.
QPoint PolygonVertex(double r, double angle, double cx, double cy) {
    return {Round(r * std::cos(angle) + cx), Round(r * std::sin(angle) + cy)};
}

// Fits the polygon in a circle of diameter |w| whose bounding square starts at (x1, y1); the
// height is ignored. The loop runs corners + 1 times so the last vertex repeats the first and the
// polyline closes. Example: w = 100 and 6 corners give r = 50, centre (x1 + 50, y1 + 50) and a
// vertex every 60 degrees from the rightmost point. For the pentagon, -pi/10 plus 4 steps of 72
// degrees lands at 270 degrees, a vertex straight up.
void DrawRegularPolygon(QPainter& p, int x1, int y1, int w, int corners, double startAngle) {
    const int r = Round(std::abs(w) / 2.0);
    const double cx = x1 + r, cy = y1 + r;
    QPolygon polygon;
    for (int k = 0; k <= corners; ++k)
        polygon << PolygonVertex(r, 2.0 * k * std::numbers::pi / corners + startAngle, cx, cy);
    p.drawPolyline(polygon);
}

// A light grid every `cell` pixels, cut to whole cells, framed by maroon top and bottom edges and
// blue left and right edges. Example: x1 = 10, x2 = 95, cell = 25 gives xr = 10 + 25 * 3 = 85,
// inner lines at 35 and 60, and the right edge at 85; the last 10 pixels stay empty.
void DrawCoordinateSystem(QPainter& p, int x1, int y1, int x2, int y2, int cell) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // A zero cell, from a scale that rounds 25 to 0, would divide by zero below and never advance
    // the loops.
    if (cell <= 0) return;
    const int xr = x1 + cell * ((x2 - x1) / cell);
    const int yb = y1 + cell * ((y2 - y1) / cell);
    p.save();
    // One-pixel grid lines are drawn without antialiasing; save and restore keep this and the pens
    // out of the caller's painter state.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0xE8, 0xE8, 0xE8), 1));
    for (int x = x1 + cell; x < xr; x += cell) p.drawLine(x, y1, x, yb);
    for (int y = y1 + cell; y < yb; y += cell) p.drawLine(x1, y, xr, y);
    const QColor maroon(0x80, 0, 0), blue(0, 0, 0xFF);
    p.setPen(QPen(maroon, 1));
    p.drawLine(x1, y1, xr, y1);
    p.drawLine(xr, yb, x1, yb);
    p.setPen(QPen(blue, 1));
    p.drawLine(xr, y1, xr, yb);
    p.drawLine(x1, yb, x1, y1);
    p.restore();
}

// Outlines the shape types PaintXY has no own case for; any other type draws nothing. Offsets such
// as the apex or an inset use |w| or |h|, and the bounds are used as given.
void DrawShapeOutline(QPainter& p, TPaintTyp typ, int x1, int y1, int x2, int y2) {
    const int w = x2 - x1, h = y2 - y1;
    switch (typ) {
    case ptTriangle: {
        // Apex at the middle of the top edge; the base runs along y2.
        const int m = x1 + std::abs(w) / 2;
        p.drawPolyline(QPolygon({QPoint(x1, y2), QPoint(m, y1), QPoint(x2, y2), QPoint(x1, y2)}));
        break;
    }
    case ptPentagone: DrawRegularPolygon(p, x1, y1, w, 5, -std::numbers::pi / 10); break;
    case ptHexagone: DrawRegularPolygon(p, x1, y1, w, 6, 0); break;
    case ptRhombus: {
        // Vertices at the midpoints of the four edges. Example: x1 = 0, y1 = 0, w = 40, h = 20
        // gives a = 20, b = 10 and the points (0,10), (20,0), (40,10), (20,20).
        const int a = Round(std::abs(w) / 2.0), b = Round(std::abs(h) / 2.0);
        p.drawPolyline(QPolygon({QPoint(x1, y1 + b), QPoint(x1 + a, y1), QPoint(x2, y1 + b), QPoint(x1 + a, y2),
                                 QPoint(x1, y1 + b)}));
        break;
    }
    case ptParallelogram: {
        // The top edge is shifted right by a third of the width and the bottom edge left by the
        // same amount.
        const int d = Round(std::abs(w) / 3.0);
        p.drawPolyline(QPolygon({QPoint(x1 + d, y1), QPoint(x2, y1), QPoint(x2 - d, y2), QPoint(x1, y2),
                                 QPoint(x1 + d, y1)}));
        break;
    }
    case ptTrapezium: {
        // The top edge is inset a quarter of the width at each side; the bottom edge spans the
        // full width.
        const int d = Round(std::abs(w) / 4.0);
        p.drawPolyline(QPolygon({QPoint(x1 + d, y1), QPoint(x2 - d, y1), QPoint(x2, y2), QPoint(x1, y2),
                                 QPoint(x1 + d, y1)}));
        break;
    }
    case ptCylinder:
    case ptCone: {
        // e is the height of an end ellipse, a fifth of the box height, and s half of it, so the
        // side lines meet the ellipses at their vertical middle. Example: h = 100 gives e = 20, s
        // = 10, a bottom ellipse over y2 - 20 to y2 and sides from y2 - 10 to y1 + 10.
        const int e = Round(h / 5.0), s = Round(h / 5.0 / 2);
        p.drawEllipse(QRect(x1, y2 - e, w, e));
        if (typ == ptCylinder) {
            p.drawLine(x1, y2 - s, x1, y1 + s);
            p.drawLine(x2, y1 + s, x2, y2 - s);
            p.drawEllipse(QRect(x1, y1, w, e));
        } else {
            // The cone's apex is at the top middle; its sides meet the base ellipse at its
            // vertical middle.
            p.drawPolyline(QPolygon({QPoint(x1, y2 - s), QPoint(x1 + w / 2, y1), QPoint(x2, y2 - s)}));
        }
        break;
    }
    default: break;
    }
}

// Drops the points of a polyline that lie within half a pixel of the line
// through the points kept around them (Ramer-Douglas-Peucker): a drawn stroke
// has a point every pixel or two, and each one costs a round join when it is
// stroked. Iterative, since a stroke from a peer may hold millions of points.
QPolygon ThinnedPolyline(const QPolygon& line) {
    // Fewer than three points have nothing between their ends to drop.
    if (line.size() < 3) return line;
    std::vector<bool> keep(size_t(line.size()), false);
    keep.front() = keep.back() = true;
    // A stack of index spans stands in for recursion; the ends of every span pushed are already
    // marked kept.
    std::vector<std::pair<int, int>> spans{{0, int(line.size()) - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const QPointF a = line[first], d = QPointF(line[last]) - a;
        const double length = std::hypot(d.x(), d.y());
        double farthest = 0;
        int index = -1;
        for (int i = first + 1; i < last; ++i) {
            const QPointF v = QPointF(line[i]) - a;
            // Perpendicular distance to the chord, the cross product divided by the chord length;
            // when first and last points coincide, as on a closed loop, the plain distance from
            // that point is used.
            const double distance =
                length > 0 ? std::abs(d.x() * v.y() - d.y() * v.x()) / length : std::hypot(v.x(), v.y());
            if (distance > farthest) {
                farthest = distance;
                index = i;
            }
        }
        // With no interior point, or all within half a pixel, the span keeps only its ends.
        if (index < 0 || farthest <= 0.5) continue;
        keep[size_t(index)] = true;
        // The farthest point splits the span and both halves are searched again. Example: (0,0),
        // (5,1), (10,0) puts (5,1) at 10 / 10 = 1 pixel from the chord, above 0.5, so it is kept.
        spans.emplace_back(first, index);
        spans.emplace_back(index, last);
    }
    QPolygon thinned;
    for (int i = 0; i < line.size(); ++i)
        if (keep[size_t(i)]) thinned << line[i];
    return thinned;
}

// Single-line text never wraps; multi-line text wraps at word boundaries inside its rectangle.
// Measuring and drawing use the same flags, so both lay text out alike.
constexpr int kTextFlagsSingle = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs;
constexpr int kTextFlagsMulti = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;

} // namespace

// Scales whichever size the font carries, the pixel size when set and the point size otherwise,
// rounded and clamped to 1..kMaxFontPixels so a small scale never gives a zero size. Example: 12
// pt at scale 1.5 gives 18 pt.
QFont ScaledFont(const QFont& font, double scale) {
    QFont scaled = font;
    if (font.pixelSize() > 0) scaled.setPixelSize(std::clamp(Round(font.pixelSize() * scale), 1, kMaxFontPixels));
    else scaled.setPointSize(std::clamp(Round(font.pointSize() * scale), 1, kMaxFontPixels));
    return scaled;
}

// A 1 << 20 rectangle acts as unlimited room: in height when wrapping at wrapWidth, in both
// directions for single-line text.
QSize MeasureText(const QFont& font, const QString& text, double scale, int wrapWidth) {
    const QFontMetrics metrics(ScaledFont(font, scale), &ScratchImage());
    if (wrapWidth > 0)
        return metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), kTextFlagsMulti, text).size();
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), kTextFlagsSingle, text).size();
}

// Without a board the object keeps its default index, font and colour, and the board-scale lookups
// fall back to 1.0.
TPaintObject::TPaintObject(TActivePaintBox* board, uint32_t userID, int32_t objectID)
    : FParentBoard(board), FObjectID(objectID), FUserID(userID) {
    if (board != nullptr) {
        FBoardIndex = board->Index();
        FFont = board->DefaultFont();
        FFontColor = board->DefaultFontColor();
    }
}

double TPaintObject::BoardScaleX() const { return FParentBoard ? FParentBoard->ScaleX : 1.0; }
double TPaintObject::BoardScaleY() const { return FParentBoard ? FParentBoard->ScaleY : 1.0; }

// Each coordinate setter rebuilds the handle rectangles, so handle hits follow the new bounds.
void TPaintObject::SetX(int32_t v) { FX = v; UpdateHandles(); }
void TPaintObject::SetY(int32_t v) { FY = v; UpdateHandles(); }
void TPaintObject::SetX2(int32_t v) { FX2 = v; UpdateHandles(); }
void TPaintObject::SetY2(int32_t v) { FY2 = v; UpdateHandles(); }
void TPaintObject::SetBounds(int32_t x, int32_t y, int32_t x2, int32_t y2) {
    FX = x; FY = y; FX2 = x2; FY2 = y2;
    UpdateHandles();
}

// Only edits made while the board is in browse mode reach it; in any other mode changes stay
// local.
void TPaintObject::NotifyChanged() {
    if (FParentBoard != nullptr && FParentBoard->Mode() == tmBrowse) FParentBoard->ObjectEdited(this);
}

// The pen width sets the stroke outline's thickness, so the cached outline is dropped.
void TPaintObject::SetPenWidth(int32_t width) {
    FPenWidth = ClampPenWidth(width);
    InvalidateOutline();
    NotifyChanged();
}
void TPaintObject::SetPenColor(const QColor& color) { FColor = color; NotifyChanged(); }
void TPaintObject::SetBackColor(const QColor& color) { FBackColor = color; NotifyChanged(); }
void TPaintObject::SetTransparent(bool value) { FTransparent = value; NotifyChanged(); }
// A new font changes the text's size, so its bounds are measured again before the board is told.
void TPaintObject::SetFont(const QFont& font, const QColor& color) {
    FFont = font;
    FFontColor = color;
    FitTextBounds();
    NotifyChanged();
}

// Whitespace-only text is stored empty, which FitTextBounds and painting skip. This setter never
// notifies the board.
void TPaintObject::SetText(const QString& text) {
    FText = text.trimmed().isEmpty() ? QString() : text;
    FitTextBounds();
}

// The size is set in points, clamped to 1..kMaxFontPixels, before the bounds are refitted. In
// browse mode `notify` chooses between reporting an edit and only repainting the board; in other
// modes neither happens.
void TPaintObject::UpdateTextObject(const QString& fontName, const QColor& fontColor, int fontSize, bool notify,
                                    const QString& text) {
    FFont.setFamily(fontName);
    FFont.setPointSize(std::clamp(fontSize, 1, kMaxFontPixels));
    FFontColor = fontColor;
    FText = text.trimmed().isEmpty() ? QString() : text;
    FitTextBounds();
    if (FParentBoard == nullptr || FParentBoard->Mode() != tmBrowse) return;
    if (notify) FParentBoard->ObjectEdited(this);
    else FParentBoard->RedrawBoard();
}

// Bounds become the tight box around the points; an empty list keeps the old bounds. Example:
// points (3,8) and (10,2) give bounds (3,2) to (10,8).
void TPaintObject::SetHandPoints(std::vector<QPoint> points) {
    FHandPoints = std::move(points);
    InvalidateOutline();
    if (FHandPoints.empty()) return;
    int minX = FHandPoints[0].x(), maxX = minX, minY = FHandPoints[0].y(), maxY = minY;
    for (const QPoint& p : FHandPoints) {
        minX = std::min(minX, p.x()); maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y()); maxY = std::max(maxY, p.y());
    }
    SetBounds(minX, minY, maxX, maxY);
}

// The old picture is cleared first, so a failed read leaves the object with none. The reader's
// allocation limit makes an oversized image fail to read instead of being allocated.
bool TPaintObject::LoadImgFile(const QString& file, bool useOriginalWidth) {
    FBmp = QImage();
    QImageReader reader(file);
    reader.setAllocationLimit(graphics::kImageAllocationLimitMB);
    QImage picture;
    if (!reader.read(&picture)) return false;
    FBmp = std::move(picture);
    if (useOriginalWidth) SetBounds(FX, FY, FX + FBmp.width(), FY + FBmp.height());
    return true;
}

// ---- Handles and hit tests ----

void TPaintObject::UpdateHandles() {
    // All eight boxes are reset to null first, so for types that return early HandleAt finds
    // nothing.
    FBoxes.fill(QRect());
    if (FTyp == ptPointer || FTyp == ptNone || CarriesPoints(FTyp) || (FTyp == ptText && !FMultiLine)) return;
    // Boxes are 6 by 6 and sit just outside the bounds, numbered clockwise from the top-left
    // corner: top middle, top right, right middle, bottom right, bottom middle, bottom left, left
    // middle. Example: bounds (100,100) to (200,150) put box 0 at (93,93) and box 4 at (201,151).
    const int mX = FX + (FX2 - FX) / 2, mY = FY + (FY2 - FY) / 2;
    const QPoint corners[8] = {{FX - 7, FY - 7},  {mX - 3, FY - 7},  {FX2 + 1, FY - 7}, {FX2 + 1, mY - 3},
                               {FX2 + 1, FY2 + 1}, {mX - 3, FY2 + 1}, {FX - 7, FY2 + 1}, {FX - 7, mY - 3}};
    for (int i = 0; i < 8; ++i) {
        // A line gets handles only at its two end points: 0 near (FX, FY) and 4 near (FX2, FY2).
        if (FTyp == ptLine && i != 0 && i != 4) continue;
        // (left, top, left + 6, top + 6) with the right and bottom edges outside, as rectangles test points here.
        FBoxes[size_t(i)] = QRect(corners[i], QSize(6, 6));
    }
}

// Returns the first handle index whose box holds the point, or -1; null boxes are skipped.
int TPaintObject::HandleAt(int x, int y) const {
    for (int i = 0; i < 8; ++i) {
        const QRect& box = FBoxes[size_t(i)];
        if (!box.isNull() && box.contains(x, y)) return i;
    }
    return -1;
}

// A line counts as hit when the distances a to p and p to b add up to a to b as RoundedDistance
// computes them, with both ends pushed out 4 units in x and y.
bool TPaintObject::HitTest(int x, int y) const {
    if (FTyp == ptLine) {
        const QPoint a(FX - 4, FY - 4), b(FX2 + 4, FY2 + 4), p(x, y);
        return RoundedDistance(a, b) - RoundedDistance(a, p) == RoundedDistance(p, b);
    }
    // Other types use the bounds widened by 10 units on each side, which takes FX <= FX2 and FY <=
    // FY2 as NormalizeBounds leaves them.
    return x >= FX - 10 && x < FX2 + 10 && y >= FY - 10 && y < FY2 + 10;
}

// True inside a box centred on the middle of the bounds, half as wide and high as them but at
// least 4 units across. Example: bounds 0..100 by 0..40 give centre (50,20), hx = 25 and hy = 10.
bool TPaintObject::CentreHitTest(int x, int y) const {
    const int cx = Round((double(FX) + FX2) / 2), cy = Round((double(FY) + FY2) / 2);
    const int hx = std::max(2, Round(std::abs(double(FX2) - FX) * 0.25));
    const int hy = std::max(2, Round(std::abs(double(FY2) - FY) * 0.25));
    return x >= cx - hx && x < cx + hx && y >= cy - hy && y < cy + hy;
}

// Lines and strokes keep their direction; other shapes are put in top-left to bottom-right order
// and given at least 20 units each way, so a click without a drag still makes a visible object.
void TPaintObject::NormalizeBounds() {
    if (FTyp == ptLine || CarriesPoints(FTyp)) return;
    if (FX2 < FX) std::swap(FX, FX2);
    if (FY2 < FY) std::swap(FY, FY2);
    if (FX >= FX2) FX2 = FX + 20;
    if (FY >= FY2) FY2 = FY + 20;
    UpdateHandles();
}

// Multi-line text wraps at its current width times the board's X scale; single-line text is
// measured unwrapped. Only the right and bottom edges move.
void TPaintObject::FitTextBounds() {
    if (FTyp != ptText || FText.isEmpty()) return;
    const int wrap = FMultiLine ? std::max(1, Round(std::abs(double(FX2) - FX) * BoardScaleX())) : 0;
    const QSize size = MeasureText(FFont, FText, 1.0, wrap);
    FX2 = FX + std::abs(size.width());
    FY2 = FY + std::abs(size.height());
    UpdateHandles();
}

// Points move with the bounds, so the cached outline is dropped before SetBounds refreshes the
// handles.
void TPaintObject::MoveBy(int dx, int dy) {
    for (QPoint& point : FHandPoints) point += QPoint(dx, dy);
    InvalidateOutline();
    SetBounds(FX + dx, FY + dy, FX2 + dx, FY2 + dy);
}

// ---- Drawing ----

void TPaintObject::PaintXY(int offsetX, int offsetY, QPainter& p, double scaleX, double scaleY) const {
    // The offset is added in board units before scaling, in double so large values do not overflow
    // int.
    const int x1 = Round((double(offsetX) + FX) * scaleX), y1 = Round((double(offsetY) + FY) * scaleY);
    const int x2 = Round((double(offsetX) + FX2) * scaleX), y2 = Round((double(offsetY) + FY2) * scaleY);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The pen width scales with X; highlighter marks are drawn half transparent.
    p.setPen(ObjectPen(FColor, Round(scaleX * FPenWidth), FTyp == ptHighLite ? 128 : 255));
    p.setBrush(Qt::NoBrush);
    const QRect rect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
    switch (FTyp) {
    case ptLine: p.drawLine(x1, y1, x2, y2); break;
    case ptRect: p.drawRect(rect); break;
    case ptCirc: p.drawEllipse(rect); break;
    case ptFillRect:
    case ptFillCirc: {
        QColor fill = FBackColor;
        // The fill is made opaque whatever alpha the stored back colour has.
        fill.setAlpha(255);
        p.setBrush(fill);
        if (FTyp == ptFillRect) p.drawRect(rect);
        else p.drawEllipse(rect);
        break;
    }
    case ptText: {
        if (FText.isEmpty()) break;
        QFont font = ScaledFont(FFont, scaleX);
        QColor color = FFontColor;
        // Single-line text that IsLinkText accepts is drawn blue and underlined instead of in its
        // font colour.
        if (!FMultiLine && IsLinkText(FText)) {
            color = Qt::blue;
            font.setUnderline(true);
        }
        p.setFont(font);
        p.setPen(color);
        // Multi-line text wraps inside the scaled bounds; single-line text gets unbounded room
        // from its top-left, as MeasureText assumes.
        if (FMultiLine) p.drawText(QRect(QPoint(x1, y1), QPoint(x2, y2)), kTextFlagsMulti, FText);
        else p.drawText(QRect(x1, y1, 1 << 20, 1 << 20), kTextFlagsSingle, FText);
        break;
    }
    case ptImg:
        if (!FBmp.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The picture is stretched to the scaled bounds with smooth filtering.
            p.drawImage(QRect(QPoint(x1, y1), QPoint(x2, y2)), FBmp);
        }
        if (FFrame) {
            p.setPen(QPen(Qt::black, 1));
            p.drawRect(rect);
        }
        break;
    case ptFreeHand:
    // Stroke types draw from their own points, not from the bounds.
    case ptHighLite: PaintStroke(p, scaleX); break;
    // Grid cells are 25 board units, scaled by X.
    case ptCoordinateSystem: DrawCoordinateSystem(p, x1, y1, x2, y2, Round(scaleX * 25)); break;
    default: DrawShapeOutline(p, FTyp, x1, y1, x2, y2); break;
    }
    p.restore();
}

// A zero-width pen, from a scale that rounds the width to 0, draws a cosmetic polyline; otherwise
// the cached outline is filled in the pen colour, with winding fill so overlapping parts stay
// filled.
void TPaintObject::PaintStroke(QPainter& p, double scale) const {
    if (FHandPoints.empty()) return;
    if (p.pen().width() == 0) return p.drawPolyline(ScaledLine(scale));
    PrepareOutline(scale);
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPolygon(strokeOutline_, Qt::WindingFill);
}

QPolygon TPaintObject::ScaledLine(double scale) const {
    QPolygon line;
    line.reserve(qsizetype(FHandPoints.size()) + 1);
    for (const QPoint& point : FHandPoints) line << QPoint(Round(point.x() * scale), Round(point.y() * scale));
    // A single point is doubled so the stroker still makes a dot of it.
    if (line.size() == 1) line << line.front();
    return line;
}

void TPaintObject::PrepareOutline(double scale) const {
    // Rebuilds only when the scale differs from the cached one; InvalidateOutline sets the cached
    // scale to 0, forcing a rebuild at the next positive scale.
    if (!CarriesPoints(FTyp) || FHandPoints.empty() || outlineScale_ == scale) return;
    const QPen pen = ObjectPen(FColor, Round(scale * FPenWidth), 255);
    // PaintStroke draws a zero width as a polyline, so no outline is built and the cached scale
    // stays as it was.
    if (pen.width() == 0) return;
    QPainterPath path;
    // Thinning after scaling keeps the half-pixel tolerance in screen pixels.
    path.addPolygon(ThinnedPolyline(ScaledLine(scale)));
    // Flattened once: the round joins' curves are not rebuilt at every repaint.
    strokeOutline_ = QPainterPathStroker(pen).createStroke(path).toFillPolygon();
    outlineScale_ = scale;
}

void TPaintObject::PaintSelection(QPainter& p, bool withHandles, double scaleX, double scaleY) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::red, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The frame starts 4 units outside the top-left corner.
    const QPoint topLeft(Round((FX - 4.0) * scaleX), Round((FY - 4.0) * scaleY));
    // Only strokes and text get a frame: multi-line text from its bounds, single-line text from
    // its size measured at this scale. Other types show only handles.
    if (CarriesPoints(FTyp) || (FTyp == ptText && FMultiLine)) {
        p.drawRect(QRect(topLeft, QPoint(Round((FX2 + 4.0) * scaleX), Round((FY2 + 4.0) * scaleY))));
    } else if (FTyp == ptText) {
        const QSize text = MeasureText(FFont, FText, scaleX);
        p.drawRect(QRect(topLeft, QPoint(Round((FX + 4.0) * scaleX) + text.width(),
                                         Round((FY + 4.0) * scaleY) + text.height())));
    }
    if (withHandles) {
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::white);
        for (const QRect& box : FBoxes) {
            // Null boxes have left 0 and are skipped, as is any handle at or left of x = 0.
            if (box.left() <= 0) continue;
            p.drawRect(QRect(QPoint(Round(box.left() * scaleX), Round(box.top() * scaleY)),
                             QPoint(Round(box.right() * scaleX), Round(box.bottom() * scaleY))));
        }
    }
    p.restore();
}

// The frame is drawn for the selected object and for members of a group selection; handles only
// for the selected object.
void TPaintObject::Paint(QPainter& painter, const TPaintObject* selected, double scaleX, double scaleY) const {
    PaintXY(0, 0, painter, scaleX, scaleY);
    if (selected == this || FInSelection) PaintSelection(painter, selected == this, scaleX, scaleY);
}

QRect TPaintObject::PaintedBounds(double scaleX, double scaleY) const {
    // The margin is the scaled pen width plus 2 pixels on every side; min and max order the
    // corners so reversed bounds still give a valid rectangle.
    const int margin = Round(scaleX * FPenWidth) + 2;
    QRect bounds(QPoint(Round(std::min(FX, FX2) * scaleX), Round(std::min(FY, FY2) * scaleY)),
                 QPoint(Round(std::max(FX, FX2) * scaleX), Round(std::max(FY, FY2) * scaleY)));
    if (FTyp == ptText && !FText.isEmpty())
        bounds = bounds.united(QRect(bounds.topLeft(), MeasureText(FFont, FText, scaleX)));
    return bounds.adjusted(-margin, -margin, margin, margin);
}

// ---- Stream ----

PaintObjectRecord TPaintObject::ToRecord(bool saveImageData) const {
    PaintObjectRecord r;
    r.objectID = FObjectID;
    r.userID = FUserID;
    r.typ = FTyp;
    r.x = FX; r.y = FY; r.x2 = FX2; r.y2 = FY2;
    r.transparent = FTransparent;
    r.penWidth = FPenWidth;
    r.text = FText.toStdString();
    r.font = graphics::ToFontBlock(FFont, FFontColor);
    r.rndRect = FRndRect;
    r.frameImg = FFrame;
    r.penColor = graphics::ColorToWire(FColor);
    r.backColor = graphics::ColorToWire(FBackColor);
    r.quadrant = FQuadrant;
    r.multiLine = FMultiLine;
    // Only point-carrying types send points; the others leave handPoints unset.
    if (CarriesPoints(FTyp)) {
        std::vector<WirePoint> points;
        points.reserve(FHandPoints.size());
        for (const QPoint& p : FHandPoints) points.push_back({p.x(), p.y()});
        r.handPoints = std::move(points);
    }
    // Picture data is sent only when asked for and when there is a picture, encoded as JPEG.
    if (saveImageData && !FBmp.isNull()) r.picture = graphics::EncodeImageBlock(FBmp, ibtJpeg);
    return r;
}

void TPaintObject::SaveToStream(MemoryStream& stream, bool saveImageData) const {
    WritePaintObjectRecord(stream, ToRecord(saveImageData));
}

void TPaintObject::ApplyRecord(const PaintObjectRecord& r) {
    QImage picture;
    // The picture is decoded before any field changes, so a throw leaves the object as it was.
    if (r.picture && !r.picture->encoded.empty()) {
        picture = graphics::DecodeImageBlock(*r.picture);
        if (picture.isNull()) throw StreamReadError("object picture does not decode");
    }
    FObjectID = r.objectID;
    FUserID = r.userID;
    // Type codes past ptCone become ptNone, which draws nothing and gets no handles.
    FTyp = r.typ <= ptCone ? TPaintTyp(r.typ) : ptNone;
    // Coordinates and pen width are clamped as they arrive; a new pen width changes the outline,
    // so the cache is dropped.
    FX = ClampCoordinate(r.x); FY = ClampCoordinate(r.y);
    FX2 = ClampCoordinate(r.x2); FY2 = ClampCoordinate(r.y2);
    FTransparent = r.transparent;
    FPenWidth = ClampPenWidth(r.penWidth);
    InvalidateOutline();
    FText = QString::fromUtf8(r.text.data(), qsizetype(r.text.size()));
    graphics::ApplyFontBlock(r.font, FFont, FFontColor);
    FRndRect = r.rndRect;
    FFrame = r.frameImg;
    FColor = graphics::ColorFromWire(r.penColor);
    FBackColor = graphics::ColorFromWire(r.backColor);
    FQuadrant = r.quadrant;
    FMultiLine = r.multiLine;
    // Points are replaced only when the record carries them; otherwise the existing points stay.
    if (r.handPoints) {
        FHandPoints.clear();
        FHandPoints.reserve(r.handPoints->size());
        for (const WirePoint& p : *r.handPoints) FHandPoints.emplace_back(ClampCoordinate(p.x), ClampCoordinate(p.y));
    }
    // A picture block replaces the picture, even an empty one, which clears it; without a block
    // the old picture stays.
    if (r.picture) FBmp = std::move(picture);
}

void TPaintObject::LoadFromStream(MemoryStream& stream) { ApplyRecord(ReadPaintObjectRecord(stream)); }

} // namespace kovira::whiteboard
