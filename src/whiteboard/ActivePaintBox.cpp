/*
 * Implements a whiteboard widget holding an ordered list of owned paint objects, where later
 * objects are painted over earlier ones, drawn over a background picture or the board colour.
 * Drawing goes through the off-screen cache FBmp: RedrawBoard repaints it whole, PaintOntoCache
 * adds one new top object, and cacheStale_ marks that the next paintEvent must rebuild it. Objects
 * arriving from other users come in through ProcessObjectFromStream, keyed by user ID and local
 * ID, and local edits are reported out through the callback members. Scale factors map the board's
 * original size onto the widget. The background picture lives in a temporary BMP file and is held
 * in memory only while the board is active.
 */
#include "ActivePaintBox.h"

#include "BoardGeometry.h"
#include "LinkOpener.h"
#include "graphics/ImageBlock.h"
#include "wire/BoardWire.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace kovira::whiteboard {

QFont DefaultBoardFont() {
    // The static initialiser registers the font file once per process. A failed registration is
    // ignored, and the font is then requested by family name only.
    static const bool registered = [] {
        return QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) >= 0;
    }();
    (void)registered;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    return font;
}

QImage RotateQuarterTurns(const QImage& picture, int angleDegrees) {
    // A positive angle that is not a multiple of 90 is treated as 90. Negative angles are used as
    // given and truncate toward zero: -450 gives turns -1 and a Qt angle of 90, as does 270 with
    // turns 3.
    if (angleDegrees > 0 && angleDegrees % 90 != 0) angleDegrees = 90;
    const int turns = (angleDegrees / 90) % 4;
    // A counter-clockwise quarter turn is -90 degrees in Qt's y-down frame.
    int qtAngle = 0;
    if (turns == 1 || turns == -3) qtAngle = -90;
    else if (turns == 2 || turns == -2) qtAngle = 180;
    else if (turns == 3 || turns == -1) qtAngle = 90;
    // Even an unturned picture is returned as a copy.
    if (qtAngle == 0 || picture.isNull()) return picture.copy();
    return picture.transformed(QTransform().rotate(qtAngle));
}

// The widget starts hidden. The text editor is a hidden child that resizes itself as its text
// changes, and this box filters its events.
TActivePaintBox::TActivePaintBox(int32_t index, QWidget* owner, uint32_t roomID, uint32_t userID, int width,
                                 int height, const QString& text, const QString& tempFolder, bool hasBGImage,
                                 int32_t imgType)
    : QWidget(owner), UserID(userID), RoomID(roomID), OriginalWidth(width), OriginalHeight(height),
      HasBgImage(hasBGImage), FDefaultFont(DefaultBoardFont()), FBoardTitle(text), FIndex(index),
      FTempFolder(tempFolder), FImageType(imgType), linkOpener_(&DesktopLinkOpener()) {
    resize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    FTextTyper = new QLineEdit(this);
    FTextTyper->setObjectName(QStringLiteral("wbTextTyper"));
    FTextTyper->setFrame(false);
    FTextTyper->resize(10, FTextTyper->height());
    FTextTyper->hide();
    FTextTyper->installEventFilter(this);
    connect(FTextTyper, &QLineEdit::textChanged, this, [this] { AutoSizeTextTyper(); });
    hide();
}

TActivePaintBox::~TActivePaintBox() {
    FTextTyper->removeEventFilter(this);
    // The temporary background file is deleted with the board.
    QFile::remove(BackgroundFile());
}

QString TActivePaintBox::BackgroundFile() const {
    // The name combines the temp folder, UnqPrefix and the board index, so boards with different
    // indexes use different files.
    return FTempFolder + QStringLiteral("ewbI") + UnqPrefix + QString::number(FIndex) + QStringLiteral(".tmp");
}

// ---- Properties with effects ----

void TActivePaintBox::SetMarkupVisible(bool value) {
    FMarkupVisible = value;
    RedrawBoard();
}

void TActivePaintBox::SetBoardLoaded(bool value) {
    FBoardLoaded = value;
    RedrawBoard();
}

// Turning painting off only defers drawing: redraws then just mark the cache stale, and turning
// painting back on repaints at once.
void TActivePaintBox::SetPaintingOff(bool value) {
    FPaintingOff = value;
    if (!value) RedrawBoard();
}

