// The surface's input: mouse gestures per mode, keys, the in-place text box
// and pasting.

#include "ActivePaintBox.h"

#include "BoardGeometry.h"
#include "LinkOpener.h"
#include "ToolCursors.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace kovira::whiteboard {

namespace {
// Freehand and highlighter gather a point list while dragging; every other tool is built from its
// two corner points.
bool IsStrokeTool(TPaintTyp typ) { return typ == ptFreeHand || typ == ptHighLite; }
} // namespace

// Screen to board coordinates: each axis is divided by its scale and rounded, e.g. x 150 at ScaleX
// 1.5 gives 100; stored bounds go through this conversion.
QPoint TActivePaintBox::BoardPoint(QPoint screen) const {
    return {Round(screen.x() / ScaleX), Round(screen.y() / ScaleY)};
}

// Leaving paint for browse while the text box is open commits the typed text first. Browse drops
// the selection, and entering or leaving pointer mode calls ShowPointer with index -1.
// OnModeChanged gets the new and old modes after the redraw.
void TActivePaintBox::SetMode(TMode mode) {
    const TMode old = FMode;
    if (old == tmPaint && mode == tmBrowse && FSelectedObj != nullptr && FSelectedObj->Typ() == ptText &&
        FTextTyper->isVisible())
        TyperEnter(false);
    FMode = mode;
    if (mode == tmBrowse) {
        FSelectedObj = nullptr;
        unsetCursor();
    }
    UpdateToolCursor();
    if (old == tmPointer || mode == tmPointer) ShowPointer(0, 0, -1, 0);
    RedrawBoard();
    if (OnModeChanged) OnModeChanged(this, mode, old);
}

void TActivePaintBox::SetToolType(TPaintTyp typ) {
    FNewTyp = typ;
    UpdateToolCursor();
}

// Only eraser and paint modes set a tool cursor here; in browse, SetMode and UpdateHandleCursor
// manage the cursor.
void TActivePaintBox::UpdateToolCursor() {
    if (FMode == tmMultipleEraser) return setCursor(ToolCursor(kEraserCursor));
    if (FMode != tmPaint) return;
    setCursor(ToolCursor(PaintToolCursorNumber(FNewTyp)));
}

// Looks up the object under the board point and sets the cursor to match: nothing gives the
// default cursor and mmNone, the body gives a move cursor and mmPosit, and a handle gives a resize
// arrow and mmSize. handle receives the handle index, or -1.
TMouseMode TActivePaintBox::UpdateHandleCursor(QPoint screen, int& handle) {
    handle = -1;
    const QPoint b = BoardPoint(screen);
    TPaintObject* object = ObjectAt(b.x(), b.y(), false);
    if (object == nullptr) {
        unsetCursor();
        return mmNone;
    }
    handle = object->HandleAt(b.x(), b.y());
    // Indexed by handle as ResizeByHandle numbers them: 0 top-left, 1 top, 2 top-right, 3 right, 4
    // bottom-right, 5 bottom, 6 bottom-left, 7 left.
    static constexpr Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                          Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                          Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (handle < 0) {
        setCursor(Qt::SizeAllCursor);
        return mmPosit;
    }
    setCursor(kHandleCursors[handle]);
    return mmSize;
}

// The local pointer is drawn 12 pixels up and left of the mouse in screen coordinates, while
// OnPointer receives board coordinates.
void TActivePaintBox::PointerAt(QPoint screen) {
    ShowPointer(screen.x() - 12, screen.y() - 12, FPointerIndex, 1);
    const QPoint b = BoardPoint(screen);
    if (OnPointer) OnPointer(this, FPointerIndex, b.x(), b.y(), true);
}

// Touch, when the setting says so, does not draw or erase: the hand resting
// on the screen while a pen draws would.
bool TActivePaintBox::IgnoredTouch(const QMouseEvent* event) const {
    // A null device counts as not touch, so such events are always handled.
    const bool touch = event->device() != nullptr && event->device()->type() == QInputDevice::DeviceType::TouchScreen;
    return DisableTouchInput && touch && (FMode == tmPaint || FMode == tmMultipleEraser);
}

