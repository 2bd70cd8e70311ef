// Tool choice, pen size and colour, and the tool settings kept across boards.
#include "TfrmXBoard.h"

#include "ColorGrid.h"
#include "graphics/FontBlock.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>

namespace kovira::whiteboard {

namespace {

// Button tags outside the paint-type range: one puts the board into browsing, the other into
// multiple erasing.
constexpr int kBrowseTag = 100;
constexpr int kEraserTag = 101;

// Accepts the TPaintTyp values a tool button may draw with: ptLine to ptText, ptFreeHand,
// ptHighLite, ptFillRect, ptFillCirc, and ptCoordinateSystem to ptCone. Any other tag leaves the
// board untouched.
bool IsDrawingTag(int tag) {
    return (tag >= 0 && tag <= 3) || tag == 7 || tag == 8 || tag == 10 || tag == 11 || (tag >= 13 && tag <= 21);
}

} // namespace

void TfrmXBoard::wbt1Click(TKoviraImageButton* sender) {
    TActivePaintBox* board = Active();
    if (board == nullptr || sender == nullptr) return;
    // Only the first nine buttons are tool buttons. The size slider is hidden here and shown again
    // only for a drawing tag.
    for (size_t i = 0; i < 9; ++i) toolButtons_[i]->SetSelected(false);
    wbSizeTool_->hide();
    ApplyToolToBoard(*board, sender->property("tag").toInt());
    sender->SetSelected(true);
}

void TfrmXBoard::ApplyToolToBoard(TActivePaintBox& board, int tag) {
    if (tag == kBrowseTag) return board.SetMode(tmBrowse);
    if (tag == kEraserTag) return board.SetMode(tmMultipleEraser);
    if (!IsDrawingTag(tag)) return;
    // Highlighter width is four times the pen width: slider 3 gives pen 3 and highlighter 12.
    board.FDefaultPenWidth = wbSizeTool_->value();
    board.FDefaultHighliteSize = wbSizeTool_->value() * 4;
    ApplyColourToBoard(board);
    QFont font = board.DefaultFont();
    font.setFamily("Arial");
    board.SetDefaultFont(font, penColour_);
    wbSizeTool_->show();
    board.SetToolType(static_cast<TPaintTyp>(tag));
    if (tag == ptText) {
        // Blocked so that SizeChanged does not fire and rewrite the font; the slider shows the
        // point size divided by 5, so 20 pt reads as 4.
        const QSignalBlocker quiet(wbSizeTool_);
        wbSizeTool_->setValue(board.DefaultFont().pointSize() / 5);
    }
    if (board.Mode() != tmPaint) {
        board.SetPaintingOff(true);
        board.SetMode(tmPaint);
        board.SetPaintingOff(false);
    }
}

void TfrmXBoard::ApplyColourToBoard(TActivePaintBox& board) const {
    // Background, pen and highlighter all share the one chosen colour, and so does the default
    // font.
    board.FDefaultBackColor = penColour_;
    board.FDefaultPenColor = penColour_;
    board.FDefaultHighliteColor = penColour_;
    board.SetDefaultFont(board.DefaultFont(), penColour_);
}

void TfrmXBoard::SizeChanged(int position) {
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    board->FDefaultPenWidth = position;
    board->FDefaultHighliteSize = position * 4;
    ApplyColourToBoard(*board);
    if (board->ToolType() == ptText) {
        QFont font = board->DefaultFont();
        // Inverse of the division in ApplyToolToBoard: slider 4 gives a 20 pt font.
        font.setPointSize(position * 5);
        board->SetDefaultFont(font, board->DefaultFontColor());
    }
    SavePenSettings(*board);
    UpdateSelectedText(*board);
}

void TfrmXBoard::ChooseColor(const QColor& colour) {
    colorPicker_->hide();
    penColour_ = colour;
    // Any alpha from the picker is dropped. The colour is kept even without an active board, for
    // the next ApplyColourToBoard.
    penColour_.setAlpha(255);
    currentColor_->update();
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    ApplyColourToBoard(*board);
    SavePenSettings(*board);
    UpdateSelectedText(*board);
}

void TfrmXBoard::SavePenSettings(const TActivePaintBox& board) {
    dm_.Settings.pblStoredPenWidth = board.FDefaultPenWidth;
    dm_.Settings.pblStoredPenColor = graphics::ColorToWire(board.FDefaultPenColor);
    // The width and wire colour always go into the session settings; they reach persistent storage
    // only when OpenSettings is set and returns a store.
    if (std::unique_ptr<QSettings> store = OpenSettings ? OpenSettings() : nullptr)
        StoreWbSettings(*store, dm_.Settings.pblStoredPenWidth, dm_.Settings.pblStoredPenColor);
}

// A text chosen with the Select tool takes the new colour and size, and the others see it.
void TfrmXBoard::UpdateSelectedText(TActivePaintBox& board) {
    TPaintObject* selected = board.SelectedObj();
    if (board.Mode() != tmBrowse || selected == nullptr || selected->Typ() != ptText || !HasRights()) return;
    // Keeps the object's font family and text, and takes the current colour and the board's
    // default point size.
    selected->UpdateTextObject(selected->Font().family(), penColour_, board.DefaultFont().pointSize(), true,
                               selected->Text());
}

void TfrmXBoard::ChooseShape(int tag) {
    // Button 5 takes the chosen shape's tag and is then clicked in code, so that shape becomes the
    // drawing tool.
    toolButtons_[5]->setProperty("tag", tag);
    for (QAction* item : pmShapes_->actions()) item->setChecked(item->data().toInt() == tag && !item->isSeparator());
    wbt1Click(toolButtons_[5]);
}

void TfrmXBoard::ChoosePointer(int index) {
    // For button 7 the tag holds a pointer index, not a paint type. Every board gets the index,
    // and only the active one enters pointer mode.
    toolButtons_[7]->setProperty("tag", index);
    KoviraBoards().SetPointerIndexAll(index);
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    board->SetPointerIndex(index);
    board->SetMode(tmPointer);
}

TKoviraImageButton* TfrmXBoard::getSelectedWbButton() const {
    // Scans buttons 8 down to 1. When none of them is selected, button 0 is returned whether or
    // not it is selected.
    for (size_t i = 9; i-- > 1;)
        if (toolButtons_[i]->Selected()) return toolButtons_[i];
    return toolButtons_[0];
}

void TfrmXBoard::StoreDefaults() {
    const TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // Copies the active board's tool state into fields that RestoreDefaults later writes onto
    // whichever board is active at that time, so this must run first.
    currentMode_ = board->Mode();
    currentTool_ = board->ToolType();
    currentToolColor_ = board->FDefaultPenColor;
    currentPenSize_ = board->FDefaultPenWidth;
    currentTextSize_ = board->DefaultFont().pointSize();
    currentPointerIndex_ = board->PointerIndex();
    currentHLSize_ = board->FDefaultHighliteSize;
}

void TfrmXBoard::RestoreDefaults() {
    TActivePaintBox* board = Active();
    if (board == nullptr) return;
    // A user without rights browses whatever the last board had.
    board->SetMode(HasRights() ? currentMode_ : tmBrowse);
    board->SetToolType(currentTool_);
    board->SetPointerIndex(currentPointerIndex_);
    // Same colour spread as ApplyColourToBoard, but taken from the stored colour instead of
    // penColour_.
    board->FDefaultPenColor = board->FDefaultHighliteColor = board->FDefaultBackColor = currentToolColor_;
    board->FDefaultPenWidth = currentPenSize_;
    QFont font = board->DefaultFont();
    font.setPointSize(currentTextSize_);
    board->SetDefaultFont(font, currentToolColor_);
    board->FDefaultHighliteSize = currentHLSize_;
}

} // namespace kovira::whiteboard