// Leaving the active state frees the cache and the in-memory background. Becoming active reloads
// the background from its file, but only for a board that has one and is already loaded. The cache
// is rebuilt at the next paint.
void TActivePaintBox::SetBoardActive(bool value) {
    FBoardActive = value;
    if (!value) {
        // Only the active board keeps pictures in memory.
        FBmp = QImage();
        cacheStale_ = true;
    }
    if (!HasBgImage) return;
    if (!value) FBackGroundImage = QImage();
    else if (FBoardLoaded) LoadBackgroundImage(false);
}

void TActivePaintBox::SetScale(bool value) {
    FScale = value;
    UpdateScaleFactors();
}

void TActivePaintBox::SetDefaultFont(const QFont& font, const QColor& color) {
    FDefaultFont = font;
    FDefaultFontColor = color;
    // The editor font is scaled by the horizontal factor only.
    FTextTyper->setFont(ScaledFont(font, ScaleX));
}

void TActivePaintBox::SetSelectedObj(TPaintObject* object) {
    // Null clears the selection; OnSelectedItem is called either way.
    FSelectedObj = object;
    if (FSelectedObj != nullptr) FSelectedObj->UpdateHandles();
    if (OnSelectedItem) OnSelectedItem(object);
    update();
}

// ---- Objects ----

TPaintObject* TActivePaintBox::ObjectByLocalIDUserID(int32_t localID, uint32_t userID) const {
    // Searches linearly for the user ID and local ID pair; the first match wins.
    for (const auto& object : FList)
        if (object->ObjectID() == localID && object->UserID() == userID) return object.get();
    return nullptr;
}

TPaintObject* TActivePaintBox::AppendObject(std::unique_ptr<TPaintObject> object, bool drawIt) {
    TPaintObject* added = object.get();
    FList.push_back(std::move(object));
    // A new object is topmost, so it can be painted onto a current cache without repainting the
    // rest. Otherwise the cache is only marked stale and is rebuilt at the next paint.
    if (drawIt && !cacheStale_) PaintOntoCache(*added);
    else cacheStale_ = true;
    update();
    return added;
}

// An unknown user and local ID pair creates the object on top of the list; a known pair updates
// that object in place.
void TActivePaintBox::ProcessObjectFromStream(MemoryStream* stream, uint32_t userID, int32_t localIndex, bool drawIt) {
    if (stream == nullptr || stream->Remaining() == 0) return;
    // Parsed before anything changes, so a bad stream leaves the board as it was.
    const PaintObjectRecord record = ReadPaintObjectRecord(*stream);
    TPaintObject* object = ObjectByLocalIDUserID(localIndex, userID);
    std::unique_ptr<TPaintObject> created;
    if (object == nullptr) {
        created = std::make_unique<TPaintObject>(this, userID, localIndex);
        object = created.get();
        // Keeps the next local ID above any ID seen: receiving 7 while FCurrentLocalID is 5 makes
        // it 8. The INT32_MAX check stops the +1 from overflowing.
        if (localIndex >= FCurrentLocalID && localIndex < INT32_MAX) FCurrentLocalID = localIndex + 1;
    }
    object->ApplyRecord(record);
    // The identity is the one the command header names, whatever the stream says.
    object->SetUserID(userID);
    object->ForceObjectID(localIndex);
    if (object == FSelectedObj) object->UpdateHandles();
    // While FStisknutyBtn is set or the text editor has focus, an updated object does not trigger
    // an immediate redraw. The stale cache is then rebuilt at the next paint.
    const bool quiet = FStisknutyBtn || FTextTyper->hasFocus();
    // A new object on top is painted onto the cache even during a gesture:
    // previews are drawn over the cache, so nothing of them is lost.
    if (created) {
        AppendObject(std::move(created), drawIt);
        return;
    }
    // A changed object may have moved: the cache is rebuilt.
    cacheStale_ = true;
    if (drawIt && !quiet) RedrawBoard();
}

void TActivePaintBox::RemoveObject(TPaintObject* object) {
    // The selection pointers are cleared first because the erase destroys the object; the caller
    // decides when to repaint.
    if (object == FSelectedObj) FSelectedObj = nullptr;
    if (object == FReadOnlySelection) FReadOnlySelection = nullptr;
    std::erase_if(FList, [object](const auto& item) { return item.get() == object; });
    cacheStale_ = true;
}

void TActivePaintBox::DeleteObjectByUserIdLocalIndex(uint32_t userID, int32_t localIndex, bool notify) {
    TPaintObject* object = ObjectByLocalIDUserID(localIndex, userID);
    if (object == nullptr) return;
    RemoveObject(object);
    if (notify) RedrawBoard();
}

