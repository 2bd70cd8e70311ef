// Two classroom windows meeting through the real reference server.
#include "audio/MemoryAudio.h"
#include "protocol/ResultMessages.h"
#include "session/StartupParameters.h"
#include "session/WindowMessage.h"
#include "support/DemoServer.h"
#include "support/LocalServices.h"
#include "ui/main/TfKoviraMain.h"
#include "whiteboard/window/TfrmXBoard.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace kovira {
namespace {

using namespace std::chrono_literals;

// One complete client: a session UI, the data model built on it, and the classroom window; members
// are declared so that ui exists before dm and both before main.
struct Window {
    QtSessionUi ui;
    TDM dm{ui};
    std::unique_ptr<TfKoviraMain> main;

    explicit Window(const StartInputs& in) {
        main = std::make_unique<TfKoviraMain>(dm, ui, SessionInputsFrom(in));
        // The in-memory audio backend is set before show, since showing is what starts the
        // session.
        main->SetAudioBackend(std::make_unique<MemoryAudioBackend>());
        main->show(); // the session starts when the window is first shown
    }
    // Returns null when no child carries that object name; Click passes the result straight to
    // QTest.
    TKoviraImageButton* Button(const char* hint) const { return main->findChild<TKoviraImageButton*>(hint); }
    void Click(const char* hint) const { QTest::mouseClick(Button(hint), Qt::LeftButton); }
    // Returns 0xFF when the UID is not in this window's attendee model.
    uint8_t MicrophoneOf(uint32_t uid) {
        const Attendee* attendee = dm.Attendees.Find(uid);
        return attendee ? attendee->microphone : 0xFF;
    }
    // The window is destroyed before dm.Shutdown runs.
    ~Window() {
        main.reset();
        dm.Shutdown();
    }
};

// Starts the reference server found at KOVIRA_SERVER_PATH; links_[0] joins as the moderator and
// the next two as participants.
class ClassroomWindows : public ::testing::Test {
protected:
    // Exactly three join links are required, one per window in the largest test.
    void SetUp() override { ASSERT_EQ(server_.Links().size(), 3u); }
    test::DemoServer server_{KOVIRA_SERVER_PATH};
    // Initialised after server_ because it is declared after it, and refers to the server's own
    // vector.
    const std::vector<StartInputs>& links_ = server_.Links();
};

TEST_F(ClassroomWindows, AttendeesAndChatLines) {
    Window teacher(links_[0]), pupil(links_[1]);
    // Joining can take a while, so up to 20 s is allowed until each window lists both attendees.
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->lvUsers().GetCount() == 2 && pupil.main->lvUsers().GetCount() == 2;
    }, 20s));
    // rfind at position 0 checks that the title starts with the prefix; the rest depends on the
    // server's address.
    EXPECT_EQ(teacher.main->windowTitle().toStdString().rfind("Kovira LMS | Demo Moderator | [1001] Demo classroom | ", 0), 0u);
    EXPECT_TRUE(teacher.main->windowTitle().endsWith(" | 2 Attendees"));

    // Typed and sent with Enter in one window, shown in the other.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return pupil.main->eMsg().isVisible(); }));
    // The markup is sent as typed and must arrive literally, not as bold text.
    QTest::keyClicks(&pupil.main->eMsg(), "Hello <b>class</b>");
    QTest::keyClick(&pupil.main->eMsg(), Qt::Key_Return);
    EXPECT_TRUE(pupil.main->eMsg().text().isEmpty());
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->Messages().toPlainText().contains("Hello <b>class</b>");
    }));
}

TEST_F(ClassroomWindows, TheWhiteboardFillsTheMainAreaAndFollowsRights) {
    Window teacher(links_[0]), pupil(links_[1]);
    // Null until the window has created its whiteboard window.
    auto activeBoard = [](Window& w) -> whiteboard::TActivePaintBox* {
        return w.main->XBoard() ? w.main->XBoard()->KoviraBoards().ActiveBoard() : nullptr;
    };
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return activeBoard(teacher) && activeBoard(teacher)->BoardLoaded() && activeBoard(pupil) &&
               activeBoard(pupil)->BoardLoaded();
    }, 20s));
    whiteboard::TfrmXBoard& mine = *teacher.main->XBoard();
    whiteboard::TfrmXBoard& theirs = *pupil.main->XBoard();
    EXPECT_TRUE(mine.isVisible());
    EXPECT_GT(mine.width(), 500);
    EXPECT_TRUE(mine.wbTools()->isVisible());
    EXPECT_FALSE(theirs.wbTools()->isVisible());
    auto* button = teacher.main->findChild<TKoviraImageButton*>("Whiteboard");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Disabled());
    EXPECT_TRUE(button->Selected());

    // A tool is picked and a drag from (10, 10) to (90, 70) draws one object, which must reach the
    // participant's board.
    QTest::mouseClick(mine.Button("wbt2"), Qt::LeftButton);
    whiteboard::TActivePaintBox* board = activeBoard(teacher);
    QTest::mousePress(board, Qt::LeftButton, {}, {10, 10});
    QTest::mouseRelease(board, Qt::LeftButton, {}, {90, 70});
    ASSERT_TRUE(test::PumpEventsUntil([&] { return activeBoard(pupil)->ObjectsCount() == 1; }));

    // Granted the whiteboard, the participant's window offers the tools.
    teacher.dm.GiveBanVoiceBoard(true, false, pupil.dm.ClientRec.UID);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return theirs.wbTools()->isVisible(); }));
    EXPECT_FALSE(activeBoard(pupil)->Readonly());
}

