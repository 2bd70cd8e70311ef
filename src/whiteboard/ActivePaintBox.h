#pragma once

// The control that shows one board and lets the user draw on it. It owns the
// board's objects in z-order (index 0 at the bottom) and paints them into a
// cached image: an object appended on top is painted onto the cache alone;
// deleting, reordering, moving and scaling repaint the cache whole. Previews,
// selection marks and the pointer are drawn over the cache in paintEvent.

#include "PaintObject.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMenu;
class QMouseEvent;

namespace kovira::whiteboard {

class LinkOpener;

enum TMode : uint8_t { tmBrowse, tmPaint, tmPointer, tmMultipleEraser };
enum TMouseMode : uint8_t { mmNone, mmPosit, mmSize };

struct TPointerStructure {
    int32_t PointerStatus = 0;
    QPoint LastPointerCoordinates;
    int32_t LastPointerIndex = -1;
};

enum SaveImageType : int32_t { sitBitmap = 0, sitJpeg = 1, sitPng = 2 };

class TActivePaintBox : public QWidget {
    Q_OBJECT
public:
    using TPaintObjectEvent = std::function<void(int32_t boardIndex, TPaintObject* object, TMode mode, TMouseMode updateType)>;
    using TPointerEvent = std::function<void(TActivePaintBox* sender, int32_t pointerIndex, int32_t x, int32_t y, bool show)>;
    using TModeChangeEvent = std::function<void(TActivePaintBox* sender, TMode newMode, TMode oldMode)>;
    using TBoardClearEvent = std::function<void(TActivePaintBox* sender, int32_t clearType)>;
    using TItemReorderedEvent = std::function<void(uint32_t objectUserID, int32_t boardIndex, int32_t itemId, int32_t moveTo)>;

    TActivePaintBox(int32_t index, QWidget* owner, uint32_t roomID, uint32_t userID, int width, int height,
                    const QString& text, const QString& tempFolder, bool hasBGImage, int32_t imgType);
    ~TActivePaintBox() override;

    // ---- Events ----
    TPaintObjectEvent OnPaintObject;
    TPaintObjectEvent OnBeforeDeleteObject;
    std::function<void(TPaintObject*)> OnSelectedItem;
    TPointerEvent OnPointer;
    TModeChangeEvent OnModeChanged;
    TBoardClearEvent OnBoardClear;
    TItemReorderedEvent ItemReordered;
    // Where the surface reports problems to the user (the window shows a box).
    std::function<void(const QString&)> ShowMessage;
    // Asks for a picture file for the picture tool; empty to cancel.
    std::function<QString()> ChoosePictureFile;

    // ---- Properties ----
    int32_t Index() const { return FIndex; }
    void SetIndex(int32_t index) { FIndex = index; }
    TMode Mode() const { return FMode; }
    void SetMode(TMode mode);
    TMouseMode MouseMode() const { return FMouseMode; }
    TPaintTyp ToolType() const { return FNewTyp; }
    void SetToolType(TPaintTyp typ);
    TPaintObject* SelectedObj() const { return FSelectedObj; }
    void SetSelectedObj(TPaintObject* object);
    bool Readonly() const { return FreadOnly; }
    void SetReadonly(bool value) { FreadOnly = value; }
    bool MarkupVisible() const { return FMarkupVisible; }
    void SetMarkupVisible(bool value);
    bool BoardLoaded() const { return FBoardLoaded; }
    void SetBoardLoaded(bool value);
    bool PaintingOff() const { return FPaintingOff; }
    void SetPaintingOff(bool value);
    bool BoardActive() const { return FBoardActive; }
    void SetBoardActive(bool value);
    bool Scale() const { return FScale; }
    void SetScale(bool value);
    const QString& BoardTitle() const { return FBoardTitle; }
    void SetBoardTitle(const QString& title) { FBoardTitle = title; }
    uint32_t PresentationID() const { return FPresentationID; }
    void SetPresentationID(uint32_t id) { FPresentationID = id; }
    int32_t SlideNo() const { return FSlideNo; }
    void SetSlideNo(int32_t no) { FSlideNo = no; }
    int32_t ImageType() const { return FImageType; }
    void SetImageType(int32_t value);
    void AssignImageType(int32_t value) { FImageType = value; }
    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor& color) { FBackColor = color; }
    const QFont& DefaultFont() const { return FDefaultFont; }
    QColor DefaultFontColor() const { return FDefaultFontColor; }
    void SetDefaultFont(const QFont& font, const QColor& color);
    int32_t PointerIndex() const { return FPointerIndex; }
    void SetPointerIndex(int32_t index) { FPointerIndex = index; }
    void SetPointerImages(QList<QImage> images) { FPointerImages = std::move(images); }
    void SetLinkOpener(LinkOpener* opener) { linkOpener_ = opener; }
    QLineEdit* TextTyper() const { return FTextTyper; }