// Relabels the first menu entry with the selected object's IDs; callers must have a non-null
// FSelectedObj.
void TActivePaintBox::PopupItemMenu(QPoint at) {
    const QList<QAction*> actions = ItemPopupMenu->actions();
    if (!actions.isEmpty())
        actions.front()->setText(QStringLiteral("ObjectId: ") + QString::number(FSelectedObj->ObjectID()) +
                                 QStringLiteral(", UID: ") + QString::number(FSelectedObj->UserID()));
    FStisknutyBtn = false; // the menu takes the release
    ItemPopupMenu->popup(mapToGlobal(at));
}

void TActivePaintBox::mousePressEvent(QMouseEvent* event) {
    if (IgnoredTouch(event)) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const QPoint b = BoardPoint(pos);
    FLastPos = FMovePt = pos;
    // A link is armed only by this press and opened only on its release.
    FEnableURL = false;
    // Read-only boards only remember a text under the press that looks like a link, for the
    // release to open; no other input applies.
    if (FreadOnly) {
        FReadOnlySelection = ObjectAt(b.x(), b.y(), true);
        FEnableURL = FReadOnlySelection != nullptr && FReadOnlySelection->Typ() == ptText &&
                     IsLinkText(FReadOnlySelection->Text());
        return;
    }
    // A release that went to a popup menu or to a window opened meanwhile never
    // reached the board: a press with no other button held starts afresh.
    if (FStisknutyBtn && (event->buttons() & ~event->button()) == Qt::NoButton) FStisknutyBtn = false;
    if (FStisknutyBtn) return;
    // FStisknutyBtn marks a press this board owns; paint and eraser moves and the release act only
    // while it is set.
    FStisknutyBtn = true;
    FReadOnlySelection = nullptr;
    const bool left = event->button() == Qt::LeftButton;
    switch (FMode) {
    case tmPointer: PointerAt(pos); break;
    case tmMultipleEraser:
        if (!left) break;
        FSelectedObj = ObjectCentreAt(b.x(), b.y());
        DeleteSelected(true);
        break;
    case tmPaint:
        // A stroke starts with the press point twice, so a click without movement still gives a
        // two-point polyline.
        if (left && IsStrokeTool(FNewTyp)) FTempHandPoints = {pos, pos};
        // Kept for the live preview until the first move updates it.
        FPreviewShift = event->modifiers();
        break;
    case tmBrowse:
        // With markup hidden, browse clicks neither select nor move anything.
        if (!FMarkupVisible) break;
        SetSelectedObj(ObjectAt(b.x(), b.y(), false));
        if (event->button() == Qt::RightButton && ItemPopupMenu != nullptr && FSelectedObj != nullptr) {
            PopupItemMenu(pos);
            break;
        }
        // FChSize keeps the handle index for the resize drag that may follow.
        FMouseMode = UpdateHandleCursor(pos, FChSize);
        // A press on an object arms link opening; any move clears it, so only a click without
        // dragging opens a link.
        if (FSelectedObj != nullptr) FEnableURL = true;
        else if (left) RedrawBoard();
        break;
    }
}

void TActivePaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (IgnoredTouch(event)) return;
    // A move on a read-only board cancels the pending link, so a drag does not open one.
    if (FreadOnly) {
        FEnableURL = false;
        return;
    }
    FReadOnlySelection = nullptr;
    const QPoint pos = event->position().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    switch (FMode) {
    case tmPaint:
        // Only a left drag that started on this board counts; FLastPos is left at the press point
        // as the shape's start corner.
        if (!leftHeld || !FStisknutyBtn) break;
        FMovePt = pos;
        FPreviewShift = event->modifiers();
        // Stroke points stay in screen coordinates until FinishNewObject converts them.
        if (IsStrokeTool(FNewTyp)) FTempHandPoints.push_back(pos);
        update();
        break;
    case tmPointer:
        if (leftHeld) PointerAt(pos);
        break;
    case tmMultipleEraser:
        if (leftHeld && FStisknutyBtn) {
            const QPoint b = BoardPoint(pos);
            FSelectedObj = ObjectCentreAt(b.x(), b.y());
            DeleteSelected(true);
        }
        break;
    case tmBrowse: {
        FEnableURL = false;
        if (!FMarkupVisible) break;
        int handle = -1;
        // Without a drag, only the hover cursor is updated; during a drag the mode chosen at the
        // press stays fixed.
        if (!leftHeld || !FStisknutyBtn) UpdateHandleCursor(pos, handle);
        if (!leftHeld || FMouseMode == mmNone || FSelectedObj == nullptr) break;
        const QPoint b = BoardPoint(pos);
        if (FMouseMode == mmSize) {
            ResizeByHandle(*FSelectedObj, FChSize, event->modifiers(), b.x(), b.y());
            FSelectedObj->NormalizeBounds();
        } else {
            // Moves by the board-space difference from the previous event, e.g. last x 100 and now
            // 130 at ScaleX 2 give 65 - 50 = 15.
            const QPoint last = BoardPoint(FLastPos);
            MoveObjectBy(*FSelectedObj, event->modifiers(), b.x() - last.x(), b.y() - last.y());
        }
        // In browse, FLastPos follows each event, so each step moves by its own delta.
        FLastPos = pos;
        update();
        break;
    }
    }
}

void TActivePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (IgnoredTouch(event)) return;
    const bool left = event->button() == Qt::LeftButton;
    if (FreadOnly) {
        // Opens the text chosen at the press unless a move cleared FEnableURL.
        if (FEnableURL) OpenLink(FReadOnlySelection);
        FStisknutyBtn = false;
        return;
    }
    FReadOnlySelection = nullptr;
    // The drag mode and press flag are read and reset before the switch, so every path leaves the
    // board ready for the next press.
    const TMouseMode mm = FMouseMode;
    FMouseMode = mmNone;
    const bool pressed = FStisknutyBtn;
    FStisknutyBtn = false;
    switch (FMode) {
    case tmPaint:
        if (left && pressed) {
            // FinishNewObject may open a modal file dialog during which the board can be
            // destroyed; after that no member may be touched.
            const QPointer<TActivePaintBox> alive(this); // see FinishNewObject
            FinishNewObject(event->position().toPoint(), event->modifiers());
            if (!alive) return;
        }
        break;
    case tmPointer:
        if (left) PointerAt(event->position().toPoint());
        break;
    case tmBrowse:
        // Any press that landed on an object reports it, even a click without movement, and may
        // then open it as a link.
        if (!left || (mm != mmPosit && mm != mmSize) || FSelectedObj == nullptr) break;
        RedrawBoard();
        if (OnPaintObject) OnPaintObject(FIndex, FSelectedObj, tmBrowse, mm);
        if (FEnableURL) OpenLink(FSelectedObj);
        FEnableURL = false;
        break;
    default: break;
    }
    if (cacheStale_) update();
}