void TActivePaintBox::DeleteSelected(bool redraw) {
    if (FSelectedObj == nullptr) return;
    // The callback runs only for a redrawn delete, and while the object still exists.
    if (redraw && OnBeforeDeleteObject) OnBeforeDeleteObject(FIndex, FSelectedObj, FMode, FMouseMode);
    RemoveObject(FSelectedObj);
    if (redraw) RedrawBoard();
}

void TActivePaintBox::SelBringToFront(bool notify) {
    if (FSelectedObj == nullptr) return;
    // -1 asks for the top position; SelSendToBack uses 0 for the bottom. The notification is sent
    // here because ObjectReposition is called without notify.
    ObjectReposition(FSelectedObj->ObjectID(), -1, FSelectedObj->UserID(), false);
    if (notify && ItemReordered) ItemReordered(FSelectedObj->UserID(), FIndex, FSelectedObj->ObjectID(), -1);
}

void TActivePaintBox::SelSendToBack(bool notify) {
    if (FSelectedObj == nullptr) return;
    ObjectReposition(FSelectedObj->ObjectID(), 0, FSelectedObj->UserID(), false);
    if (notify && ItemReordered) ItemReordered(FSelectedObj->UserID(), FIndex, FSelectedObj->ObjectID(), 0);
}

// Moves the object to newPosition in paint order. With five objects, a position of 5 or more is
// ignored and any negative position becomes 4, the top. The notification reports the top position
// as -1.
void TActivePaintBox::ObjectReposition(int32_t objectID, int32_t newPosition, uint32_t userID, bool notify) {
    const auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& item) {
        return item->ObjectID() == objectID && item->UserID() == userID;
    });
    if (it == FList.end()) return;
    const int32_t last = int32_t(FList.size()) - 1;
    if (newPosition > last) return; // a position outside the list changes nothing
    if (newPosition < 0) newPosition = last;
    std::unique_ptr<TPaintObject> moved = std::move(*it);
    FList.erase(it);
    FList.insert(FList.begin() + newPosition, std::move(moved));
    RedrawBoard();
    if (notify && ItemReordered) ItemReordered(userID, FIndex, objectID, newPosition == last ? -1 : newPosition);
}

void TActivePaintBox::ClearAll(bool notify) {
    FSelectedObj = FReadOnlySelection = nullptr;
    // Removes every object and the in-memory background. HasBgImage and the temporary file are
    // left as they are, whereas ClearMarkup keeps the background.
    FList.clear();
    FBackGroundImage = QImage();
    if (notify && OnBoardClear) OnBoardClear(this, 0);
    RedrawBoard();
}

void TActivePaintBox::ClearMarkup(bool notify) {
    FSelectedObj = FReadOnlySelection = nullptr;
    FList.clear();
    if (notify && OnBoardClear) OnBoardClear(this, 2);
    RedrawBoard();
}

TPaintObject* TActivePaintBox::ObjectAt(int x, int y, bool evenIfReadOnly) const {
    // The search runs from the top of the paint order, so the frontmost hit wins. A read-only
    // board finds nothing unless evenIfReadOnly is set.
    if (FreadOnly && !evenIfReadOnly) return nullptr;
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->HitTest(x, y)) return it->get();
    return nullptr;
}

TPaintObject* TActivePaintBox::ObjectCentreAt(int x, int y) const {
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        if ((*it)->CentreHitTest(x, y)) return it->get();
    return nullptr;
}

void TActivePaintBox::ObjectEdited(TPaintObject* object) {
    // An object still being built is not on the board yet and reports nothing.
    if (std::none_of(FList.begin(), FList.end(), [object](const auto& item) { return item.get() == object; })) return;
    RedrawBoard();
    if (OnPaintObject) OnPaintObject(FIndex, object, FMode, FMouseMode);
}

bool TActivePaintBox::PlaceImageFile(const QString& fileName, int x, int y, int width, int height,
                                     bool useOriginalSize) {
    auto object = std::make_unique<TPaintObject>(this, UserID, NewObjID());
    object->SetTyp(ptImg);
    object->SetBackColor(FBackColor);
    object->SetPenWidth(0);
    object->SetPenColor(FDefaultPenColor);
    // Board coordinates are widget coordinates divided by the scale: with ScaleX 2, x=100 lands at
    // 50.
    const int bx = Round(x / ScaleX), by = Round(y / ScaleY);
    object->SetBounds(bx, by, bx + Round(width / ScaleX), by + Round(height / ScaleX));
    if (!object->LoadImgFile(fileName, useOriginalSize)) {
        // Nothing changed here, and the message is modal: the room may remove
        // this board while it is open, so nothing follows it.
        if (ShowMessage) ShowMessage(QStringLiteral("Error loading the file ") + fileName + QStringLiteral("."));
        return false;
    }
    // The new object gets a fresh local ID from NewObjID; it is selected and reported as painted.
    TPaintObject* added = AppendObject(std::move(object), true);
    SetSelectedObj(added);
    if (OnPaintObject) OnPaintObject(FIndex, added, tmPaint, mmNone);
    RedrawBoard();
    return true;
}

