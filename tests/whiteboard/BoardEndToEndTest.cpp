// Boards kept in step between clients through the real reference server.
#include "RoomClient.h"
#include "whiteboard/BoardSession.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace kovira::whiteboard {
namespace {

using test::PumpEventsUntil;

// A room client whose board session lives in a shown 1024 by 768 widget; texts passed to
// ShowMessage are collected for checks.
struct Client : boardtest::RoomClient {
    QWidget holder;
    std::optional<BoardSession> boards;
    std::vector<QString> messages;

    Client() {
        holder.resize(1024, 768);
        holder.show();
    }
    // The board session is destroyed in the destructor body, before any member and before the
    // RoomClient base it was built from.
    ~Client() { boards.reset(); }

    // Enters the room, builds the session on dm with a temp-path prefix, then loads the server's
    // boards. It returns true only once an active board has loaded within PumpEventsUntil's wait.
    bool Join(const StartInputs& inputs) {
        if (!Enter(inputs)) return false;
        boards.emplace(dm, &holder, temp.path() + "/");
        boards->ShowMessage = [this](const QString& text, const QString&) { messages.push_back(text); };
        // What the main window does after room entry.
        boards->Boards().RemoveAllBoards();
        boards->LoadServerBoards(true);
        boards->XGetActiveBoard();
        return PumpEventsUntil([this] {
            TActivePaintBox* active = boards->Boards().ActiveBoard();
            return active != nullptr && active->BoardLoaded();
        });
    }
    // The default board is found at index 1 in these tests; the lookup can return null for an
    // unknown index.
    TActivePaintBox* Board(int32_t index) { return boards->Boards().GetBoardIndex(index); }
};

// Paint mode and the freehand tool are set first so that the drag becomes one freehand stroke.
void DrawStroke(TActivePaintBox& board, std::initializer_list<QPoint> points) {
    board.SetMode(tmPaint);
    board.SetToolType(ptFreeHand);
    boardtest::DragOver(board, points);
}

using BoardEndToEnd = boardtest::RoomWithThreeLinks;

TEST_F(BoardEndToEnd, AStrokeDrawnInOneClientAppearsInTheOther) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(links_[0]));
    ASSERT_TRUE(pupil.Join(links_[1]));
    TActivePaintBox* mine = teacher.Board(1);
    ASSERT_TRUE(mine->isVisible());
    DrawStroke(*mine, {{10, 10}, {40, 30}, {80, 60}});
    ASSERT_EQ(mine->ObjectsCount(), 1);
    EXPECT_EQ(mine->ObjectAtIndex(0)->UserID(), teacher.uid());

    TActivePaintBox* theirs = pupil.Board(1);
    // The stroke reaches the pupil through the server, so the test pumps events until it arrives.
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ObjectsCount() == 1; }));
    const TPaintObject* stroke = theirs->ObjectAtIndex(0);
    EXPECT_EQ(stroke->Typ(), ptFreeHand);
    EXPECT_EQ(stroke->UserID(), teacher.uid());
    EXPECT_EQ(stroke->HandPoints(), mine->ObjectAtIndex(0)->HandPoints());

    // Moving it on one side moves it on the other.
    TPaintObject* moved = mine->ObjectAtIndex(0);
    moved->MoveBy(100, 0);
    // MoveBy changes only the local copy; the utChanged command is what carries the new position
    // to the other client.
    teacher.boards->XSendObjectCommand(utChanged, moved);
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ObjectAtIndex(0)->X() == moved->X(); }));
}

