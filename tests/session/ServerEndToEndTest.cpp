// Session modules against the real reference server, started for each test.
#include "MessageLog.h"
#include "RecordingChatSink.h"
#include "session/ChatSession.h"
#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "support/LocalServices.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::MessageLog;
using test::PumpEventsUntil;

// One client: a session module with its own headless window.
struct Client {
    HeadlessSessionUi ui;
    MessageLog log;
    TDM dm{ui};
    std::optional<bool> started;
    int commandsSeen = 0;

    Client() {
        dm.SetMainWindow(&log);
        // Typing notices are relayed by the server: a cheap way to see a peer's commands arrive.
        dm.RegisterHandler(cmd::TypeNotification, [this] { ++commandsSeen; });
    }
    ~Client() { dm.Shutdown(); }

    // Logs in and enters the room as the main window would.
    bool Join(const StartInputs& inputs, int32_t firstPort = 0) {
        TDM::SessionInputs session;
        session.server = inputs.inputServer;
        session.port = firstPort ? firstPort : inputs.inputPort;
        session.port2 = firstPort ? inputs.inputPort : 0;
        session.port3 = 0;
        session.userName = inputs.inputUsername;
        session.password = inputs.inputPassword;
        session.roomID = inputs.inputRoomID;
        dm.StartSession(session, [this](bool ok) { started = ok; });
        if (!PumpEventsUntil([this] { return started.has_value(); }) || !*started) return false;
        if (!PumpEventsUntil([this] { return log.Has(wm::RoomEntryFinished, 0); })) return false;
        dm.RoomEntryFinished(0);
        return true;
    }
    uint32_t uid() const { return dm.ClientRec.UID; }
    bool Sees(uint32_t uid) { return dm.Attendees.Find(uid) != nullptr; }
};

class ServerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        server_.setProgram(KOVIRA_SERVER_PATH);
        server_.setArguments({"--demo", "--port", "0", "--quiet"});
        server_.start();
        ASSERT_TRUE(server_.waitForStarted(5000));
        while (links_.size() < 3 && server_.waitForReadyRead(5000))
            while (server_.canReadLine()) {
                const std::string line = server_.readLine().trimmed().toStdString();
                const size_t colon = line.find(": ");
                if (colon == std::string::npos) continue;
                StartInputs inputs;
                std::string pure;
                ParseParamStr(line.substr(colon + 2), pure, inputs);
                links_.push_back(inputs);
            }
        ASSERT_EQ(links_.size(), 3u) << "the demo server printed no join links";
    }
    void TearDown() override {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    const StartInputs& moderator() const { return links_[0]; }
    const StartInputs& participant(int n) const { return links_[static_cast<size_t>(n)]; }

    QProcess server_;
    std::vector<StartInputs> links_;
};

TEST_F(ServerEndToEnd, AttendeesSeeEachOtherJoinAndLeave) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(moderator()));
    ASSERT_TRUE(pupil.Join(participant(1), test::FreeLoopbackPort())); // the first port is closed
    EXPECT_EQ(pupil.dm.RemotePort, moderator().inputPort);
    EXPECT_TRUE(teacher.dm.HasModeratorRights());
    EXPECT_FALSE(pupil.dm.HasModeratorRights());

    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Sees(pupil.uid()); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Sees(teacher.uid()) && pupil.Sees(pupil.uid()); }));
    EXPECT_EQ(pupil.dm.RoomHdr.ID, 1001);

    pupil.dm.CloseApplication();
    ASSERT_TRUE(PumpEventsUntil([&] { return !teacher.Sees(pupil.uid()); }));
}