// The new object takes the current defaults and a fresh ID; created owns it until it is added to
// FList, so any early return discards it.
void TActivePaintBox::FinishNewObject(QPoint end, Qt::KeyboardModifiers shift) {
    auto created = std::make_unique<TPaintObject>(this, UserID, NewObjID());
    TPaintObject* object = created.get();
    object->SetPenColor(FDefaultPenColor);
    object->SetBackColor(FDefaultBackColor);
    object->SetPenWidth(FDefaultPenWidth);
    object->SetTyp(FNewTyp);
    object->SetFont(FDefaultFont, FDefaultFontColor);
    // The start corner is the press point in board coordinates.
    const int x = Round(FLastPos.x() / ScaleX), y = Round(FLastPos.y() / ScaleY);
    if (IsStrokeTool(FNewTyp)) {
        std::vector<QPoint> points;
        points.reserve(FTempHandPoints.size());
        for (const QPoint& p : FTempHandPoints) points.emplace_back(Round(p.x() / ScaleX), Round(p.y() / ScaleY));
        FTempHandPoints.clear();
        // A stroke with no gathered points makes nothing.
        if (points.empty()) return;
        object->SetHandPoints(std::move(points));
    } else {
        int ex = end.x(), ey = end.y();
        // For lines, Ctrl keeps the end x at the start x (vertical) and Shift keeps the end y
        // (horizontal). For other shapes, Shift makes the width equal to the height, e.g. press
        // (10,10) and release (50,30) give end x 30, a 20 by 20 square.
        if (FNewTyp == ptLine) {
            if (shift & Qt::ControlModifier) ex = FLastPos.x();
            if (shift & Qt::ShiftModifier) ey = FLastPos.y();
        } else if (shift & Qt::ShiftModifier) {
            ex = FLastPos.x() + (end.y() - FLastPos.y());
        }
        object->SetBounds(x, y, Round(ex / ScaleX), Round(ey / ScaleY));
    }
    // The highlighter overrides the pen width and colour set above with its own.
    if (FNewTyp == ptHighLite) {
        object->SetPenWidth(FDefaultHighliteSize);
        object->SetPenColor(FDefaultHighliteColor);
    }
    object->NormalizeBounds();
    // A zero width becomes 1; images are then set back to 0 below.
    if (object->PenWidth() == 0) object->SetPenWidth(1);
    if (FNewTyp == ptImg) {
        object->SetPenWidth(0);
        // The file dialog is modal: the room may remove this board meanwhile.
        const QPointer<TActivePaintBox> alive(this);
        const QString file = ChoosePictureFile ? ChoosePictureFile() : QString();
        if (!alive) return;
        // No file or a failed load drops the object and returns to browse; Ctrl is passed on to
        // LoadImgFile.
        if (file.isEmpty() || !object->LoadImgFile(file, shift & Qt::ControlModifier)) return SetMode(tmBrowse);
    }
    FList.push_back(std::move(created));
    FSelectedObj = nullptr;
    // Text is not painted yet: the object stays selected with empty text while the in-place box is
    // open, and the commit or cancel paths finish it.
    if (FNewTyp == ptText) {
        object->SetMultiLine(false);
        FSelectedObj = object;
        object->SetText(QString());
        const int h = GetTextHeight(FDefaultFont, QStringLiteral("Text"), 1.0);
        // The box sits where the click was, its text baseline near the pointer.
        const int tx = object->X();
        // Lifts the box by (h - 8) screen pixels converted to board units, e.g. h 20 at ScaleY 2
        // moves it up 6.
        const int ty = Round(object->Y() + (8.0 - h) / ScaleY);
        object->SetBounds(tx, ty, tx + GetTextWidth(FDefaultFont, QStringLiteral("Text"), 1.0), Round(h / ScaleY + ty));
        ShowTextTyper(Round(tx * ScaleX), Round(ty * ScaleY), QString());
        return;
    }
    PaintOntoCache(*object);
    update();
    if (OnPaintObject) OnPaintObject(FIndex, object, tmPaint, mmNone);
    // BackMode returns to browse after each drawn object; text has returned earlier and stays in
    // paint mode.
    if (BackMode) SetMode(tmBrowse);
}

// Draws the shape being dragged in screen coordinates with the same Shift and Ctrl rules as
// FinishNewObject; the highlighter is drawn at half alpha.
void TActivePaintBox::DrawToolPreview(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool highlighter = FNewTyp == ptHighLite;
    QColor color = highlighter ? FDefaultHighliteColor : FDefaultPenColor;
    color.setAlpha(highlighter ? 128 : 255);
    const int width = Round((highlighter ? FDefaultHighliteSize : FDefaultPenWidth) * ScaleX);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (IsStrokeTool(FNewTyp)) {
        p.drawPolyline(FTempHandPoints.data(), int(FTempHandPoints.size()));
        return p.restore();
    }
    QPoint a = FLastPos, b = FMovePt;
    if (FNewTyp == ptLine) {
        if (FPreviewShift & Qt::ShiftModifier) b.setY(a.y());
        if (FPreviewShift & Qt::ControlModifier) b.setX(a.x());
        p.drawLine(a, b);
        return p.restore();
    }
    if (FPreviewShift & Qt::ShiftModifier) b.setX(a.x() + (b.y() - a.y()));
    // The preview is the object it will become, drawn at the current scale.
    TPaintObject preview(nullptr, UserID, 0);
    preview.SetTyp(FNewTyp == ptText ? ptRect : FNewTyp);
    preview.SetPenColor(FDefaultPenColor);
    preview.SetBackColor(FDefaultBackColor);
    preview.SetPenWidth(std::max(1, FDefaultPenWidth));
    preview.SetBounds(Round(std::min(a.x(), b.x()) / ScaleX), Round(std::min(a.y(), b.y()) / ScaleY),
                      Round(std::max(a.x(), b.x()) / ScaleX), Round(std::max(a.y(), b.y()) / ScaleY));
    preview.PaintXY(0, 0, p, ScaleX, ScaleY);
    p.restore();
}

