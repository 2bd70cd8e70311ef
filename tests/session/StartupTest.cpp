/*
 * Checks how the start parameter is classified and unpacked into start inputs, how join links and
 * launch files fill those inputs, the update-check helpers, and the desktop registration. It also
 * checks the login path when the server reports a newer version. The parameter tests call
 * ParseParamStr directly with a fresh StartInputs each time. The last test drives a whole session
 * start against a scripted server and answers the update question both ways.
 */
#include "SessionFixture.h"
#include "session/DesktopIntegration.h"
#include "session/ProfileIni.h"
#include "session/StartupParameters.h"
#include "session/UpdateCheck.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace kovira {
namespace {

using test::ScriptedServer;
using test::SessionTest;

// Each case gives the raw parameter, the option it must be classified as, and the cleaned form
// written to pure. Blank input is none. Both slash styles and any case of the stream scheme become
// an http address with the trailing separator dropped. The launch-file extension matches in any
// case. A file URL loses its scheme. Any other path, with or without an extension, is a recording.
TEST(StartParameter, JoinAndStreamLinksAndFiles) {
    struct Case {
        std::string param;
        int32_t option;
        std::string pure;
    };
    const Case cases[] = {
        {"", soNone, ""},
        {"   ", soNone, ""},
        {"kov8url://host/rec/1", soStreamLink, "http://host/rec/1"},
        {"KOV8URL:\\\\host\\rec\\1\\", soStreamLink, "http://host/rec/1"},
        {"/home/ann/Lesson.KOVIRA8", soLaunchFile, "/home/ann/Lesson.KOVIRA8"},
        {"/home/ann/lesson.kv8", soRecording, "/home/ann/lesson.kv8"},
        {"/home/ann/lesson", soRecording, "/home/ann/lesson"},
        {"/home/ann.d/lesson", soRecording, "/home/ann.d/lesson"},
        {"file:///home/ann/lesson.kv8", soRecording, "/home/ann/lesson.kv8"},
        {"kov8join://h/#x", soJoinLink, "h#x"},
    };
    for (const auto& c : cases) {
        std::string pure;
        StartInputs inputs;
        EXPECT_EQ(ParseParamStr(c.param, pure, inputs), c.option) << c.param;
        EXPECT_EQ(pure, c.pure) << c.param;
    }
}

// Link fields come in the order host, port, user, password, room, token, second port, third port,
// as the second case shows, while StartInputs lists the three ports first. The defaults 9910, 3301
// and 443 stay only when a field is absent; a field that is present but empty or not a number
// becomes 0, as in the fifth case.
TEST(StartParameter, JoinLinkFields) {
    struct Case {
        std::string param;
        StartInputs expected;
    };
    const Case cases[] = {
        // One slash too many, the scheme in mixed case.
        {"Kov8Join:///class.example,9910,ann,secret,12,tok",
         {"class.example", 9910, 3301, 443, "ann", "secret", 12, "tok"}},
        {"kov8join://h,1,u,p,2,t,3,4", {"h", 1, 3, 4, "u", "p", 2, "t"}},
        // Quotes group, blanks outside them separate, missing fields keep defaults.
        {"kov8join://h,9910,\"Ann Lee\",\"a,b \"\"c\"\"\",7", {"h", 9910, 3301, 443, "Ann Lee", "a,b \"c\"", 7, ""}},
        {"kov8join://h 9910 u p 5", {"h", 9910, 3301, 443, "u", "p", 5, ""}},
        {"kov8join://h,port,u,p,room,,x,", {"h", 0, 0, 0, "u", "p", 0, ""}},
        {"kov8join://h", {"h", 9910, 3301, 443, "", "", 0, ""}},
    };
    for (const auto& c : cases) {
        std::string pure;
        StartInputs inputs;
        EXPECT_EQ(ParseParamStr(c.param, pure, inputs), soJoinLink) << c.param;
        EXPECT_EQ(inputs, c.expected) << c.param;
    }
    // Percent escapes are decoded pair by pair, and an incomplete escape at the end, here %2, is
    // kept as literal text.
    EXPECT_EQ(PercentDecode("kov8join%3A%2F%2Fh%2C1%2Cu%20x%2"), "kov8join://h,1,u x%2");
}

// Only the launch section is read: its name and keys match in any case, blanks are trimmed and
// CRLF is accepted. 0x26B7 is read as hex (9911) and quotes are removed. The value runs from the
// first '=' on, so the password keeps '=' and ';'. RoomId 'twelve' gives 0, and the first Server
// beats the later one.
TEST(StartParameter, LaunchFiles) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Lesson.kovira8").toStdString();
    std::ofstream(path) << "; a comment\n[Other]\nServer=wrong\n"
                        << "[sessionlaunchfile]\r\n SERVER = class.example \r\nport=0x26B7\r\n"
                        << "Username=\"Ann Lee\"\r\nPassword=p=w;x\r\nRoomId=twelve\r\nToken=abc\r\nPort3=8443\r\n"
                        << "Server=second\r\n";
    std::string pure;
    StartInputs inputs;
    ASSERT_EQ(ParseParamStr(path, pure, inputs), soLaunchFile);
    EXPECT_EQ(inputs, (StartInputs{"class.example", 9911, 3301, 8443, "Ann Lee", "p=w;x", 0, "abc"}));

    // A missing launch file is still classified by its extension, and the inputs left by the
    // previous call are reset to a default StartInputs.
    ASSERT_EQ(ParseParamStr(dir.filePath("missing.kovira8").toStdString(), pure, inputs), soLaunchFile);
    EXPECT_EQ(inputs, StartInputs{});
}

