// Two classroom windows meeting through the real reference server.
#include "session/StartupParameters.h"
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

struct Window {
    QtSessionUi ui;
    TDM dm{ui};
    std::unique_ptr<TfKoviraMain> main;

    explicit Window(const StartInputs& in) {
        main = std::make_unique<TfKoviraMain>(dm, ui, SessionInputsFrom(in));
        main->show(); // the session starts when the window is first shown
    }
    ~Window() {
        main.reset();
        dm.Shutdown();
    }
};

class ClassroomWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server_.Links().size(), 3u); }
    test::DemoServer server_{KOVIRA_SERVER_PATH};
    const std::vector<StartInputs>& links_ = server_.Links();
};

TEST_F(ClassroomWindows, AttendeesAndChatLines) {
    Window teacher(links_[0]), pupil(links_[1]);
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->lvUsers().GetCount() == 2 && pupil.main->lvUsers().GetCount() == 2;
    }, 20s));
    EXPECT_EQ(teacher.main->windowTitle().toStdString().rfind("Kovira LMS | Demo Moderator | [1001] Demo classroom | ", 0), 0u);
    EXPECT_TRUE(teacher.main->windowTitle().endsWith(" | 2 Attendees"));

    // Typed and sent with Enter in one window, shown in the other.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return pupil.main->eMsg().isVisible(); }));
    QTest::keyClicks(&pupil.main->eMsg(), "Hello <b>class</b>");
    QTest::keyClick(&pupil.main->eMsg(), Qt::Key_Return);
    EXPECT_TRUE(pupil.main->eMsg().text().isEmpty());
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->Messages().toPlainText().contains("Hello <b>class</b>");
    }));
}

TEST_F(ClassroomWindows, TheWhiteboardFillsTheMainAreaAndFollowsRights) {
    Window teacher(links_[0]), pupil(links_[1]);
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
    EXPECT_TRUE(pupil.main->Messages().toPlainText().contains("only for you"));
    EXPECT_FALSE(other.main->Messages().toPlainText().contains("only for you"));

    ModalAnswerer answerer;
    teacher.dm.KickUser(pupil.dm.ClientRec.UID, "class is over");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !pupil.main->isVisible(); }));
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], "You've just been removed from the session by Demo Moderator\r\nReason: class is over");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return teacher.main->lvUsers().GetCount() == 2; }));
    EXPECT_TRUE(teacher.main->windowTitle().endsWith(" | 2 Attendees"));
    EXPECT_TRUE(teacher.main->Messages().toPlainText().contains(QString::fromUtf8("\u00bb Demo Participant 1 joined the session")));
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return teacher.main->Messages().toPlainText().contains(QString::fromUtf8("\u00ab Demo Participant 1 left the session"));
    }));
}

} // namespace
} // namespace kovira
