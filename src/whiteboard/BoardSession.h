#pragma once

// The boards of the session: sends every board command and applies the ones
// the server sends, keeping one surface per board in step with the room.

#include "BoardCollection.h"
#include "wire/BoardWire.h"

#include <functional>
#include <memory>

namespace kovira {
class TDM;
}

namespace kovira::whiteboard {

class BoardSession {
public:
    BoardSession(TDM& dm, QWidget* holder, const QString& tempFolder);
    ~BoardSession();

    TXKoviraWhiteBoards& Boards() { return *boards_; }
    int32_t CurrentBoardIndex = 0;
    // False while the recording player seeks: objects arrive without painting.
    bool AllowPaintFrames = true;

    // ---- What the whiteboard window hears ----
    std::function<void(TActivePaintBox*, bool selected)> OnBoardAdded;
    std::function<void(TActivePaintBox*)> OnBoardRemoving;
    std::function<void(int32_t view)> OnBoardView;
    std::function<void(const QString& text, const QString& title)> ShowMessage;
    // The room moved to another board; the window shows it (else the session does).
    std::function<void(int32_t index)> OnSwitchToBoard;
    // A board's picture turned: its unscaled size may have swapped sides.
    std::function<void(TActivePaintBox*)> OnBoardRotated;

    // ---- Requests ----
    void CreateXBoard(const QString& text, int32_t width, int32_t height, const QColor& color, const QImage& bitmap,
                      int32_t pictureEncodingType, int jpegQuality, bool markupVisible);
    void RemoveXBoard(int32_t index, int32_t nextIndex);
    void RemoveXAllBoards() { RemoveXBoard(-1, 1); }
    void XGetActiveBoard();
    void XSetActiveBoard(int32_t index);
    void XSendObjectCommand(int32_t updateType, const TPaintObject* object);
    void LoadServerBoards(bool headersOnly);
    void LoadSingleBoard(int32_t index);
    void ClearWhiteBoard(int32_t boardIndex, int32_t clearOption);
    void MarkupStatus(int32_t boardIndex, bool status) { ClearWhiteBoard(boardIndex, status ? 1 : 0); }
    void XReorderItem(uint32_t objectOwner, int32_t boardIndex, int32_t itemID, int32_t reorderTo);
    void RotateWhiteboard(int32_t boardIndex, int32_t rotationStatus);
    void SendPointer(int32_t x, int32_t y, int32_t pointer, int32_t boardIndex, bool show);
    void ForceBoardView(int32_t view);
    void GetBoardView();

    // Shows a board; one whose content has not arrived is requested.
    void SwitchToBoard(int32_t index);
    // Connects a surface's events to the board commands (the window's job
    // once it exists; until then the session does it itself).
    void AssignEventHandlers(TActivePaintBox* board);

    // ---- Handlers ----
    void DoCreateXBoard();
    void DoRemoveXBoard();
    void DoXSendObjectCommand();
    void DoXLoadSingleBoard();
    void DoXReorderItem();
    void DoXRotateBoard();
    void DoLoadServerBoards();
    void DoClearWhiteBoard();
    void DoXActiveBoard();
    void DoSendPointer();
    void DoBoardView();
    // Applies one board description read from the stream.
    void ProcessSingleBoard(MemoryStream& stream);

private:
    bool PlayerMode() const;
    bool MayChangeBoards() const;
    // The sender of the current command is the server, a moderator or holds board rights.
    bool SenderMayDraw() const;
    void Send(uint16_t commandID, const MemoryStream& payload);
    void RegisterHandlers();
    void BoardArrived(TActivePaintBox* board, bool newBoard, bool selected);
    void BoardChosen(int32_t index);

    TDM& dm_;
    std::unique_ptr<TXKoviraWhiteBoards> boards_;
};

} // namespace kovira::whiteboard
