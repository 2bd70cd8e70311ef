// Two classroom windows meeting through the real reference server.
#include "session/StartupParameters.h"
#include "support/LocalServices.h"
#include "ui/main/TfKoviraMain.h"

#include <QProcess>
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
        TDM::SessionInputs inputs;
        inputs.server = in.inputServer;
        inputs.port = in.inputPort;
        inputs.port2 = inputs.port3 = 0;
        inputs.userName = in.inputUsername;
        inputs.password = in.inputPassword;
        inputs.roomID = in.inputRoomID;
        main = std::make_unique<TfKoviraMain>(dm, ui, inputs);
        main->show(); // the session starts when the window is first shown
    }
    ~Window() {
        main.reset();
        dm.Shutdown();
    }
};

class ClassroomWindows : public ::testing::Test {
protected:
    void SetUp() override {
        server_.start(KOVIRA_SERVER_PATH, {"--demo", "--port", "0", "--quiet"});
        ASSERT_TRUE(server_.waitForStarted(5000));
        while (links_.size() < 3 && server_.waitForReadyRead(5000))
            while (server_.canReadLine()) {
                const std::string line = server_.readLine().trimmed().toStdString();
                StartInputs inputs;
                std::string pure;
                ParseParamStr(line.substr(line.find(": ") + 2), pure, inputs);
                links_.push_back(inputs);
            }
        ASSERT_EQ(links_.size(), 3u);
    }
    void TearDown() override {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QProcess server_;
    std::vector<StartInputs> links_;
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

} // namespace
} // namespace kovira