// ---- Display ----

bool TActivePaintBox::ObjectsShown() const { return FMode != tmBrowse || FMarkupVisible; }

// The background picture stretched over the control, or the board colour.
void TActivePaintBox::PaintBackground(QPainter& painter) const {
    const QRect area(QPoint(0, 0), size());
    if (!FBackGroundImage.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(area, FBackGroundImage);
    } else {
        painter.fillRect(area, FBackColor);
    }
}

void TActivePaintBox::PaintBoardInto(QImage& target, bool onScreen) const {
    // When painting off screen, the objects are painted even when markup is hidden in browse mode.
    const bool objects = !onScreen || ObjectsShown();
    if (objects)
        for (const auto& object : FList) object->PrepareOutline(ScaleX);
    // A crowded board is painted as two bands at once, one per core; each
    // band paints every object that reaches into it, so the order holds.
    const bool split = objects && FList.size() >= kObjectsForBands && target.height() >= 2 &&
                       std::thread::hardware_concurrency() > 1;
    // Below kObjectsForBands objects, on one core, or for a one-row target, the whole target is
    // painted as a single band.
    if (!split) return PaintBand(target, 0, target.height(), onScreen, objects);
    const int middle = target.height() / 2;
    std::thread lower;
    try {
        // The lower band runs on a second thread while this one paints the upper. The join before
        // returning keeps target and the objects alive for that thread.
        lower = std::thread([&] { PaintBand(target, middle, target.height(), onScreen, objects); });
    } catch (const std::system_error&) {
        // No thread to be had: the board is painted whole on this one.
        return PaintBand(target, 0, target.height(), onScreen, objects);
    }
    PaintBand(target, 0, middle, onScreen, objects);
    lower.join();
}

void TActivePaintBox::PaintBand(QImage& target, int top, int bottom, bool onScreen, bool objects) const {
    // A view of the target's rows, sharing its pixels.
    QImage band(target.bits() + qsizetype(top) * target.bytesPerLine(), target.width(), bottom - top,
                target.bytesPerLine(), target.format());
    QPainter painter(&band);
    painter.translate(0, -top);
    PaintBackground(painter);
    if (onScreen && FShowGrid) DrawGrid(painter);
    if (onScreen && !FBoardLoaded) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 400, 40), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Loading Board..."));
    }
    if (!objects) return;
    const QRect area(0, top, target.width(), bottom - top);
    for (const auto& object : FList) {
        // Point-carrying objects lying wholly outside the band are skipped. Every other type is
        // painted in each band and cut off at the band's edges.
        if (CarriesPoints(object->Typ()) && !object->PaintedBounds(ScaleX, ScaleY).intersects(area)) continue;
        object->PaintXY(0, 0, painter, ScaleX, ScaleY);
    }
}

void TActivePaintBox::PaintOntoCache(const TPaintObject& object) {
    // The shortcut is taken only when the cache has the widget's size and objects are shown;
    // otherwise the cache is marked stale.
    if (FPaintingOff || FBmp.size() != size() || !ObjectsShown()) {
        cacheStale_ = true;
        return;
    }
    QPainter painter(&FBmp);
    object.PaintXY(0, 0, painter, ScaleX, ScaleY);
}

void TActivePaintBox::RedrawBoard() {
    if (FPaintingOff) {
        cacheStale_ = true;
        return;
    }
    // The cache is at least 1×1, so a zero-size widget still gets a valid image.
    if (FBmp.size() != size()) FBmp = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    PaintBoardInto(FBmp, true);
    cacheStale_ = false;
    // A board drawn afresh shows the pointer again only while this user points;
    // another user's pointer goes with the old picture.
    if (FMode != tmPointer) BoardPointer = {0, QPoint(0, 0), -1};
    update();
}

