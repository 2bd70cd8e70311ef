/*
 * Joins the room's boards to the server link: requests are written to a MemoryStream and sent
 * under a command id, and replies arrive through handlers that the constructor registers with TDM
 * and the destructor replaces with empty ones. Each handler reads its payload in the same field
 * order that the matching request writes it. Received boards go through AddBoardArgs into the
 * collection, and BoardArrived wires the events of each new board back to the requests, so local
 * drawing, deleting, reordering, pointer moves and markup clears are sent out. Player mode blocks
 * most requests. Switching boards asks for a board's contents when only its header is known.
 */
#include "BoardSession.h"

#include "BoardGeometry.h"
#include "graphics/FontBlock.h"
#include "graphics/ImageBlock.h"
#include "protocol/CommandIds.h"
#include "session/TDM.h"

#include <QBuffer>
#include <QPainter>

namespace kovira::whiteboard {

namespace {

// The bytes are always tagged as JPEG; the wire type is used only to choose the rotation.
QImage DecodeJpeg(const std::vector<uint8_t>& bytes) {
    ImageBlock block;
    block.type = ibtJpeg;
    block.encoded = bytes;
    return graphics::DecodeImageBlock(block);
}

// The length is passed explicitly, so the text is not cut at a zero byte.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

// The collection gets room and user 0, and the client's UID, which becomes the prefix of each
// board.
BoardSession::BoardSession(TDM& dm, QWidget* holder, const QString& tempFolder)
    : dm_(dm), boards_(std::make_unique<TXKoviraWhiteBoards>(0, 0, holder, tempFolder, dm.ClientRec.UID)) {
    RegisterHandlers();
}

// The same thirteen ids as RegisterHandlers get an empty handler, which drops the lambdas that
// hold this.
BoardSession::~BoardSession() {
    for (uint16_t id : {cmd::CreateXBoard, cmd::RemoveXBoard, cmd::XSendObjectCommand, cmd::LoadSingleBoard,
                        cmd::XReorderItem, cmd::RotateBoard, cmd::LoadServerBoards, cmd::ClearWhiteBoard,
                        cmd::XGetActiveBoard, cmd::XSetActiveBoard, cmd::SendPointer, cmd::SetBoardView,
                        cmd::GetBoardView})
        dm_.RegisterHandler(id, {});
}

void BoardSession::RegisterHandlers() {
    dm_.RegisterHandler(cmd::CreateXBoard, [this] { DoCreateXBoard(); });
    dm_.RegisterHandler(cmd::RemoveXBoard, [this] { DoRemoveXBoard(); });
    dm_.RegisterHandler(cmd::XSendObjectCommand, [this] { DoXSendObjectCommand(); });
    dm_.RegisterHandler(cmd::LoadSingleBoard, [this] { DoXLoadSingleBoard(); });
    dm_.RegisterHandler(cmd::XReorderItem, [this] { DoXReorderItem(); });
    dm_.RegisterHandler(cmd::RotateBoard, [this] { DoXRotateBoard(); });
    dm_.RegisterHandler(cmd::LoadServerBoards, [this] { DoLoadServerBoards(); });
    dm_.RegisterHandler(cmd::ClearWhiteBoard, [this] { DoClearWhiteBoard(); });
    dm_.RegisterHandler(cmd::XGetActiveBoard, [this] { DoXActiveBoard(); });
    // Getting and setting the active board share one handler, as do getting and setting the view;
    // each reply starts with one int32.
    dm_.RegisterHandler(cmd::XSetActiveBoard, [this] { DoXActiveBoard(); });
    dm_.RegisterHandler(cmd::SendPointer, [this] { DoSendPointer(); });
    dm_.RegisterHandler(cmd::SetBoardView, [this] { DoBoardView(); });
    dm_.RegisterHandler(cmd::GetBoardView, [this] { DoBoardView(); });
}

bool BoardSession::PlayerMode() const { return dm_.ABrowserMode != 0; }
// Changing boards needs a connection and board permission, outside player mode.
bool BoardSession::MayChangeBoards() const { return dm_.Connected() && dm_.BoardAllowed && !PlayerMode(); }

void BoardSession::Send(uint16_t commandID, const MemoryStream& payload) {
    dm_.SendCommand(commandID, payload.Bytes().data(), payload.Size());
}

// ---------------------------------------------------------------- requests

void BoardSession::CreateXBoard(const QString& text, int32_t width, int32_t height, const QColor& color,
                                const QImage& bitmap, int32_t pictureEncodingType, int jpegQuality, bool markupVisible) {
    // A zero width or height sends nothing; negative values are passed on.
    if (PlayerMode() || width == 0 || height == 0) return;
    dm_.ClearDoneContents();
    CreateBoardPayload payload;
    payload.width = width;
    payload.height = height;
    payload.color = graphics::ColorToWire(color);
    payload.markupVisible = markupVisible;
    payload.title = text.toStdU16String();
    payload.creatorUID = dm_.ClientRec.UID;
    // A null bitmap sends the board without a picture.
    if (!bitmap.isNull()) {
        ImageBlock block = graphics::EncodeImageBlock(bitmap, ibtJpeg);
        // Any quality other than 70 re-encodes here, painting the picture onto white first,
        // because JPEG has no alpha channel.
        if (jpegQuality != 70) {
            // The block encoder uses the object quality; boards choose their own.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage flat(bitmap.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, bitmap);
            flat.save(&buffer, "JPEG", jpegQuality);
            block.encoded.assign(bytes.begin(), bytes.end());
        }
        // The type written on the wire can differ from JPEG; receivers turn the decoded picture by
        // QuarterTurnsOf of that type.
        block.type = pictureEncodingType;
        // Encoding that produced no bytes leaves the payload without a picture.
        if (!block.encoded.empty()) payload.picture = std::move(block);
    }
    MemoryStream stream;
    WriteCreateBoardPayload(stream, payload);
    Send(cmd::CreateXBoard, stream);
}

// nextIndex names the board to switch to; DoRemoveXBoard treats index -1 as every board except
// that one.
void BoardSession::RemoveXBoard(int32_t index, int32_t nextIndex) {
    if (PlayerMode() || !dm_.BoardAllowed) return;
    MemoryStream stream;
    WriteInt32(stream, index);
    WriteInt32(stream, nextIndex);
    Send(cmd::RemoveXBoard, stream);
}

void BoardSession::XGetActiveBoard() {
    if (!PlayerMode()) dm_.SendCommand(cmd::XGetActiveBoard);
}

void BoardSession::XSetActiveBoard(int32_t index) {
    if (PlayerMode()) return;
    MemoryStream stream;
    WriteInt32(stream, index);
    Send(cmd::XSetActiveBoard, stream);
}

void BoardSession::XSendObjectCommand(int32_t updateType, const TPaintObject* object) {
    if (PlayerMode() || object == nullptr) return;
    MemoryStream body;
    // A deletion sends an empty body. Anything other than a change is saved with the second
    // argument true.
    if (updateType != utDeleted) object->SaveToStream(body, updateType != utChanged);
    BoardObjectEntry entry;
    entry.header = {object->UserID(), updateType, object->BoardIndex(), object->ObjectID(),
                    uint8_t(object->Typ() == ptImg ? 1 : 0), 0};
    entry.stream = body.TakeBytes();
    MemoryStream stream;
    WriteBoardObjectEntry(stream, entry);
    Send(cmd::XSendObjectCommand, stream);
}

void BoardSession::LoadServerBoards(bool headersOnly) {
    if (PlayerMode() || !dm_.Connected()) return;
    // One byte: 1 asks for headers only, 0 for full boards.
    const uint8_t value = headersOnly ? 1 : 0;
    dm_.SendCommand(cmd::LoadServerBoards, &value, 1);
}

void BoardSession::LoadSingleBoard(int32_t index) {
    if (PlayerMode() || !dm_.Connected()) return;
    MemoryStream stream;
    WriteInt32(stream, index);
    Send(cmd::LoadSingleBoard, stream);
}

void BoardSession::ClearWhiteBoard(int32_t boardIndex, int32_t clearOption) {
    if (!MayChangeBoards()) return;
    MemoryStream stream;
    WriteInt32(stream, boardIndex);
    WriteInt32(stream, clearOption);
    Send(cmd::ClearWhiteBoard, stream);
}

void BoardSession::XReorderItem(uint32_t objectOwner, int32_t boardIndex, int32_t itemID, int32_t reorderTo) {
    if (!MayChangeBoards()) return;
    MemoryStream stream;
    WriteInt32(stream, boardIndex);
    WriteInt32(stream, itemID);
    WriteInt32(stream, reorderTo);
    WriteUInt32(stream, objectOwner);
    Send(cmd::XReorderItem, stream);
}

void BoardSession::RotateWhiteboard(int32_t boardIndex, int32_t rotationStatus) {
    if (!MayChangeBoards()) return;
    MemoryStream stream;
    WriteInt32(stream, boardIndex);
    WriteInt32(stream, rotationStatus);
    Send(cmd::RotateBoard, stream);
}

void BoardSession::SendPointer(int32_t x, int32_t y, int32_t pointer, int32_t boardIndex, bool show) {
    if (!dm_.Connected() || !dm_.BoardAllowed) return;
    MemoryStream stream;
    WriteInt32(stream, boardIndex);
    WriteInt32(stream, x);
    WriteInt32(stream, y);
    // The order is board, x, y, the show byte and then pointer; DoSendPointer reads them in that
    // order.
    WriteByteValue(stream, show ? 1 : 0);
    WriteInt32(stream, pointer);
    Send(cmd::SendPointer, stream);
}

void BoardSession::ForceBoardView(int32_t view) {
    // A forced view also needs a writer and moderator rights.
    if (!dm_.Connected() || dm_.Writer() == nullptr || !dm_.HasModeratorRights()) return;
    MemoryStream stream;
    WriteInt32(stream, view);
    Send(cmd::SetBoardView, stream);
}

void BoardSession::GetBoardView() {
    if (!dm_.Connected()) return;
    const int32_t zero = 0;
    // The request body is a single int32 zero.
    dm_.SendCommand(cmd::GetBoardView, &zero, sizeof zero);
}

// ---------------------------------------------------------------- the window's side

void BoardSession::SwitchToBoard(int32_t index) {
    TActivePaintBox* board = boards_->GetBoardIndex(index);
    // An unknown index gives null, which only hides the current board.
    boards_->SetActiveBoard(board);
    // A board known only from its header asks the server for its contents.
    if (board != nullptr && !board->BoardLoaded()) LoadSingleBoard(index);
}

void BoardSession::AssignEventHandlers(TActivePaintBox* board) {
    board->OnPaintObject = [this](int32_t, TPaintObject* object, TMode mode, TMouseMode) {
        // In paint mode the object is new, so it gets this client's UID before it is sent as
        // utNew; in every other mode it goes out as a change.
        if (mode == tmPaint) {
            object->SetUserID(dm_.ClientRec.UID);
            XSendObjectCommand(utNew, object);
        } else {
            XSendObjectCommand(utChanged, object);
        }
    };
    board->OnBeforeDeleteObject = [this](int32_t, TPaintObject* object, TMode, TMouseMode) {
        XSendObjectCommand(utDeleted, object);
    };
    board->ItemReordered = [this](uint32_t owner, int32_t boardIndex, int32_t item, int32_t moveTo) {
        XReorderItem(owner, boardIndex, item, moveTo);
    };
    board->OnPointer = [this](TActivePaintBox* sender, int32_t pointer, int32_t x, int32_t y, bool show) {
        SendPointer(x, y, pointer, sender->Index(), show);
    };
    board->OnBoardClear = [this](TActivePaintBox* sender, int32_t clearType) {
        // Only clear type 2 is sent, which receivers turn into ClearMarkup.
        if (clearType == 2) ClearWhiteBoard(sender->Index(), 2);
    };
}

void BoardSession::BoardArrived(TActivePaintBox* board, bool newBoard, bool selected) {
    // A board that already existed keeps the handlers and settings it was given when created.
    if (!newBoard) return;
    board->BackMode = false;
    // Pointer 2 replaces the collection's pointer index set in AddBoard, and read-only follows
    // BoardAllowed rather than the collection's setting.
    board->SetPointerIndex(2);
    AssignEventHandlers(board);
    board->SetReadonly(!dm_.BoardAllowed);
    if (OnBoardAdded) OnBoardAdded(board, selected);
}

// ---------------------------------------------------------------- handlers

void BoardSession::DoCreateXBoard() {
    // A nonzero result means the server refused to create the board, and nothing is added.
    if (dm_.CB.Result != 0) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("Unable to create a new whiteboard. Please remove some boards first and then try again."),
                        QStringLiteral("Server"));
        return;
    }
    const CreateBoardPayload payload = ReadCreateBoardPayload(dm_.Payload());
    AddBoardArgs args;
    args.creatorID = payload.creatorUID;
    args.index = payload.index;
    args.text = payload.title.empty() ? QStringLiteral("Whiteboard") : QString::fromStdU16String(payload.title);
    args.width = payload.width;
    args.height = payload.height;
    args.color = graphics::ColorFromWire(payload.color);
    // Player mode always shows markup, whatever the payload says.
    args.markupVisible = PlayerMode() || payload.markupVisible;
    args.hasBGImage = payload.picture.has_value();
    if (payload.picture) {
        // The turn count is multiplied by 90 to give the angle that RotateQuarterTurns takes.
        args.backgroundImage = RotateQuarterTurns(DecodeJpeg(payload.picture->encoded), QuarterTurnsOf(payload.picture->type) * 90);
        args.imgType = payload.picture->type;
    }
    args.setActive = true;
    args.boardLoaded = true;
    args.presentationID = payload.presentationID;
    args.slideNo = payload.slideNo;
    // The new board becomes current and active, and the creator is then told its contents are
    // done.
    CurrentBoardIndex = payload.index;
    bool created = false;
    TActivePaintBox* board = boards_->AddBoard(args, created);
    BoardArrived(board, created, true);
    dm_.SendContentsDone(payload.creatorUID);
}

