// Session modules against the real reference server, started for each test.
#include "MessageLog.h"
#include "RecordingChatSink.h"
#include "session/ChatSession.h"
#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "support/DemoServer.h"
#include "support/LocalServices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    // Stays empty until StartSession calls back, then holds whether the session started.
    std::optional<bool> started;
    // Counts the TypeNotification commands this client's session handled.
    int commandsSeen = 0;

    Client() {
        // The window messages the session posts are recorded in log, which Join and the tests
        // query.
        dm.SetMainWindow(&log);
        // Typing notices are relayed by the server: a cheap way to see a peer's commands arrive.
        dm.RegisterHandler(cmd::TypeNotification, [this] { ++commandsSeen; });
    }
    // Shutdown runs in the destructor body, while dm, log and ui all still exist.
    ~Client() { dm.Shutdown(); }

    // Logs in and enters the room as the main window would.
    bool Join(const StartInputs& inputs, int32_t firstPort = 0) {
        TDM::SessionInputs session = SessionInputsFrom(inputs);
        // With firstPort set, the session tries firstPort first and keeps the link's port as
        // port2; without it, only the link's port is used. In the first test, the pupil gets a
        // free loopback port that nobody listens on, so it can only connect on port2, which
        // RemotePort then shows.
        session.port = firstPort ? firstPort : inputs.inputPort;
        session.port2 = firstPort ? inputs.inputPort : 0;
        session.port3 = 0;
        dm.StartSession(session, [this](bool ok) { started = ok; });
        // Fails if the start callback does not come within PumpEventsUntil's limit, or if it
        // reports false.
        if (!PumpEventsUntil([this] { return started.has_value(); }) || !*started) return false;
        // Room entry counts as done only after the session posts RoomEntryFinished with 0; the
        // client then acknowledges it as the main window would.
        if (!PumpEventsUntil([this] { return log.Has(wm::RoomEntryFinished, 0); })) return false;
        dm.RoomEntryFinished(0);
        return true;
    }
    uint32_t uid() const { return dm.ClientRec.UID; }
    // True once this client's attendee list holds uid.
    bool Sees(uint32_t uid) { return dm.Attendees.Find(uid) != nullptr; }
};

class ServerEndToEnd : public ::testing::Test {
protected:
    // The demo server must print three join links: index 0 is the moderator, 1 and 2 are
    // participants.
    void SetUp() override { ASSERT_EQ(server_.Links().size(), 3u) << "the demo server printed no join links"; }

    const StartInputs& moderator() const { return server_.Links()[0]; }
    // Indexes the links directly, so n is 1 or 2.
    const StartInputs& participant(int n) const { return server_.Links()[static_cast<size_t>(n)]; }

    // Each test gets its own server process, started from the path given at build time.
    test::DemoServer server_{KOVIRA_SERVER_PATH};
};

TEST_F(ServerEndToEnd, AttendeesSeeEachOtherJoinAndLeave) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(moderator()));
    ASSERT_TRUE(pupil.Join(participant(1), test::FreeLoopbackPort())); // the first port is closed
    // The pupil must have ended up on the link's port, the second one it tried.
    EXPECT_EQ(pupil.dm.RemotePort, moderator().inputPort);
    EXPECT_TRUE(teacher.dm.HasModeratorRights());
    EXPECT_FALSE(pupil.dm.HasModeratorRights());

    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Sees(pupil.uid()); }));
    // The pupil must see the teacher and also itself.
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Sees(teacher.uid()) && pupil.Sees(pupil.uid()); }));
    // Unary plus promotes ID to an arithmetic type before comparing it with 1001.
    EXPECT_EQ(+pupil.dm.RoomHdr.ID, 1001);

    pupil.dm.CloseApplication();
    // Closing the pupil's application must remove it from the teacher's attendee list.
    ASSERT_TRUE(PumpEventsUntil([&] { return !teacher.Sees(pupil.uid()); }));
}

TEST_F(ServerEndToEnd, OnlyAModeratorCanRemoveSomebody) {
    Client teacher, pupil;
    ASSERT_TRUE(teacher.Join(moderator()));
    ASSERT_TRUE(pupil.Join(participant(1)));
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Sees(pupil.uid()) && pupil.Sees(teacher.uid()); }));

    // A participant tries to kick the moderator; the checks below expect this to have no effect.
    pupil.dm.KickUser(teacher.uid(), "my turn");
    // A command sent after the kick arrives after it: once it is in, the kick had its chance.
    const int32_t typing = 1;
    pupil.dm.SendCommand(cmd::TypeNotification, &typing, sizeof typing);
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.commandsSeen == 1; }));
    // The teacher got no Kicked message from the pupil and its reader did not end.
    EXPECT_FALSE(teacher.log.Has(wm::Kicked, pupil.uid()));
    EXPECT_FALSE(teacher.log.Has(wm::ConnectionStatus, kReaderEnded));

    // The reason is sent with spaces around it, and the pupil must read it back trimmed.
    teacher.dm.KickUser(pupil.uid(), "  please reconnect later ");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.log.Has(wm::Kicked, teacher.uid()); }));
    EXPECT_EQ(pupil.dm.pblKickReason, "please reconnect later");
    // After the Kicked message, the pupil's reader must end, and the teacher must then drop the
    // pupil from its list.
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.log.Has(wm::ConnectionStatus, kReaderEnded); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return !teacher.Sees(pupil.uid()); }));
}