void TActivePaintBox::UpdateScaleFactors() {
    if (FScale && OriginalWidth > 0 && OriginalHeight > 0) {
        // Factors are rounded to four decimals: a 1000-wide board in a 750-wide widget gives 0.75.
        // With FKeepAspectRatio the vertical factor copies the horizontal one. A zero horizontal
        // factor, scaling off, or a zero original size gives 1.
        ScaleX = std::round(double(width()) / OriginalWidth * 10000) / 10000;
        ScaleY = std::round(double(height()) / OriginalHeight * 10000) / 10000;
        if (FKeepAspectRatio) ScaleY = ScaleX;
        if (ScaleX <= 0) ScaleX = ScaleY = 1;
    } else {
        ScaleX = ScaleY = 1;
    }
    RedrawBoard();
}

void TActivePaintBox::resizeEvent(QResizeEvent*) { UpdateScaleFactors(); }

void TActivePaintBox::paintEvent(QPaintEvent*) {
    // A stale or wrongly sized cache is rebuilt here even while painting is off, and the flag is
    // then restored. The selection marks, guide lines, tool preview and pointer are drawn over the
    // cache on each paint, never into it.
    if (cacheStale_ || FBmp.size() != size()) {
        const bool off = FPaintingOff;
        FPaintingOff = false;
        RedrawBoard();
        FPaintingOff = off;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, FBmp);
    if (FMode == tmBrowse && FMarkupVisible) {
        for (const auto& object : FList)
            if (object.get() == FSelectedObj || object->InSelection())
                object->PaintSelection(painter, object.get() == FSelectedObj, ScaleX, ScaleY);
    }
    if (FShowLines && FMode == tmBrowse && FSelectedObj != nullptr) {
        const TPaintObject& o = *FSelectedObj;
        DrawGuideLines(painter, QRect(QPoint(Round(o.X() * ScaleX), Round(o.Y() * ScaleY)),
                                      QPoint(Round(o.X2() * ScaleX) - 1, Round(o.Y2() * ScaleY) - 1)));
    }
    if (FStisknutyBtn && FMode == tmPaint) DrawToolPreview(painter);
    if (BoardPointer.PointerStatus == 1) {
        const int i = BoardPointer.LastPointerIndex;
        const QPoint at = BoardPointer.LastPointerCoordinates;
        // A pointer index outside FPointerImages falls back to a red 24×24 circle.
        if (i >= 0 && i < FPointerImages.size()) {
            painter.drawImage(at, FPointerImages[i]);
        } else {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::red, 2));
            painter.setBrush(QColor(255, 0, 0, 96));
            painter.drawEllipse(QRect(at, QSize(24, 24)));
        }
    }
}

void TActivePaintBox::DrawGrid(QPainter& p) const {
    if (FGridValue <= 0) return;
    p.save();
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSize(7);
    p.setFont(font);
    // Lines are drawn every FGridValue board units up to the original size, and labels skip the
    // first and last line. Example: 800 wide with grid 100 gives 9 vertical lines labelled 100 to
    // 700.
    const int columns = OriginalWidth / FGridValue, rows = OriginalHeight / FGridValue;
    const int stepX = Round(FGridValue * ScaleX), stepY = Round(FGridValue * ScaleY);
    const int right = Round(OriginalWidth * ScaleX), bottom = Round(OriginalHeight * ScaleY);
    for (int i = 0; i <= columns; ++i) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawLine(stepX * i, 0, stepX * i, bottom);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        if (i > 0 && i < columns) p.drawText(QPoint(stepX * i + 1, p.fontMetrics().ascent()), QString::number(i * FGridValue));
    }
    for (int i = 0; i <= rows; ++i) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawLine(0, stepY * i, right, stepY * i);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        if (i > 0 && i < rows) p.drawText(QPoint(1, stepY * i + 1 + p.fontMetrics().ascent()), QString::number(i * FGridValue));
    }
    p.restore();
}

void TActivePaintBox::DrawGuideLines(QPainter& p, const QRect& bounds) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 0x80), 1, Qt::DotLine));
    for (int x : {bounds.left(), bounds.right()}) p.drawLine(x, 0, x, height());
    for (int y : {bounds.top(), bounds.bottom()}) p.drawLine(0, y, width(), y);
    p.restore();
}