TEST_F(ServerEndToEnd, OnlyAModeratorCanRemoveSomebody) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(moderator()));
    ASSERT_TRUE(pupil.Join(participant(1)));
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Sees(pupil.uid()) && pupil.Sees(teacher.uid()); }));

    pupil.dm.KickUser(teacher.uid(), "my turn");
    // A command sent after the kick arrives after it: once it is in, the kick had its chance.
    const int32_t typing = 1;
    pupil.dm.SendCommand(cmd::TypeNotification, &typing, sizeof typing);
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.commandsSeen == 1; }));
    EXPECT_FALSE(teacher.log.Has(wm::Kicked, pupil.uid()));
    EXPECT_FALSE(teacher.log.Has(wm::ConnectionStatus, kReaderEnded));

    teacher.dm.KickUser(pupil.uid(), "  please reconnect later ");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.log.Has(wm::Kicked, teacher.uid()); }));
    EXPECT_EQ(pupil.dm.pblKickReason, "please reconnect later");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.log.Has(wm::ConnectionStatus, kReaderEnded); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return !teacher.Sees(pupil.uid()); }));
}

TEST_F(ServerEndToEnd, ASecondLoginEndsTheFirst) {
    Client first, second;
    ASSERT_TRUE(first.Join(participant(2)));
    ASSERT_TRUE(second.Join(participant(2)));
    ASSERT_TRUE(PumpEventsUntil([&] { return first.log.Has(wm::ConnectionStatus, kReaderEnded); }));
    ASSERT_FALSE(first.ui.messages.empty());
    EXPECT_EQ(first.ui.messages.back().text,
              "You were disconnected from the server because \r\nyour username was just used on another computer.");
    EXPECT_FALSE(second.log.Has(wm::ConnectionStatus, kReaderEnded));
}

TEST_F(ServerEndToEnd, WrongPasswordIsRefused) {
    Client intruder;
    StartInputs inputs = moderator();
    inputs.inputPassword = "guess";
    EXPECT_FALSE(intruder.Join(inputs));
    ASSERT_FALSE(intruder.ui.messages.empty());
    EXPECT_EQ(intruder.ui.messages.back().text.rfind("Access Denied ! [with response code: ", 0), 0u);
    EXPECT_TRUE(intruder.ui.mainWindowClosed);
}

// The chat through the real server: public lines reach everybody, private
// ones only their two ends, and a late joiner gets the public lines from the log.
TEST_F(ServerEndToEnd, ChatLinesReachTheirAudience) {
    struct Chatter {
        Client client;
        test::RecordingSink sink;
        ChatSession chat{client.dm, sink};
        bool Said(const std::string& text) const {
            for (const ChatEntry& entry : sink.entries)
                if (entry.text == text) return true;
            return false;
        }
    };
    Chatter teacher, pupil, other;
    ASSERT_TRUE(teacher.client.Join(moderator()));
    ASSERT_TRUE(pupil.client.Join(participant(1)));
    ASSERT_TRUE(other.client.Join(participant(2)));
    ASSERT_TRUE(PumpEventsUntil([&] {
        return teacher.client.Sees(pupil.client.uid()) && teacher.client.Sees(other.client.uid()) &&
               pupil.client.Sees(teacher.client.uid()) && other.client.Sees(pupil.client.uid());
    }));

    pupil.chat.SendPublicMessage("Good morning :-)");
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Said("Good morning :-)") && other.Said("Good morning :-)"); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Said("Good morning :-)"); })); // the sender sees it relayed
    EXPECT_EQ(teacher.sink.entries.back().header, pupil.client.dm.Attendees.Find(pupil.client.uid())->name);

    teacher.chat.SendPrivateMessage(pupil.client.uid(), "see me later");
    teacher.chat.SendPublicMessage("marker");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Said("see me later") && teacher.Said("see me later"); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return other.Said("marker"); })); // sent after the private line
    EXPECT_FALSE(other.Said("see me later"));
    for (const ChatEntry& entry : pupil.sink.entries) {
        if (entry.text == "see me later") {
            EXPECT_EQ(entry.recipient, "to me (private)");
        }
    }

    Chatter late;
    ASSERT_TRUE(late.client.Join(participant(2))); // takes over the other's login
    ASSERT_TRUE(PumpEventsUntil([&] { return late.Said("marker"); }));
    EXPECT_TRUE(late.Said("Good morning :-)"));
    EXPECT_FALSE(late.Said("see me later"));
}

} // namespace
} // namespace kovira