// Moves the edges that the handle names to the board point. On a line, handles 0 and 4 are its
// endpoints: Shift keeps it horizontal and Ctrl keeps it vertical. On other shapes, Shift fits the
// width to the height, e.g. handle 4 with y 0, y2 40 and x 10 gives x2 50. Other handle values
// change nothing, and all four coordinates are clamped.
void TActivePaintBox::ResizeByHandle(TPaintObject& o, int handle, Qt::KeyboardModifiers shift, int bx, int by) {
    const bool isLine = o.Typ() == ptLine, sh = shift & Qt::ShiftModifier, ctrl = shift & Qt::ControlModifier;
    int x = o.X(), y = o.Y(), x2 = o.X2(), y2 = o.Y2();
    switch (handle) {
    case 0:
        x = bx; y = by;
        if (sh && isLine) y = y2;
        else if (sh) x = x2 - (y2 - y);
        if (ctrl && isLine) x = x2;
        break;
    case 1: y = by; break;
    case 2: x2 = bx; y = by; if (sh) x2 = x + (y2 - y); break;
    case 3: x2 = bx; break;
    case 4:
        x2 = bx; y2 = by;
        if (sh && isLine) y2 = y;
        else if (sh) x2 = x + (y2 - y);
        if (ctrl && isLine) x2 = x;
        break;
    case 5: y2 = by; break;
    case 6: x = bx; y2 = by; if (sh) x = x2 - (y2 - y); break;
    case 7: x = bx; break;
    default: return;
    }
    o.SetBounds(ClampCoordinate(x), ClampCoordinate(y), ClampCoordinate(x2), ClampCoordinate(y2));
}

// Shift locks movement to horizontal and Ctrl to vertical, but strokes always move freely.
void TActivePaintBox::MoveObjectBy(TPaintObject& o, Qt::KeyboardModifiers shift, int dx, int dy) {
    if (!IsStrokeTool(o.Typ())) {
        if (shift & Qt::ShiftModifier) dy = 0;
        else if (shift & Qt::ControlModifier) dx = 0;
    }
    o.MoveBy(dx, dy);
}

// ---- Keys ----

void TActivePaintBox::MoveSelectionByKey(int key, bool ctrl) {
    // Moves 10 screen pixels, or 1 with Ctrl, converted with ScaleY on both axes: at ScaleY 2 a
    // plain arrow moves 5 board units. Passing no modifiers keeps MoveObjectBy from locking an
    // axis.
    const int step = Round((ctrl ? 1 : 10) / ScaleY);
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    MoveObjectBy(*FSelectedObj, {}, dx, dy);
    if (OnPaintObject) OnPaintObject(FIndex, FSelectedObj, tmBrowse, mmPosit);
    RedrawBoard();
}

// Escape in paint mode cancels the tool. Other keys act only in browse on a writable board, and
// unused keys go to QWidget.
void TActivePaintBox::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (FMode == tmPaint && event->key() == Qt::Key_Escape) return SetMode(tmBrowse);
    if (FMode != tmBrowse || FreadOnly) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Delete:
        if (FSelectedObj) DeleteSelected(true);
        break;
    case Qt::Key_Escape:
        FSelectedObj = nullptr;
        RedrawBoard();
        break;
    case Qt::Key_V:
        // Ctrl+V pastes at the board's top-left corner.
        if (ctrl) Paste(QPoint(0, 0));
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FSelectedObj) MoveSelectionByKey(event->key(), ctrl);
        break;
    default: QWidget::keyPressEvent(event);
    }
}