    int32_t FDefaultPenWidth = 1;
    QColor FDefaultPenColor = Qt::black;
    int32_t FDefaultHighliteSize = 10;
    QColor FDefaultHighliteColor = Qt::yellow;
    QColor FDefaultBackColor = Qt::white;
    uint32_t UserID;
    uint32_t RoomID;
    bool BackMode = true;
    bool FKeepAspectRatio = true;
    double ScaleX = 1;
    double ScaleY = 1;
    int32_t OriginalWidth;
    int32_t OriginalHeight;
    TPointerStructure BoardPointer;
    bool HasBgImage;
    QString UnqPrefix;
    bool EnablePencilWidth = false; // kept for the window; drawing ignores it
    bool FShowGrid = false;
    int32_t FGridValue = 30;
    bool FShowLines = false;
    // The setting that keeps a resting hand from drawing while a pen is used.
    bool DisableTouchInput = false;
    // Shown on a right click on an object; its first entry names the object.
    QMenu* ItemPopupMenu = nullptr;
    bool UseSmoothing = true;       // drawing is always anti-aliased

    // ---- Objects and z-order ----
    int32_t NewObjID() { return ++FCurrentLocalID; }
    int32_t CurrentLocalID() const { return FCurrentLocalID; }
    TPaintObject* ObjectByLocalIDUserID(int32_t localID, uint32_t userID) const;
    // Applies one received object: an unknown one is created on top. Throws
    // StreamReadError for a stream that does not parse (nothing is changed then).
    void ProcessObjectFromStream(MemoryStream* stream, uint32_t userID, int32_t localIndex, bool drawIt);
    void DeleteObjectByUserIdLocalIndex(uint32_t userID, int32_t localIndex, bool notify);
    void DeleteSelected(bool redraw);
    void SelBringToFront(bool notify);
    void SelSendToBack(bool notify);
    void ObjectReposition(int32_t objectID, int32_t newPosition, uint32_t userID, bool notify);
    void ClearAll(bool notify);
    void ClearMarkup(bool notify);
    int ObjectsCount() const { return int(FList.size()); }
    TPaintObject* ObjectAtIndex(int i) const { return FList[size_t(i)].get(); }
    // Appends an object built elsewhere (the board loader, tests, benchmarks).
    TPaintObject* AppendObject(std::unique_ptr<TPaintObject> object, bool drawIt);
    bool PlaceImageFile(const QString& fileName, int x, int y, int width, int height, bool useOriginalSize);
    TPaintObject* ObjectAt(int x, int y, bool evenIfReadOnly) const;
    TPaintObject* ObjectCentreAt(int x, int y) const;
    // Pastes the clipboard's text as a text object at a point of the control.
    void Paste(QPoint screen);
    // Called by an object whose properties were edited in browse mode.
    void ObjectEdited(TPaintObject* object);