// Answers every modal box with its default button, keeping their texts. A
// box runs its own event loop, so the answer has to come from a timer.
class ModalAnswerer {
public:
    // Always presses Return and polls every 20 ms.
    ModalAnswerer() {
        timer_.callOnTimeout([this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* message = modal->findChild<QLabel*>("message")) texts.push_back(message->text());
            QTest::keyClick(modal, Qt::Key_Return);
        });
        timer_.start(20);
    }
    std::vector<QString> texts;

private:
    QTimer timer_;
};

TEST_F(ClassroomWindows, PrivateMessagesAndRemoval) {
    // The moderator is in the room first, so the others' arrivals are announced to them.
    Window teacher(links_[0]);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.dm.InSession; }, 20s));
    Window pupil(links_[1]), other(links_[2]);
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->lvUsers().GetCount() == 3 && pupil.main->lvUsers().GetCount() == 3 &&
               other.main->lvUsers().GetCount() == 3;
    }, 20s));
    teacher.main->Chat().SendPrivateMessage(pupil.dm.ClientRec.UID, "only for you");
    teacher.main->Chat().SendPublicMessage("for everybody");
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return other.main->Messages().toPlainText().contains("for everybody") &&
               pupil.main->Messages().toPlainText().contains("for everybody");
    }));
    // The private line was sent before the public one, so once the public line has arrived the
    // private one is checked without another wait.
    EXPECT_TRUE(pupil.main->Messages().toPlainText().contains("only for you"));
    EXPECT_FALSE(other.main->Messages().toPlainText().contains("only for you"));

    ModalAnswerer answerer;
    // The answerer exists before the kick, so the removal box is answered and the pupil's window
    // then closes.
    teacher.dm.KickUser(pupil.dm.ClientRec.UID, "class is over");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !pupil.main->isVisible(); }));
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], "You've just been removed from the session by Demo Moderator\r\nReason: class is over");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.main->lvUsers().GetCount() == 2; }));
    EXPECT_TRUE(teacher.main->windowTitle().endsWith(" | 2 Attendees"));
    // Join and leave lines are marked with the guillemets » and «.
    EXPECT_TRUE(teacher.main->Messages().toPlainText().contains(QString::fromUtf8("\u00bb Demo Participant 1 joined the session")));
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->Messages().toPlainText().contains(QString::fromUtf8("\u00ab Demo Participant 1 left the session"));
    }));
}

TEST_F(ClassroomWindows, TheMicrophoneButtonTakesAndGivesBackTheSpeakingChannel) {
    Window teacher(links_[0]);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.dm.InSession; }, 20s));
    Window pupil(links_[1]);
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        // Both voice reader threads must exist before the microphone button can take the channel.
        return teacher.main->lvUsers().GetCount() == 2 && pupil.main->lvUsers().GetCount() == 2 &&
               teacher.main->Audio().VoiceReaderThread() && pupil.main->Audio().VoiceReaderThread();
    }, 20s));
    const uint32_t teacherUID = teacher.dm.ClientRec.UID;

    // The moderator speaks: both windows mark the speaker and put them on top.
    teacher.Click("Mic On - Off");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return pupil.MicrophoneOf(teacherUID) == msSpeaking; }));
    EXPECT_EQ(pupil.main->lvUsers().RowsInOrder().front()->UID(), teacherUID);
    EXPECT_TRUE(teacher.Button("Mic On - Off")->Selected());
    EXPECT_EQ(teacher.MicrophoneOf(teacherUID), msSpeaking);
    EXPECT_TRUE(teacher.main->Audio().VoiceReaderThread()->ACMInActive());

    teacher.Click("Mic On - Off");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return pupil.MicrophoneOf(teacherUID) == msGranted; }));
    EXPECT_FALSE(teacher.Button("Mic On - Off")->Selected());
    EXPECT_FALSE(teacher.main->Audio().VoiceReaderThread()->ACMInActive());

    // A participant without microphone rights is refused, and told why.
    ModalAnswerer answerer;
    pupil.Click("Mic On - Off");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !answerer.texts.empty(); }));
    EXPECT_FALSE(answerer.texts[0].isEmpty());
    EXPECT_FALSE(pupil.Button("Mic On - Off")->Selected());
    EXPECT_NE(teacher.MicrophoneOf(pupil.dm.ClientRec.UID), msSpeaking);
}