// Clipboard text becomes a selected multi-line text object, 60% of the surface wide and a third
// high, at the given screen point. Nothing happens in paint mode or when the clipboard has no
// text.
void TActivePaintBox::Paste(QPoint screen) {
    if (FMode == tmPaint) return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    auto created = std::make_unique<TPaintObject>(this, UserID, NewObjID());
    TPaintObject* object = created.get();
    object->SetBackColor(FBackColor);
    object->SetPenWidth(FDefaultPenWidth);
    object->SetPenColor(FDefaultPenColor);
    object->SetTyp(ptText);
    object->SetMultiLine(true);
    object->SetFont(FDefaultFont, FDefaultFontColor);
    const int x = Round(screen.x() / ScaleX), y = Round(screen.y() / ScaleY);
    object->SetBounds(x, y, x + Round(width() * 0.6 / ScaleX), y + Round(height() / 3.0 / ScaleX));
    object->SetText(text);
    FList.push_back(std::move(created));
    SetSelectedObj(object);
    RedrawBoard();
    if (OnPaintObject) OnPaintObject(FIndex, object, tmPaint, mmNone);
}

// ---- The text box ----

void TActivePaintBox::ShowTextTyper(int x, int y, const QString& text) {
    // Placed in screen coordinates with the font scaled to the view and the board's background,
    // then focused so keys go to it.
    FTextTyper->setText(text);
    FTextTyper->setFont(ScaledFont(FDefaultFont, ScaleX));
    AutoSizeTextTyper();
    FTextTyper->move(x, y);
    QPalette palette = FTextTyper->palette();
    palette.setColor(QPalette::Base, FBackColor);
    FTextTyper->setPalette(palette);
    FTextTyper->show();
    FTextTyper->setFocus(Qt::OtherFocusReason);
}

void TActivePaintBox::HideTextTyper() {
    // Hidden without running the focus-loss handling.
    FTextTyper->blockSignals(true);
    // Taking the filter off while hiding keeps a FocusOut caused by hiding from reaching
    // eventFilter, which would commit or delete the object again.
    FTextTyper->removeEventFilter(this);
    FTextTyper->hide();
    FTextTyper->installEventFilter(this);
    FTextTyper->blockSignals(false);
}

void TActivePaintBox::AutoSizeTextTyper() {
    const QFont font = FTextTyper->font();
    // Uses the point size when no pixel size is set.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
    const QString text = FTextTyper->text();
    // Sizes the editor to the text plus one font size of spare width. Empty text gives a small
    // box, e.g. size 16 gives 21 by 23.
    if (text.isEmpty()) return FTextTyper->resize(size + 5, size + 7);
    const QSize measured = QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                                           Qt::TextSingleLine | Qt::TextExpandTabs, text).size();
    FTextTyper->resize(size + measured.width() + 5, measured.height() + 2);
}

// Empty text is stored on the object but neither painted nor reported.
void TActivePaintBox::CommitTypedText(TPaintObject* object) {
    if (object == nullptr || object->Typ() != ptText) return;
    object->SetText(FTextTyper->text());
    if (object->Text().isEmpty()) return;
    PaintOntoCache(*object);
    update();
    if (OnPaintObject) OnPaintObject(FIndex, object, tmPaint, mmNone);
}

// Non-blank text is committed and blank text deletes the object. With clickBelow, a left press and
// release are posted two lines below the editor; they run after this handler returns, and in paint
// mode with the text tool they start the next text object there.
void TActivePaintBox::TyperEnter(bool clickBelow) {
    HideTextTyper();
    if (!FTextTyper->text().trimmed().isEmpty()) CommitTypedText(FSelectedObj);
    else DeleteSelected(false);
    update();
    if (!clickBelow) return;
    const QPoint at(FTextTyper->x(), FTextTyper->y() + 2 * QFontMetrics(FTextTyper->font()).height());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(this, new QMouseEvent(type, QPointF(at), mapToGlobal(QPointF(at)), Qt::LeftButton,
                                                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                          Qt::NoModifier));
}

// Cancelling drops the object being typed.
void TActivePaintBox::TyperEscape() {
    HideTextTyper();
    DeleteSelected(false);
    update();
}

// Acts only on the editor. Plain Enter or Return commits and clicks below, Ctrl+Enter passes
// through, and Escape cancels. Losing focus while visible commits without the click below, and
// this check does not trim, so text of only spaces is kept there but deleted by Enter.
bool TActivePaintBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTextTyper) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ControlModifier)) {
            TyperEnter(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            TyperEscape();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && FTextTyper->isVisible()) {
        HideTextTyper();
        if (!FTextTyper->text().isEmpty()) CommitTypedText(FSelectedObj);
        else DeleteSelected(false);
        update();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kovira::whiteboard