QImage TActivePaintBox::SaveToBmp() const {
    // Renders at the original board size clamped to 1..kMaxBoardSide per side. The image is filled
    // with the board colour, then the background and every object are painted regardless of mode.
    QImage image(std::clamp(OriginalWidth, 1, kMaxBoardSide), std::clamp(OriginalHeight, 1, kMaxBoardSide),
                 QImage::Format_RGB32);
    image.fill(FBackColor);
    QPainter painter(&image);
    PaintBackground(painter);
    // Saved pictures show the markup even while it is hidden on screen.
    for (const auto& object : FList) object->PaintXY(0, 0, painter, ScaleX, ScaleY);
    return image;
}

bool TActivePaintBox::SaveToFile(const QString& file, int32_t imageType) const {
    const char* format = imageType == sitBitmap ? "BMP" : imageType == sitJpeg ? "JPEG" : imageType == sitPng ? "PNG" : nullptr;
    // Any other image type returns false without writing.
    if (format == nullptr) return false;
    QImageWriter writer(file, format);
    writer.setQuality(100); // JPEG at its best; PNG without compression
    return writer.write(SaveToBmp());
}

void TActivePaintBox::SetBackgroundImage(const QImage& picture) {
    QImageWriter writer(BackgroundFile(), "BMP");
    // The picture is stored as a BMP in the temporary file. A failed write leaves HasBgImage
    // unchanged. Memory is reloaded from the file only while the board is active.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("Unable to store the slide on your local disk. Error message is: \r\n") +
                        writer.errorString());
        return;
    }
    HasBgImage = true;
    if (FBoardActive) LoadBackgroundImage(true);
}

void TActivePaintBox::LoadBackgroundImage(bool redraw) {
    QImage picture = ExtractBGImage();
    if (picture.isNull()) {
        if (ShowMessage) ShowMessage(QStringLiteral("Unable to load the slide:\r\n") + BackgroundFile());
        return;
    }
    FBackGroundImage = std::move(picture);
    if (redraw) RedrawBoard();
}

QImage TActivePaintBox::ExtractBGImage() const {
    if (!QFile::exists(BackgroundFile())) return {};
    QImageReader reader(BackgroundFile(), "BMP");
    // The allocation limit makes the reader refuse an oversized image and return a null one, which
    // LoadBackgroundImage reports.
    reader.setAllocationLimit(graphics::kImageAllocationLimitMB);
    return reader.read();
}

void TActivePaintBox::SetImageType(int32_t value) {
    // Nothing happens if the type is the same or there is no background file. Otherwise the old
    // type's quarter turns are undone and the new type's are applied. The original size follows
    // the turned picture: 800×600 turned a quarter becomes 600×800.
    if (value == FImageType || !QFile::exists(BackgroundFile())) return;
    const QImage stored = ExtractBGImage();
    if (stored.isNull()) return;
    const QImage unrotated = RotateQuarterTurns(stored, -QuarterTurnsOf(FImageType) * 90);
    FImageType = value;
    const QImage rotated = RotateQuarterTurns(unrotated, QuarterTurnsOf(value) * 90);
    SetBackgroundImage(rotated);
    OriginalWidth = rotated.width();
    OriginalHeight = rotated.height();
    UpdateScaleFactors();
}

void TActivePaintBox::ShowPointer(int x, int y, int32_t pointerIndex, int showOption) {
    const QRect old(BoardPointer.LastPointerCoordinates, QSize(24, 24));
    // Option 1 shows the pointer at (x, y); any other option hides a shown pointer. Only the 24×24
    // areas of the old and new position, widened by 2 pixels, are repainted.
    if (showOption == 1) {
        BoardPointer = {1, QPoint(x, y), pointerIndex};
        update(old.united(QRect(x, y, 24, 24)).adjusted(-2, -2, 2, 2));
    } else if (BoardPointer.PointerStatus == 1) {
        BoardPointer = {0, QPoint(0, 0), -1};
        update(old.adjusted(-2, -2, 2, 2));
    }
}

int TActivePaintBox::GetTextHeight(const QFont& font, const QString& text, double scale) const {
    return MeasureText(font, text, scale).height();
}

int TActivePaintBox::GetTextWidth(const QFont& font, const QString& text, double scale) const {
    return MeasureText(font, text, scale).width();
}

void TActivePaintBox::OpenLink(const TPaintObject* object) {
    // Only a text object whose text IsLinkText accepts is opened, and only when AllowedLinkUrl
    // yields a valid URL.
    if (object == nullptr || object->Typ() != ptText || !IsLinkText(object->Text())) return;
    const QUrl url = AllowedLinkUrl(object->Text());
    if (url.isValid() && linkOpener_ != nullptr) linkOpener_->Open(url);
}

} // namespace kovira::whiteboard