    // ---- Display ----
    void RedrawBoard();
    const QImage& CachedImage() const { return FBmp; }
    QImage SaveToBmp() const;
    bool SaveToFile(const QString& file, int32_t imageType) const;
    void SetBackgroundImage(const QImage& picture);
    QImage ExtractBGImage() const;
    QString BackgroundFile() const;
    void ShowPointer(int x, int y, int32_t pointerIndex, int showOption);
    int GetTextHeight(const QFont& font, const QString& text, double scale) const;
    int GetTextWidth(const QFont& font, const QString& text, double scale) const;
    void UpdateScaleFactors();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint BoardPoint(QPoint screen) const;
    void PaintBackground(QPainter& painter) const;
    void PaintBoardInto(QImage& target, bool onScreen) const;
    void PaintBand(QImage& target, int top, int bottom, bool onScreen, bool objects) const;
    static constexpr size_t kObjectsForBands = 64;
    void PaintOntoCache(const TPaintObject& object);
    bool ObjectsShown() const;
    void RemoveObject(TPaintObject* object);
    void LoadBackgroundImage(bool redraw);
    void OpenLink(const TPaintObject* object);
    void FinishNewObject(QPoint end, Qt::KeyboardModifiers shift);
    void DrawToolPreview(QPainter& p) const;
    void DrawGrid(QPainter& p) const;
    void DrawGuideLines(QPainter& p, const QRect& bounds) const;
    bool IgnoredTouch(const QMouseEvent* event) const;
    void PopupItemMenu(QPoint at);
    void ResizeByHandle(TPaintObject& object, int handle, Qt::KeyboardModifiers shift, int bx, int by);
    void MoveObjectBy(TPaintObject& object, Qt::KeyboardModifiers shift, int dx, int dy);
    TMouseMode UpdateHandleCursor(QPoint screen, int& handle);
    void UpdateToolCursor();
    void ShowTextTyper(int x, int y, const QString& text);
    void HideTextTyper();
    void AutoSizeTextTyper();
    void CommitTypedText(TPaintObject* object);
    void TyperEnter(bool clickBelow);
    void TyperEscape();
    void PointerAt(QPoint screen);
    void MoveSelectionByKey(int key, bool ctrl);

    int32_t FCurrentLocalID = 0;
    bool FStisknutyBtn = false;
    QPoint FLastPos, FMovePt;
    Qt::KeyboardModifiers FPreviewShift;
    TMode FMode = tmBrowse;
    int FChSize = -1;
    TMouseMode FMouseMode = mmNone;
    TPaintObject* FSelectedObj = nullptr;
    TPaintObject* FReadOnlySelection = nullptr;
    QColor FBackColor = Qt::white;
    bool FreadOnly = false;
    std::vector<QPoint> FTempHandPoints;
    QImage FBackGroundImage;
    bool FScale = false;
    QLineEdit* FTextTyper;
    QFont FDefaultFont;
    QColor FDefaultFontColor = Qt::black;
    QList<QImage> FPointerImages;
    int32_t FPointerIndex = 0;
    QString FBoardTitle;
    int32_t FIndex;
    bool FPaintingOff = true;
    bool FBoardLoaded = false;
    uint32_t FPresentationID = 0;
    int32_t FSlideNo = 0;
    bool FBoardActive = false;
    QString FTempFolder;
    bool FMarkupVisible = true;
    int32_t FImageType;
    bool FEnableURL = false;
    TPaintTyp FNewTyp = ptNone;
    QImage FBmp;
    bool cacheStale_ = true;
    std::vector<std::unique_ptr<TPaintObject>> FList;
    LinkOpener* linkOpener_;
};

// Turns a picture by quarter turns: 1 or -3 counter-clockwise, 2 or -2 half,
// 3 or -1 clockwise.
QImage RotateQuarterTurns(const QImage& picture, int angleDegrees);

// Tahoma from fonts-wine, registered once; the default board font.
QFont DefaultBoardFont();

} // namespace kovira::whiteboard