void BoardSession::DoRemoveXBoard() {
    MemoryStream& payload = dm_.Payload();
    const int32_t index = ReadInt32(payload);
    const int32_t nextIndex = ReadInt32(payload);
    // The next board is chosen before any removal, so it is already active when the others go.
    CurrentBoardIndex = nextIndex;
    BoardChosen(nextIndex);
    auto remove = [this](TActivePaintBox* board) {
        if (board == nullptr) return;
        // OnBoardRemoving sees each board while it still exists.
        if (OnBoardRemoving) OnBoardRemoving(board);
        boards_->RemoveBoard(board);
    };
    if (index != -1) return remove(boards_->GetBoardIndex(index));
    // Going from the end backwards keeps the positions of boards not yet visited while earlier
    // ones are erased.
    for (int i = boards_->Count() - 1; i >= 0; --i)
        if (boards_->Board(i)->Index() != nextIndex) remove(boards_->Board(i));
}

void BoardSession::DoXSendObjectCommand() {
    MemoryStream& payload = dm_.Payload();
    const BoardObjectEntry entry = ReadBoardObjectEntry(payload);
    TActivePaintBox* board = boards_->GetBoardIndex(entry.header.BoardIndex);
    // An update for an unknown board is dropped.
    if (board == nullptr) return;
    const uint32_t userID = entry.header.UserID;
    const int32_t objectID = entry.header.ObjectID;
    if (entry.header.UpdateType == utNew || entry.header.UpdateType == utChanged) {
        MemoryStream stream(entry.stream);
        // AllowPaintFrames decides whether a received object is drawn at once, and whether a
        // deletion is passed to the board's notify argument.
        board->ProcessObjectFromStream(&stream, userID, objectID, AllowPaintFrames);
    } else if (entry.header.UpdateType == utDeleted) {
        board->DeleteObjectByUserIdLocalIndex(userID, objectID, AllowPaintFrames);
    }
}

