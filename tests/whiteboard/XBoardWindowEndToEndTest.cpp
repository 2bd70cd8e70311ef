// Whiteboard windows of two clients kept in step through the real server.
#include "RoomClient.h"
#include "whiteboard/window/TfrmXBoard.h"
#include "ui/attendees/TKoviraImageButton.h"

#include <QComboBox>
#include <QSettings>

#include <gtest/gtest.h>

namespace kovira::whiteboard {
namespace {

using kovira::test::PumpEventsUntil;

// Adds a whiteboard window to the room client; asked keeps, in order, the text of every question
// the window raised.
struct WindowClient : boardtest::RoomClient {
    std::unique_ptr<TfrmXBoard> window;
    std::vector<QString> asked;

    // Resetting here destroys the window before asked, which as a later member would otherwise be
    // destroyed first, so anything the window's callbacks reach is still alive while it is torn
    // down.
    ~WindowClient() { window.reset(); }

    // Enters the room and does what the classroom window does then.
    bool Join(const StartInputs& inputs) {
        if (!Enter(inputs)) return false;
        // The window is built only after Enter succeeded, so it starts on a session that is logged
        // in and inside the room.
        window = std::make_unique<TfrmXBoard>(dm);
        window->OpenSettings = [this] {
            // Each client keeps its settings in its own temporary directory, so the two clients
            // never share them.
            return std::make_unique<QSettings>(temp.filePath("settings.ini"), QSettings::IniFormat);
        };
        // Every question is answered Yes and recorded; the second test checks that removing a
        // board asked exactly once.
        window->Dialogs.Ask = [this](const QString& text, ui::MsgDlgKind, int) {
            asked.push_back(text);
            return int(ui::mrYes);
        };
        window->resize(995, 619);
        window->show();
        // Local boards are dropped before the server's boards are requested, so afterwards the
        // window holds only what the server sent.
        window->RemoveAllBoards();
        window->Session().LoadServerBoards(true);
        window->Session().XGetActiveBoard();
        window->UpdateBoardAccess();
        // Join fails if the wait gives up before an active board exists and has finished loading.
        return PumpEventsUntil([this] { return Active() != nullptr && Active()->BoardLoaded(); });
    }
    // Null until the first board has arrived.
    TActivePaintBox* Active() const { return window->KoviraBoards().ActiveBoard(); }
    void Click(const char* button) { QTest::mouseClick(window->Button(button), Qt::LeftButton); }
};

using XBoardWindowEndToEnd = boardtest::RoomWithThreeLinks;

// The teacher uses the first join link and the pupil the second; the pupil starts without
// whiteboard rights.
TEST_F(XBoardWindowEndToEnd, AStrokeDrawnInOneWindowAppearsInTheOther) {
    WindowClient teacher, pupil;
    ASSERT_TRUE(teacher.Join(links_[0]));
    ASSERT_TRUE(pupil.Join(links_[1]));
    EXPECT_FALSE(pupil.window->wbTools()->isVisibleTo(pupil.window.get()));

    teacher.Click("wbt2");
    teacher.window->ChooseColor(Qt::blue);
    boardtest::DragOver(*teacher.Active(), {{20, 20}, {80, 60}, {140, 100}});
    // The stroke only reaches the pupil through the server, so the test waits for it rather than
    // checking at once.
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Active()->ObjectsCount() == 1; }));
    const TPaintObject* stroke = pupil.Active()->ObjectAtIndex(0);
    EXPECT_EQ(stroke->Typ(), ptFreeHand);
    EXPECT_EQ(stroke->UserID(), teacher.uid());
    EXPECT_EQ(stroke->PenColor().rgb(), QColor(Qt::blue).rgb());
    // The pupil's copy carries the same points as the teacher's own stroke.
    EXPECT_EQ(stroke->HandPoints(), teacher.Active()->ObjectAtIndex(0)->HandPoints());

    // Given the whiteboard, the pupil's window offers the tools and draws for everybody.
    teacher.dm.GiveBanVoiceBoard(true, false, pupil.uid());
    // The grant also travels through the server; BoardAllowed changes only when the pupil's client
    // hears it.
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.dm.BoardAllowed; }));
    // The window is refreshed explicitly once the right has arrived.
    pupil.window->UpdateBoardAccess();
    ASSERT_TRUE(pupil.window->wbTools()->isVisibleTo(pupil.window.get()));
    pupil.Click("wbt2");
    boardtest::DragOver(*pupil.Active(), {{200, 200}, {260, 240}});
    // The pupil's stroke becomes the second object on the teacher's board, after the teacher's
    // own.
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Active()->ObjectsCount() == 2; }));
    EXPECT_EQ(teacher.Active()->ObjectAtIndex(1)->UserID(), pupil.uid());
}

TEST_F(XBoardWindowEndToEnd, NewBoardsAndRotationsComeBackFromTheServer) {
    WindowClient teacher, pupil;
    ASSERT_TRUE(teacher.Join(links_[0]));
    ASSERT_TRUE(pupil.Join(links_[1]));
    teacher.window->NewBoardWithColor(Qt::black);
    // The new board appears in both lists, the teacher's included, only after the server echoes
    // it.
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.window->cbxBoardList()->count() == 2; }));
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.window->cbxBoardList()->count() == 2; }));
    EXPECT_EQ(pupil.window->cbxBoardList()->currentText(), teacher.window->cbxBoardList()->currentText());
    EXPECT_EQ(pupil.Active()->Index(), teacher.Active()->Index());
    EXPECT_EQ(pupil.Active()->BackColor().rgb(), QColor(Qt::black).rgb());

    QImage slide(60, 30, QImage::Format_RGB32);
    slide.fill(Qt::white);
    // A 60x30 slide image makes a board that can be rotated, unlike a plain one.
    teacher.window->Session().CreateXBoard("Slide", 60, 30, Qt::white, slide, 1, 90, true);
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.window->cbxBoardList()->count() == 3; }));
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Active()->HasBgImage; }));
    // Each click turns a quarter clockwise once the server has answered; four return.
    for (int expected : {3, 2, 1, 0}) {
        teacher.Click("wbBtn_Rotate");
        // The rotation is read from bits 8 to 15 of ImageType; across the four clicks it reads 3,
        // 2, 1 and then 0.
        ASSERT_TRUE(PumpEventsUntil([&] { return ((pupil.Active()->ImageType() >> 8) & 0xFF) == expected; }));
        ASSERT_TRUE(PumpEventsUntil([&] { return ((teacher.Active()->ImageType() >> 8) & 0xFF) == expected; }));
        // With an even count the 60x30 slide keeps its width of 60; with an odd count the sides
        // swap and the width is 30.
        const bool upright = expected % 2 == 0;
        EXPECT_EQ(pupil.Active()->OriginalWidth, upright ? 60 : 30);
        // Laid out again at the new shape, not squeezed into the old one.
        for (WindowClient* c : {&teacher, &pupil}) {
            const QSize shown = c->Active()->size();
            EXPECT_EQ(shown.width() > shown.height(), upright) << shown.width() << "x" << shown.height();
        }
    }

    // Removing comes back from the server too, and the lists follow.
    teacher.Click("wbBtn_RemoveBoard");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.window->cbxBoardList()->count() == 2; }));
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.window->cbxBoardList()->count() == 2; }));
    // Only one question is raised in the whole test, the removal confirmation, which was answered
    // Yes.
    EXPECT_EQ(teacher.asked, std::vector<QString>{"Remove this whiteboard?"});
    EXPECT_EQ(pupil.Active()->Index(), teacher.Active()->Index());
}

} // namespace
} // namespace kovira::whiteboard