TEST_F(ClassroomWindows, AFailedVoiceConnectionOffersTheReconnectButton) {
    Window teacher(links_[0]);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.main->Audio().VoiceReaderThread() != nullptr; }, 20s));
    ModalAnswerer answerer;
    // The posted voice failure carries error code 13 in lParam; the box text adds ResultText for
    // that code.
    PostWindowMessage(teacher.main.get(), wm::VoiceStatus, 5, 13);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !answerer.texts.empty(); }));
    EXPECT_EQ(answerer.texts[0].toStdString(), "The audio communication has failed. The error code returned is [13].\r\n\r\n" +
                                                   ResultText(13) + "\r\n\r\nPlease wait for a few seconds and try again.");
    EXPECT_TRUE(teacher.Button("Reconnect")->isVisible());
    EXPECT_FALSE(teacher.Button("Mic On - Off")->isVisible());

    // Reconnecting brings up a new voice connection, which gives the microphone back.
    teacher.Click("Reconnect");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.Button("Mic On - Off")->isVisible(); }, 10s));
    EXPECT_FALSE(teacher.Button("Reconnect")->isVisible());
}

TEST_F(ClassroomWindows, ModeratorSwitchesAMicrophoneWithItsMark) {
    Window teacher(links_[0]);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.dm.InSession; }, 20s));
    Window pupil(links_[1]);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.main->lvUsers().GetCount() == 2; }, 20s));
    const uint32_t uid = pupil.dm.ClientRec.UID;
    auto mark = [&] { return teacher.main->lvUsers().ItemByUID(uid)->MicrophoneStatus(); };
    // A participant joins with the microphone forbidden; each moderator click on the mark flips
    // both the pupil's VoiceAllowed and the mark.
    ASSERT_EQ(mark(), msForbidden);

    teacher.main->lvUsers().OnMikeImageClick(teacher.main->lvUsers().ItemByUID(uid));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return pupil.dm.VoiceAllowed && mark() == msGranted; }));
    teacher.main->lvUsers().OnMikeImageClick(teacher.main->lvUsers().ItemByUID(uid));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !pupil.dm.VoiceAllowed && mark() == msForbidden; }));

    // A participant's click changes nobody's right.
    pupil.main->lvUsers().OnMikeImageClick(pupil.main->lvUsers().ItemByUID(teacher.dm.ClientRec.UID));
    // Nothing is awaited, so a fixed wait gives any change time to arrive before checking that the
    // teacher's right is unchanged.
    QTest::qWait(300);
    EXPECT_TRUE(teacher.dm.VoiceAllowed);
}

TEST_F(ClassroomWindows, AwayAndHereTakeTurnsAndEveryoneSeesThem) {
    Window teacher(links_[0]), pupil(links_[1]);
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->lvUsers().GetCount() == 2 && pupil.main->lvUsers().GetCount() == 2;
    }, 20s));
    const uint32_t uid = pupil.dm.ClientRec.UID;
    // Triggers every item captioned "Away / Here" in the pupil's common menu.
    auto awayOrHere = [&] {
        for (QAction* item : pupil.main->pmUserCommonAction().actions())
            if (item->text() == "Away / Here") item->trigger();
    };
    auto seenBy = [&](Window& w) { return w.main->lvUsers().ItemByUID(uid)->OnlineStatus(); };
    // The second click has to know of the first, or the user could never come back.
    for (const TUserOnlineStatus expected : {usAway, usOnline, usAway}) {
        awayOrHere();
        // EXPECT rather than ASSERT, so every step of the toggle reports what both windows saw.
        EXPECT_TRUE(test::PumpEventsUntil([&] { return seenBy(teacher) == expected && seenBy(pupil) == expected; }))
            << "expected " << expected << ", the moderator sees " << seenBy(teacher) << ", the user " << seenBy(pupil);
    }
}

} // namespace
} // namespace kovira