void BoardSession::DoXLoadSingleBoard() { ProcessSingleBoard(dm_.Payload()); }

void BoardSession::DoLoadServerBoards() {
    MemoryStream& payload = dm_.Payload();
    // Boards before a faulty description stay.
    while (payload.Remaining() > 0) ProcessSingleBoard(payload);
}

// Headers-only descriptions make an unloaded board with no picture that is not selected; its
// contents come later through SwitchToBoard.
void BoardSession::ProcessSingleBoard(MemoryStream& stream) {
    const BoardDescription d = ReadBoardDescription(stream);
    AddBoardArgs args;
    args.creatorID = d.creatorUID;
    args.index = d.index;
    args.text = FromUtf8(d.title);
    args.width = d.width;
    args.height = d.height;
    args.color = graphics::ColorFromWire(d.color);
    args.markupVisible = PlayerMode() || d.markupVisible;
    args.hasBGImage = d.hasBGImage;
    if (!d.headersOnly && d.hasBGImage) {
        args.backgroundImage = RotateQuarterTurns(DecodeJpeg(d.picture), QuarterTurnsOf(d.imageType) * 90);
        args.imgType = d.imageType;
    }
    args.boardLoaded = !d.headersOnly;
    args.presentationID = d.presentationID;
    args.slideNo = d.slideNo;
    bool created = false;
    TActivePaintBox* board = boards_->AddBoard(args, created);
    BoardArrived(board, created, !d.headersOnly);
    if (d.headersOnly) return;
    for (const BoardObjectEntry& entry : d.objects) {
        // Entries with an empty stream are skipped.
        if (entry.stream.empty()) continue;
        MemoryStream objectStream(entry.stream);
        try {
            // Objects are added without drawing; the single RedrawBoard at the end paints them
            // all.
            board->ProcessObjectFromStream(&objectStream, entry.header.UserID, entry.header.ObjectID, false);
        } catch (const StreamReadError&) {
            // One broken object costs only itself: its length kept the others apart.
        }
    }
    board->RedrawBoard();
}