TEST_F(ServerEndToEnd, GrantsFromAModeratorReachEverybody) {
    Client teacher, pupil, other;
    ASSERT_TRUE(teacher.Join(moderator()));
    ASSERT_TRUE(pupil.Join(participant(1)));
    ASSERT_TRUE(other.Join(participant(2)));
    // Grants count only from listed moderators: everybody's list must be in.
    ASSERT_TRUE(PumpEventsUntil([&] {
        return teacher.Sees(pupil.uid()) && teacher.Sees(other.uid()) && pupil.Sees(teacher.uid()) &&
               other.Sees(teacher.uid());
    }));

    // A participant's grant is refused: nobody hears of it.
    other.dm.GiveBanVoiceBoard(true, true, other.uid());
    // The moderator sends two grants for the pupil that differ only in the second flag.
    teacher.dm.GiveBanVoiceBoard(true, true, pupil.uid());
    teacher.dm.GiveBanVoiceBoard(true, false, pupil.uid());
    // Looks for a VoiceRightChanged message with wParam 0 about the pupil in a client's log.
    auto granted = [&](Client& client) {
        for (const auto& m : client.log.messages)
            if (m.message == wm::VoiceRightChanged && m.wParam == 0 && m.lParam == static_cast<qintptr>(pupil.uid()))
                return true;
        return false;
    };
    // Waits until both the teacher and the pupil have logged that message and the pupil's session
    // allows the board.
    ASSERT_TRUE(PumpEventsUntil([&] { return granted(teacher) && granted(pupil) && pupil.dm.BoardAllowed; }));
    // No client may have logged any VoiceRightChanged about other, whose own request was refused.
    for (Client* client : {&teacher, &pupil, &other})
        for (const auto& m : client->log.messages)
            EXPECT_FALSE(m.message == wm::VoiceRightChanged && m.lParam == static_cast<qintptr>(other.uid()));

    // The status pack now shows the grant to everybody who asks.
    other.dm.GetClientStatusPack();
    // GetClientStatusPack refreshes other's attendee list; the wait ends once the pupil's entry
    // there shows both maySpeak and mayDraw.
    ASSERT_TRUE(PumpEventsUntil([&] {
        const Attendee* seen = other.dm.Attendees.Find(pupil.uid());
        return seen && seen->maySpeak && seen->mayDraw;
    }));
}

TEST_F(ServerEndToEnd, ASecondLoginEndsTheFirst) {
    Client first, second;
    ASSERT_TRUE(first.Join(participant(2)));
    // Both clients use the same participant link, so the second login is made under the first
    // one's user name.
    ASSERT_TRUE(second.Join(participant(2)));
    ASSERT_TRUE(PumpEventsUntil([&] { return first.log.Has(wm::ConnectionStatus, kReaderEnded); }));
    ASSERT_FALSE(first.ui.messages.empty());
    EXPECT_EQ(first.ui.messages.back().text,
              "You were disconnected from the server because \r\nyour username was just used on another computer.");
    // The newer login keeps its reader running.
    EXPECT_FALSE(second.log.Has(wm::ConnectionStatus, kReaderEnded));
}

TEST_F(ServerEndToEnd, WrongPasswordIsRefused) {
    Client intruder;
    StartInputs inputs = moderator();
    inputs.inputPassword = "guess";
    // Join must fail on the wrong password.
    EXPECT_FALSE(intruder.Join(inputs));
    ASSERT_FALSE(intruder.ui.messages.empty());
    // rfind with position 0 tests for a prefix, since the response code after it varies.
    EXPECT_EQ(intruder.ui.messages.back().text.rfind("Access Denied ! [with response code: ", 0), 0u);
    EXPECT_TRUE(intruder.ui.mainWindowClosed);
}

