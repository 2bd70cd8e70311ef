/*
 * Keeps a room's boards as owned surfaces, one of which may be active, and builds file names from
 * board titles. AddBoard creates a surface for an unknown index, or updates the size and image
 * type of a known one, then applies the loaded state and picture in both cases. The read-only,
 * scale and pointer settings are stored here so that boards created later take them too. Every
 * member that reads or changes the list takes a recursive mutex, so a locked method can call
 * another locked method, as RemoveBoardByIndex does through GetBoardIndex and RemoveBoard.
 */
#include "BoardCollection.h"

#include "wire/BoardWire.h"

#include <QDir>

#include <algorithm>

namespace kovira::whiteboard {

namespace {
// File names hold at most 255 bytes; what the title leaves is room for the
// position in front and the extension behind.
constexpr qsizetype kMaxTitleCharacters = 100, kMaxTitleBytes = 200;
} // namespace

// Dots, slashes, backslashes and colons each become one "_", so "a.b/c" gives "a_b_c"; characters
// that cannot be printed are dropped.
QString BoardFileTitle(const QString& title) {
    QString clean;
    qsizetype characters = 0, bytes = 0;
    // Whole characters, so a pair of surrogates is kept or dropped together.
    for (const char32_t c : title.toUcs4()) {
        // The count rises before the printable check, so dropped characters also use up the limit
        // of 100.
        if (++characters > kMaxTitleCharacters) break;
        QString character = QString::fromUcs4(&c, 1);
        if (c == U'.' || c == U'/' || c == U'\\' || c == U':') character = QStringLiteral("_");
        else if (!QChar::isPrint(c)) continue;
        bytes += character.toUtf8().size();
        // The byte limit can end the title first: 100 characters of three UTF-8 bytes each stop
        // after 66, since the 67th would bring the total to 201.
        if (bytes > kMaxTitleBytes) break;
        clean += character;
    }
    return clean;
}

TXKoviraWhiteBoards::TXKoviraWhiteBoards(uint32_t roomID, uint32_t userID, QWidget* holder, QString tempFolder,
                                         uint32_t ownUID)
    : FRoomID(roomID), FUserID(userID), FHolder(holder), tempFolder_(std::move(tempFolder)), ownUID_(ownUID) {
    (void)FUserID;
}

TXKoviraWhiteBoards::~TXKoviraWhiteBoards() { RemoveAllBoards(); }

TActivePaintBox* TXKoviraWhiteBoards::AddBoard(const AddBoardArgs& a, bool& newBoardCreated) {
    TActivePaintBox* board = nullptr;
    {
        std::lock_guard lock(_lock);
        // A picture that comes with a loaded board sets the size, in place of the width and height
        // given in the arguments.
        int32_t width = ClampBoardSide(a.width), height = ClampBoardSide(a.height);
        const bool withPicture = !a.backgroundImage.isNull() && a.boardLoaded;
        if (withPicture) {
            width = ClampBoardSide(a.backgroundImage.width());
            height = ClampBoardSide(a.backgroundImage.height());
        }
        newBoardCreated = false;
        board = GetBoardIndex(a.index);
        // A known board keeps its title, colour and other settings; only its image type, size and
        // scale factors change here.
        if (board != nullptr) {
            board->AssignImageType(a.imgType);
            board->OriginalWidth = width;
            board->OriginalHeight = height;
            board->UpdateScaleFactors();
        } else {
            auto created = std::make_unique<TActivePaintBox>(a.index, FHolder, FRoomID, a.creatorID, width, height,
                                                             a.text, tempFolder_, a.hasBGImage, a.imgType);
            board = created.get();
            board->hide();
            board->SetReadonly(FReadOnly);
            // The prefix is the own UID followed by "b", for example "42b".
            board->UnqPrefix = QString::number(ownUID_) + QStringLiteral("b");
            board->EnablePencilWidth = a.enablePencilWidth;
            board->UseSmoothing = a.enableSmoothing;
            board->SetMarkupVisible(a.markupVisible);
            board->SetPaintingOff(true);
            board->SetPresentationID(a.presentationID);
            board->SetSlideNo(a.slideNo);
            board->SetBackColor(a.color);
            board->BackMode = false;
            board->SetScale(FScale);
            board->SetPointerIndex(FPointerIndexAll);
            FBoardList.push_back(std::move(created));
            newBoardCreated = true;
        }
        // This runs for both new and known boards, so a known board can become loaded and get its
        // picture here.
        board->SetBoardLoaded(a.boardLoaded);
        if (withPicture) board->SetBackgroundImage(a.backgroundImage);
    }
    // SetActiveBoard runs after the lock block ends and takes the lock itself.
    if (a.setActive) SetActiveBoard(board);
    return board;
}

TActivePaintBox* TXKoviraWhiteBoards::GetBoardIndex(int32_t index) const {
    std::lock_guard lock(_lock);
    for (const auto& board : FBoardList)
        if (board->Index() == index) return board.get();
    return nullptr;
}

TActivePaintBox* TXKoviraWhiteBoards::GetBoardByPresentationIdSlideNo(uint32_t presentationID, int32_t slideNo) const {
    std::lock_guard lock(_lock);
    for (const auto& board : FBoardList)
        if (board->PresentationID() == presentationID && board->SlideNo() == slideNo) return board.get();
    return nullptr;
}

void TXKoviraWhiteBoards::SetActiveBoard(TActivePaintBox* board) {
    std::lock_guard lock(_lock);
    // The current board and null are checked first; null only hides and deactivates the board that
    // was active.
    if (board == FActiveBoard) return;
    if (FActiveBoard != nullptr) {
        FActiveBoard->hide();
        FActiveBoard->SetPaintingOff(true);
        FActiveBoard->SetBoardActive(false);
    }
    FActiveBoard = board;
    if (board == nullptr) return;
    board->SetBoardActive(true);
    board->SetPaintingOff(false);
    board->show();
}

TPaintTyp TXKoviraWhiteBoards::ActiveObjectType() const {
    std::lock_guard lock(_lock);
    if (FActiveBoard == nullptr || FActiveBoard->SelectedObj() == nullptr) return ptNone;
    return FActiveBoard->SelectedObj()->Typ();
}

void TXKoviraWhiteBoards::RemoveBoard(TActivePaintBox* board) {
    std::lock_guard lock(_lock);
    const auto it = std::find_if(FBoardList.begin(), FBoardList.end(), [&](const auto& b) { return b.get() == board; });
    // A null or unknown pointer leaves the list unchanged.
    if (it == FBoardList.end()) return;
    if (FActiveBoard == board) FActiveBoard = nullptr;
    // The board's objects are cleared with notify false before erasing its owning pointer destroys
    // the surface.
    board->ClearAll(false);
    FBoardList.erase(it);
}

void TXKoviraWhiteBoards::RemoveBoardByIndex(int32_t index) { RemoveBoard(GetBoardIndex(index)); }

void TXKoviraWhiteBoards::RemoveAllBoards() {
    std::lock_guard lock(_lock);
    FActiveBoard = nullptr;
    // Clearing the list destroys every surface without calling ClearAll on it.
    FBoardList.clear();
}

void TXKoviraWhiteBoards::SetReadOnly(bool value) {
    std::lock_guard lock(_lock);
    FReadOnly = value;
    for (const auto& board : FBoardList) {
        board->SetReadonly(value);
        // Turning read-only on also forces each board back to browse mode; turning it off leaves
        // modes as they are.
        if (value) board->SetMode(tmBrowse);
    }
}

void TXKoviraWhiteBoards::SetScaleAll(bool value) {
    std::lock_guard lock(_lock);
    FScale = value;
    for (const auto& board : FBoardList) board->SetScale(value);
}

void TXKoviraWhiteBoards::SetPointerIndexAll(int32_t value) {
    std::lock_guard lock(_lock);
    FPointerIndexAll = value;
    for (const auto& board : FBoardList) board->SetPointerIndex(value);
}

// This setting and SetSmooting are not stored, so boards created later take theirs from
// AddBoardArgs.
void TXKoviraWhiteBoards::SetPencilWidthState(bool enabled) {
    std::lock_guard lock(_lock);
    for (const auto& board : FBoardList) board->EnablePencilWidth = enabled;
}

void TXKoviraWhiteBoards::SetSmooting(bool enabled) {
    std::lock_guard lock(_lock);
    for (const auto& board : FBoardList) board->UseSmoothing = enabled;
}

QStringList TXKoviraWhiteBoards::SaveAllBoards(const QString& folder, int32_t imageType) {
    std::lock_guard lock(_lock);
    // Any type other than bitmap or JPEG is saved with ".png".
    const QString extension = imageType == sitBitmap ? ".bmp" : imageType == sitJpeg ? ".jpg" : ".png";
    QStringList written;
    for (size_t i = 0; i < FBoardList.size(); ++i) {
        TActivePaintBox& board = *FBoardList[i];
        // The number is the list position, not the board's Index; the first board titled "Plan" in
        // PNG becomes "0 Plan.png".
        const QString name = QDir(folder).filePath(QString::number(i) + u' ' + BoardFileTitle(board.BoardTitle()) + extension);
        const bool paintingOff = board.PaintingOff(), active = board.BoardActive(), visible = board.isVisible();
        // Each board is switched on and made active just for the save, then those two states and
        // its visibility are restored.
        board.SetPaintingOff(false);
        board.SetBoardActive(true);
        if (board.SaveToFile(name, imageType)) written << name;
        board.SetBoardActive(active);
        board.SetPaintingOff(paintingOff);
        board.setVisible(visible);
    }
    return written;
}

} // namespace kovira::whiteboard