void BoardSession::DoXReorderItem() {
    MemoryStream& payload = dm_.Payload();
    const int32_t boardIndex = ReadInt32(payload);
    const int32_t objectID = ReadInt32(payload);
    const int32_t position = ReadInt32(payload);
    const uint32_t owner = ReadUInt32(payload);
    // notify is false, so a reorder received from the server is not sent back.
    if (TActivePaintBox* board = boards_->GetBoardIndex(boardIndex))
        board->ObjectReposition(objectID, position, owner, false);
}

void BoardSession::DoXRotateBoard() {
    MemoryStream& payload = dm_.Payload();
    const int32_t boardIndex = ReadInt32(payload);
    const int32_t value = ReadInt32(payload);
    TActivePaintBox* board = boards_->GetBoardIndex(boardIndex);
    if (board == nullptr) return;
    // The received value becomes the board's image type, the same kind of value that carries a
    // picture's turn count.
    board->SetImageType(value);
    if (OnBoardRotated) OnBoardRotated(board);
}

void BoardSession::DoClearWhiteBoard() {
    MemoryStream& payload = dm_.Payload();
    const int32_t boardIndex = ReadInt32(payload);
    const int32_t option = ReadInt32(payload);
    TActivePaintBox* board = boards_->GetBoardIndex(boardIndex);
    if (board == nullptr) return;
    // Option 0 hides markup, 1 shows it, 2 clears it; other values are ignored.
    if (option == 0 || option == 1) board->SetMarkupVisible(option == 1);
    else if (option == 2) board->ClearMarkup(false);
}