TEST_F(BoardEndToEnd, ALateJoinerLoadsEveryBoardAndObject) {
    Client teacher;
    ASSERT_TRUE(teacher.Join(links_[0]));
    QImage slide(64, 48, QImage::Format_RGB32);
    slide.fill(QColor(0, 0, 255));
    // The board asks for 640 by 480, but the late joiner later reports the slide's 64 by 48 as its
    // original size.
    teacher.boards->CreateXBoard("Geometry", 640, 480, Qt::white, slide, 1, 90, true);
    // Two boards: the default one plus the new one.
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.boards->Boards().Count() == 2; }));
    TActivePaintBox* second = teacher.boards->Boards().ActiveBoard();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->BoardTitle(), "Geometry");
    DrawStroke(*second, {{5, 5}, {30, 30}});
    DrawStroke(*second, {{50, 5}, {70, 30}});
    teacher.boards->SwitchToBoard(1);
    DrawStroke(*teacher.Board(1), {{1, 1}, {9, 9}});
    DrawStroke(*teacher.Board(1), {{100, 100}, {120, 140}});
    // A command sent after the strokes comes back after they were stored.
    teacher.boards->XGetActiveBoard();
    // The active board reported back matching the second board shows that the earlier strokes have
    // already been handled.
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.boards->CurrentBoardIndex == second->Index(); }));

    Client pupil;
    ASSERT_TRUE(pupil.Join(links_[1]));
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.boards->Boards().Count() == 2; }));
    // Boards keep the same index on every client.
    TActivePaintBox* late = pupil.Board(second->Index());
    ASSERT_NE(late, nullptr);
    // Headers came first; the active board's content is requested when shown.
    ASSERT_TRUE(PumpEventsUntil([&] { return late->BoardLoaded() && late->ObjectsCount() == 2; }));
    EXPECT_EQ(late->BoardTitle(), "Geometry");
    EXPECT_TRUE(late->HasBgImage);
    EXPECT_EQ(QSize(late->OriginalWidth, late->OriginalHeight), QSize(64, 48)); // the picture's size
    EXPECT_GT(late->ExtractBGImage().pixelColor(32, 24).blue(), 200);
    EXPECT_EQ(late->ObjectAtIndex(1)->HandPoints(), second->ObjectAtIndex(1)->HandPoints());
    pupil.boards->SwitchToBoard(1);
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Board(1)->ObjectsCount() == 2; }));
}

TEST_F(BoardEndToEnd, EveryBoardCommandReachesTheOthers) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(links_[0]));
    ASSERT_TRUE(pupil.Join(links_[1]));
    std::vector<int32_t> views;
    pupil.boards->OnBoardView = [&](int32_t view) { views.push_back(view); };
    QImage slide(40, 20, QImage::Format_RGB32);
    slide.fill(Qt::white);
    teacher.boards->CreateXBoard("Slide", 40, 20, Qt::white, slide, 1, 90, true);
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.boards->Boards().Count() == 2; }));
    TActivePaintBox* mine = teacher.boards->Boards().ActiveBoard();
    const int32_t index = mine->Index();
    TActivePaintBox* theirs = pupil.Board(index);
    EXPECT_EQ(pupil.boards->Boards().ActiveBoard(), theirs); // a new board is shown to everybody

    DrawStroke(*mine, {{2, 2}, {10, 10}});
    DrawStroke(*mine, {{20, 2}, {30, 10}});
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ObjectsCount() == 2; }));
    // The bottom object is reordered with -1; afterwards it is expected at index 1.
    const int32_t bottom = theirs->ObjectAtIndex(0)->ObjectID();
    teacher.boards->XReorderItem(teacher.uid(), index, bottom, -1);
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ObjectAtIndex(1)->ObjectID() == bottom; }));

    // 1 | (1 << 8) is the same value as 0x101, checked on both sides, and the 40 by 20 board
    // reports 20 by 40 afterwards.
    teacher.boards->RotateWhiteboard(index, 1 | (1 << 8));
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ImageType() == 0x101 && mine->ImageType() == 0x101; }));
    EXPECT_EQ(QSize(theirs->OriginalWidth, theirs->OriginalHeight), QSize(20, 40));

    teacher.boards->MarkupStatus(index, false);
    ASSERT_TRUE(PumpEventsUntil([&] { return !theirs->MarkupVisible(); }));
    teacher.boards->ClearWhiteBoard(index, 2);
    ASSERT_TRUE(PumpEventsUntil([&] { return theirs->ObjectsCount() == 0; }));

    teacher.boards->XSetActiveBoard(1);
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.boards->Boards().ActiveBoard() == pupil.Board(1); }));
    // Removing the board leaves one board on both sides.
    teacher.boards->RemoveXBoard(index, 1);
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.boards->Boards().Count() == 1 && teacher.boards->Boards().Count() == 1; }));

    // The server keeps the forced view: a client joining later asks with GetBoardView and still
    // receives 2.
    teacher.boards->ForceBoardView(2);
    ASSERT_TRUE(PumpEventsUntil([&] { return !views.empty(); }));
    EXPECT_EQ(views.back(), 2);
    Client late;
    std::vector<int32_t> lateViews;
    ASSERT_TRUE(late.Join(links_[2]));
    late.boards->OnBoardView = [&](int32_t view) { lateViews.push_back(view); };
    late.boards->GetBoardView();
    ASSERT_TRUE(PumpEventsUntil([&] { return !lateViews.empty(); }));
    EXPECT_EQ(lateViews.back(), 2);
    EXPECT_EQ(late.boards->Boards().Count(), 1);
}