// Real client processes: the program without windows joins through a link.
TEST_F(ServerEndToEnd, ClientProgramsMeetAndHideThePasswordFromTheProcessList) {
    // A temporary HOME and temporary XDG directories keep the client processes away from the
    // user's real configuration and data.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    // Builds a kov8join link from the server, port, user name, password and room ID, separated by
    // commas.
    auto link = [](const StartInputs& in) {
        return QString::fromStdString("kov8join://" + in.inputServer + "," + std::to_string(in.inputPort) + "," +
                                      in.inputUsername + "," + in.inputPassword + "," +
                                      std::to_string(in.inputRoomID));
    };
    QProcess teacher, pupil;
    for (auto [process, inputs] : {std::pair{&teacher, &moderator()}, std::pair{&pupil, &participant(1)}}) {
        process->setProcessEnvironment(environment);
        process->start(KOVIRA_LIVE_PATH, {"--headless", link(*inputs)});
        ASSERT_TRUE(process->waitForStarted(5000));
    }
    std::string teacherSays;
    // Collects the teacher's standard output until it lists both attendees, waiting up to 20
    // seconds; on failure, the text collected so far is printed.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            teacher.waitForReadyRead(10);
            teacherSays += teacher.readAllStandardOutput().toStdString();
            return teacherSays.find("attendees: Demo Moderator, Demo Participant 1") != std::string::npos;
        },
        20s))
        << teacherSays;
    EXPECT_NE(teacherSays.find("entered room 1001 \"Demo classroom\" as Demo Moderator"), std::string::npos);

    // /proc/<pid>/cmdline holds the pupil's arguments as the process list shows them: the password
    // from the link must be gone, while --headless shows the file really was read.
    QFile commandLine(QString("/proc/%1/cmdline").arg(pupil.processId()));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QByteArray visible = commandLine.readAll();
    EXPECT_FALSE(visible.contains(QByteArray::fromStdString(participant(1).inputPassword))) << visible.toStdString();
    EXPECT_TRUE(visible.contains("--headless"));

    // After the pupil ends, the teacher's output must end with a line that lists only the
    // moderator.
    pupil.terminate();
    ASSERT_TRUE(pupil.waitForFinished(5000));
    ASSERT_TRUE(PumpEventsUntil([&] {
        teacher.waitForReadyRead(10);
        teacherSays += teacher.readAllStandardOutput().toStdString();
        return teacherSays.ends_with("attendees: Demo Moderator\n");
    })) << teacherSays;
    teacher.terminate();
    EXPECT_TRUE(teacher.waitForFinished(5000));
    // Neither the log on standard output nor the messages on standard error repeat a password.
    const QByteArray printed[] = {teacherSays.c_str() + teacher.readAll(), teacher.readAllStandardError(),
                                  pupil.readAllStandardOutput() + pupil.readAllStandardError()};
    for (const QByteArray& output : printed)
        for (const StartInputs* inputs : {&moderator(), &participant(1)})
            EXPECT_FALSE(output.contains(QByteArray::fromStdString(inputs->inputPassword))) << output.toStdString();
}

// The chat through the real server: public lines reach everybody, private
// ones only their two ends, and a late joiner gets the public lines from the log.
TEST_F(ServerEndToEnd, ChatLinesReachTheirAudience) {
    // Each chatter pairs a client with a ChatSession that writes entries into a recording sink;
    // chat is declared last because it is built from both. Said looks for an entry with exactly
    // the given text.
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
    // Not every pair of clients is checked, only the ones the chat checks below rely on.
    ASSERT_TRUE(PumpEventsUntil([&] {
        return teacher.client.Sees(pupil.client.uid()) && teacher.client.Sees(other.client.uid()) &&
               pupil.client.Sees(teacher.client.uid()) && other.client.Sees(pupil.client.uid());
    }));

    pupil.chat.SendPublicMessage("Good morning :-)");
    ASSERT_TRUE(PumpEventsUntil([&] { return teacher.Said("Good morning :-)") && other.Said("Good morning :-)"); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Said("Good morning :-)"); })); // the sender sees it relayed
    // The header of the teacher's last entry is the pupil's name, as the pupil's own attendee list
    // holds it.
    EXPECT_EQ(teacher.sink.entries.back().header, pupil.client.dm.Attendees.Find(pupil.client.uid())->name);

    // The public marker goes out after the private line, so once other has the marker, the private
    // line would already have reached it if it had been sent there.
    teacher.chat.SendPrivateMessage(pupil.client.uid(), "see me later");
    teacher.chat.SendPublicMessage("marker");
    ASSERT_TRUE(PumpEventsUntil([&] { return pupil.Said("see me later") && teacher.Said("see me later"); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return other.Said("marker"); })); // sent after the private line
    EXPECT_FALSE(other.Said("see me later"));
    for (const ChatEntry& entry : pupil.sink.entries) {
        // On the receiving end, a private line names its recipient as "to me (private)".
        if (entry.text == "see me later") {
            EXPECT_EQ(entry.recipient, "to me (private)");
        }
    }

    Chatter late;
    // The late client uses other's link, which ends other's session, as in
    // ASecondLoginEndsTheFirst.
    ASSERT_TRUE(late.client.Join(participant(2))); // takes over the other's login
    ASSERT_TRUE(PumpEventsUntil([&] { return late.Said("marker"); }));
    EXPECT_TRUE(late.Said("Good morning :-)"));
    // The public lines reach the late joiner from the log, but the private one does not.
    EXPECT_FALSE(late.Said("see me later"));
}

} // namespace
} // namespace kovira