void BoardSession::DoXActiveBoard() {
    const int32_t index = ReadInt32(dm_.Payload());
    CurrentBoardIndex = index;
    BoardChosen(index);
}

void BoardSession::BoardChosen(int32_t index) {
    // A window handler, when set, takes over the switch in place of SwitchToBoard.
    if (OnSwitchToBoard) OnSwitchToBoard(index);
    else SwitchToBoard(index);
}

bool BoardSession::SenderMayDraw() const {
    const uint32_t uid = dm_.CB.UserID;
    // Sender 0 is always allowed; an unknown sender never is, and a known one needs the mayDraw
    // flag or a moderator type.
    if (uid == 0) return true;
    const Attendee* sender = dm_.Attendees.Find(uid);
    return sender != nullptr && (sender->mayDraw || IsModeratorType(sender->info.UserTypeID));
}

void BoardSession::DoSendPointer() {
    if (!SenderMayDraw()) return;
    MemoryStream& payload = dm_.Payload();
    const int32_t boardIndex = ReadInt32(payload);
    const int32_t x = ReadInt32(payload);
    const int32_t y = ReadInt32(payload);
    ReadByteValue(payload); // the show flag: a received pointer is always shown
    const int32_t pointer = ReadInt32(payload);
    TActivePaintBox* board = boards_->ActiveBoard();
    // Pointers are shown only on the active board, and only when its index matches.
    if (board == nullptr || board->Index() != boardIndex) return;
    // Coordinates are clamped to one million, scaled, then moved 12 up and left: x 100 at ScaleX
    // 0.5 gives 50 - 12 = 38.
    board->ShowPointer(Round(ClampCoordinate(x) * board->ScaleX) - 12, Round(ClampCoordinate(y) * board->ScaleY) - 12,
                       pointer, 1);
}

void BoardSession::DoBoardView() {
    const int32_t view = ReadInt32(dm_.Payload());
    // The view is only passed to OnBoardView; without that handler it is read and dropped.
    if (OnBoardView) OnBoardView(view);
}

} // namespace kovira::whiteboard