TEST(UpdateCheck, DatesVersionsAndTheDownloadPage) {
    // Month names in any case become two digits after the year, an unknown month is kept
    // uppercased between year and day, and a one-digit day or empty text yields eight zeros.
    EXPECT_EQ(VersionDateDigits("Mar-01-2014"), "20140301");
    EXPECT_EQ(VersionDateDigits("dec-31-1999"), "19991231");
    EXPECT_EQ(VersionDateDigits("Foo-02-2020"), "2020FOO02");
    EXPECT_EQ(VersionDateDigits("Mar-1-2014"), "00000000");
    EXPECT_EQ(VersionDateDigits(""), "00000000");
    EXPECT_TRUE(LooksLikeVersion("8.1.2.30"));
    // Only dotted digits pass as a version; text with any other character, and empty text, are
    // rejected.
    EXPECT_FALSE(LooksLikeVersion("8.1; rm -rf ~"));
    EXPECT_FALSE(LooksLikeVersion(""));
    const std::string page = DownloadPageAddress("9.1", "Jan-02-2030");
    EXPECT_NE(page.find("?topic=plugindownload&v=9.1&vd=Jan-02-2030"), std::string::npos) << page;
}

// Sets an environment variable for the lifetime of the object.
class EnvironmentOverride {
public:
    // Remembers whether the variable existed and its old value, so the destructor can restore it,
    // or unset it rather than leave an empty value behind.
    EnvironmentOverride(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~EnvironmentOverride() {
        if (had_) qputenv(name_, saved_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray saved_;
};

TEST(Registration, DesktopFilesAreValid) {
    QTemporaryDir dataHome;
    // The desktop tools started by the registration must not touch the real
    // user's associations.
    bool registered;
    {
        const EnvironmentOverride config("XDG_CONFIG_HOME", dataHome.filePath("config"));
        const EnvironmentOverride data("XDG_DATA_HOME", dataHome.path());
        // The overrides live only in this block, so the environment is restored before an
        // assertion can end the test early.
        registered = RegisterFileTypes("/opt/kovira live/kovira-live", dataHome.path());
    }
    ASSERT_TRUE(registered);
    const QString files = dataHome.filePath("applications/kovira-live.desktop");
    const QString links = dataHome.filePath("applications/kovira-live-links.desktop");
    ASSERT_TRUE(QFile::exists(files));
    ASSERT_TRUE(QFile::exists(links));
    QFile entry(links);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = entry.readAll();
    // The program path contains a blank, so the Exec line must quote it; %u passes the clicked
    // link as one argument.
    EXPECT_TRUE(text.contains("Exec=\"/opt/kovira live/kovira-live\" %u"));
    EXPECT_TRUE(text.contains("x-scheme-handler/kov8join;x-scheme-handler/kov8url;"));
    EXPECT_TRUE(QFile::exists(dataHome.filePath("mime/packages/kovira-live.xml")));
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) GTEST_SKIP() << "desktop-file-utils missing";
    for (const QString& file : {files, links}) {
        QProcess validate;
        validate.start("desktop-file-validate", {file});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
}

// The server announces a newer version: the user is asked, and either goes
// on with the login or gets the download page.
TEST_F(SessionTest, NewerServerVersionOffersTheUpdate) {
    // No is answered first, so the login completes and the start reports success; with Yes no
    // login follows and the start reports failure.
    for (const auto answer : {MsgResult::No, MsgResult::Yes}) {
        ui.answer = answer;
        ui.messages.clear();
        started.reset();
        dm.StartSession(Inputs(), [this](bool ok) { started = ok; });
        TcpSocket connection = server.Accept();
        ASSERT_TRUE(connection.IsOpen());
        TVersionInfo ours{};
        // The client's own version record arrives first and must be drained before the server's
        // newer one is sent.
        connection.ReadExact(&ours, sizeof ours);
        TVersionInfo theirs{};
        theirs.Version.SetText("9.1");
        theirs.Date.SetText("Jan-02-2030");
        ScriptedServer::Send(connection, 0, 0, 0, test::BytesOf(theirs));
        // After the update is declined the client goes on with the login: one type byte and the
        // login structure, answered by the server record.
        if (answer == MsgResult::No) {
            uint8_t type;
            ScriptedServer::ReadRaw(connection, &type, 1);
            TSimpleLoginStructure login{};
            ScriptedServer::ReadRaw(connection, &login, sizeof login);
            const auto record = test::ServerRecord(42, 1500);
            ScriptedServer::Send(connection, 0, 0, 0, test::BytesOf(record));
        }
        ASSERT_TRUE(test::PumpEventsUntil([&] { return started.has_value(); }));
        EXPECT_EQ(*started, answer == MsgResult::No);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages.front().text.find("An optional virtual classroom update is vailable."), std::string::npos);
        if (answer == MsgResult::Yes) {
            ASSERT_EQ(ui.openedUrls.size(), 1u);
            EXPECT_NE(ui.openedUrls[0].find("v=9.1&vd=Jan-02-2030"), std::string::npos);
            // rfind with position 0 checks that the last message starts with the update request
            // naming the server's version.
            EXPECT_EQ(ui.messages.back().text.rfind("Please update your Kovira Live App to version 9.1", 0), 0u);
        }
        dm.CloseApplication();
    }
}

} // namespace
} // namespace kovira
