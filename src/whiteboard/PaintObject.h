#pragma once

// One mark on a board: a line, shape, text, picture or stroke, in board
// units, drawn at any scale, with its selection handles, hit tests and the
// stream in which it travels.

#include "wire/PaintObjectRecord.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace kovira::whiteboard {

class TActivePaintBox;

class TPaintObject {
public:
    TPaintObject(TActivePaintBox* board, uint32_t userID, int32_t objectID);

    int32_t BoardIndex() const { return FBoardIndex; }
    int32_t ObjectID() const { return FObjectID; }
    uint32_t UserID() const { return FUserID; }
    void SetUserID(uint32_t uid) { FUserID = uid; }
    void ForceObjectID(int32_t id) { FObjectID = id; }
    TPaintTyp Typ() const { return FTyp; }
    void SetTyp(TPaintTyp typ) { FTyp = typ; }

    int32_t X() const { return FX; }
    int32_t Y() const { return FY; }
    int32_t X2() const { return FX2; }
    int32_t Y2() const { return FY2; }
    void SetX(int32_t v);
    void SetY(int32_t v);
    void SetX2(int32_t v);
    void SetY2(int32_t v);
    void SetBounds(int32_t x, int32_t y, int32_t x2, int32_t y2);

    bool Transparent() const { return FTransparent; }
    int32_t PenWidth() const { return FPenWidth; }
    QColor PenColor() const { return FColor; }
    QColor BackColor() const { return FBackColor; }
    const QFont& Font() const { return FFont; }
    QColor FontColor() const { return FFontColor; }
    // These report the change when the surface is in browse mode (an edit of
    // an existing object); while a new object is being built they stay silent.
    void SetPenWidth(int32_t width);
    void SetPenColor(const QColor& color);
    void SetBackColor(const QColor& color);
    void SetTransparent(bool value);
    void SetFont(const QFont& font, const QColor& color);

    const QString& Text() const { return FText; }
    void SetText(const QString& text);
    void UpdateTextObject(const QString& fontName, const QColor& fontColor, int fontSize, bool notify,
                          const QString& text);

    int32_t RndRect() const { return FRndRect; }
    bool FrameImg() const { return FFrame; }
    void SetFrameImg(bool value) { FFrame = value; }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool value) { FMultiLine = value; }
    int32_t Quadrant() const { return FQuadrant; }
    bool InSelection() const { return FInSelection; }
    void SetInSelection(bool value) { FInSelection = value; }

    const std::vector<QPoint>& HandPoints() const { return FHandPoints; }
    void SetHandPoints(std::vector<QPoint> points); // also sets the bounds
    const QImage& Picture() const { return FBmp; }
    void SetPicture(QImage picture) { FBmp = std::move(picture); }
    // Loads a picture file; with useOriginalWidth the bounds take its size.
    // False (and no picture) when it cannot be read.
    bool LoadImgFile(const QString& file, bool useOriginalWidth);

    void Paint(QPainter& painter, const TPaintObject* selected, double scaleX, double scaleY) const;
    void PaintXY(int offsetX, int offsetY, QPainter& painter, double scaleX, double scaleY) const;
    // Builds what painting at this scale reuses (a stroke's outline). After it,
    // painting reads the object only, so parts of a board may paint at once.
    void PrepareOutline(double scale) const;
    // The selection frame and, for the selected object, the handles.
    void PaintSelection(QPainter& painter, bool withHandles, double scaleX, double scaleY) const;
    // Screen pixels the object may touch at that scale (for partial updates).
    QRect PaintedBounds(double scaleX, double scaleY) const;

    PaintObjectRecord ToRecord(bool saveImageData) const;
    void SaveToStream(MemoryStream& stream, bool saveImageData) const;
    // Throws StreamReadError on a short stream or an undecodable picture.
    void LoadFromStream(MemoryStream& stream);
    void ApplyRecord(const PaintObjectRecord& record);

    const std::array<QRect, 8>& Boxes() const { return FBoxes; }
    void UpdateHandles();
    void NormalizeBounds();
    void FitTextBounds();
    int HandleAt(int x, int y) const;
    bool HitTest(int x, int y) const;
    bool CentreHitTest(int x, int y) const;
    // A stroke moves its points with its bounds.
    void MoveBy(int dx, int dy);

private:
    void NotifyChanged();
    void PaintStroke(QPainter& painter, double scale) const;
    void InvalidateOutline() { outlineScale_ = 0; }
    QPolygon ScaledLine(double scale) const;
    double BoardScaleX() const;
    double BoardScaleY() const;

    TActivePaintBox* FParentBoard;
    int32_t FBoardIndex = 0;
    int32_t FObjectID;
    uint32_t FUserID;
    TPaintTyp FTyp = ptLine;
    int32_t FX = 0, FY = 0, FX2 = 0, FY2 = 0;
    bool FTransparent = true;
    int32_t FPenWidth = 1;
    QString FText = QStringLiteral("Text");
    QFont FFont;
    QColor FFontColor = Qt::black;
    int32_t FRndRect = 15;
    bool FFrame = false;
    QColor FColor = Qt::black;
    std::vector<QPoint> FHandPoints;
    bool FMultiLine = false;
    QColor FBackColor = Qt::white;
    QImage FBmp;
    int32_t FQuadrant = 0;
    std::array<QRect, 8> FBoxes{};
    bool FInSelection = false;
    // The filled outline of a stroke at the scale it was last drawn: strokes
    // are drawn again at every full redraw, and stroking is most of that cost.
    mutable QPolygonF strokeOutline_;
    mutable double outlineScale_ = 0;
};

// Measures text the way boards lay it out: on a 96-dpi scratch image, in the
// font scaled by `scale`, wrapped to `wrapWidth` when it is positive.
QSize MeasureText(const QFont& font, const QString& text, double scale, int wrapWidth = 0);
QFont ScaledFont(const QFont& font, double scale);

} // namespace kovira::whiteboard