TEST_F(BoardEndToEnd, AParticipantWithoutWhiteboardRightsCannotChangeABoard) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(links_[0]));
    ASSERT_TRUE(pupil.Join(links_[1]));
    EXPECT_FALSE(pupil.dm.BoardAllowed);
    EXPECT_TRUE(pupil.Board(1)->Readonly());

    // Commands written by hand, as a modified client would send them.
    TPaintObject forged(nullptr, pupil.uid(), 1);
    forged.SetTyp(ptRect);
    forged.SetBounds(0, 0, 50, 50);
    MemoryStream body;
    forged.SaveToStream(body, true);
    BoardObjectEntry entry;
    entry.header = {pupil.uid(), utNew, 1, 1, 0, 0};
    entry.stream = body.TakeBytes();
    MemoryStream object;
    WriteBoardObjectEntry(object, entry);
    pupil.dm.SendCommand(cmd::XSendObjectCommand, object.Bytes().data(), object.Size());
    const int32_t clearAll[2] = {1, 2};
    pupil.dm.SendCommand(cmd::ClearWhiteBoard, clearAll, sizeof clearAll);
    MemoryStream pointer;
    for (int32_t v : {1, 100, 100}) WriteInt32(pointer, v);
    WriteByteValue(pointer, 1);
    WriteInt32(pointer, 0);
    pupil.dm.SendCommand(cmd::SendPointer, pointer.Bytes().data(), pointer.Size());
    const int32_t removeAll[2] = {-1, 1};
    pupil.dm.SendCommand(cmd::RemoveXBoard, removeAll, sizeof removeAll);
    // Board creation is allowed locally so that the request reaches the server, which then refuses
    // it.
    pupil.dm.BoardAllowed = true; // the client would not even send it otherwise
    pupil.boards->CreateXBoard("Mine", 320, 200, Qt::white, QImage(), 1, 90, true);
    ASSERT_TRUE(PumpEventsUntil([&] { return !pupil.messages.empty(); }));
    EXPECT_EQ(pupil.messages[0].toStdString(),
              "Unable to create a new whiteboard. Please remove some boards first and then try again.");
    pupil.dm.BoardAllowed = false;

    // The teacher's stroke comes after the hand-written commands. When it reaches the pupil, the
    // teacher still has one object and one board, so none of those commands changed anything.
    DrawStroke(*teacher.Board(1), {{10, 10}, {20, 20}});
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Board(1)->ObjectsCount() == 1; }));
    EXPECT_EQ(teacher.Board(1)->ObjectsCount(), 1);
    EXPECT_EQ(teacher.boards->Boards().Count(), 1);
    EXPECT_EQ(pupil.Board(1)->ObjectAtIndex(0)->UserID(), teacher.uid());
    EXPECT_EQ(teacher.Board(1)->BoardPointer.PointerStatus, 0); // relayed, but not shown

    // Granted the board, the same participant draws for everyone.
    teacher.dm.GiveBanVoiceBoard(true, false, pupil.uid());
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.dm.BoardAllowed; }));
    // Read-only is cleared locally after the grant arrives, so the pupil can draw.
    pupil.boards->Boards().SetReadOnly(false);
    DrawStroke(*pupil.Board(1), {{200, 200}, {220, 260}});
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Board(1)->ObjectsCount() == 2; }));
    EXPECT_EQ(teacher.Board(1)->ObjectAtIndex(1)->UserID(), pupil.uid());
    pupil.boards->SendPointer(100, 100, 0, 1, true);
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Board(1)->BoardPointer.PointerStatus == 1; }));
    EXPECT_EQ(teacher.Board(1)->BoardPointer.LastPointerCoordinates, QPoint(88, 88));
}

} // namespace
} // namespace kovira::whiteboard
