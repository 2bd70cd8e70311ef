// The four settings the client leaves for the printer: read from the INI file
// that QSettings writes (checked against the real QSettings), with unsafe
// values refused; and the log that is only written when its file exists.
#include "docprinter/monitor/IniReader.h"
#include "docprinter/monitor/MonitorLog.h"
#include "docprinter/monitor/MonitorSettings.h"

#include "PrinterTestSupport.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include <sys/stat.h>

using namespace kovira::docprinter;
using namespace kovira::test;

namespace {

// One line of an INI file and the value the reader should give for key v.
struct IniCase {
    const char* line;
    const char* value; // nullptr: the key is not read as a plain string
};

// Each line is written as QSettings would write it. Quotes keep surrounding spaces and protect
// commas and semicolons, backslash and \x escapes are decoded, a leading @@ stands for a literal
// @, and text after an unquoted semicolon is a comment. An unquoted comma or an @Variant value
// must leave v unread.
const IniCase kIniCases[] = {
    {"v=plain text", "plain text"},
    {"v =  spaced around  ", "spaced around"},
    {"v=\"  kept spaces  \"", "  kept spaces  "},
    {"v=\"a, b; c=d\"", "a, b; c=d"},
    {"v=tab\\there\\nnew line", "tab\there\nnew line"},
    {"v=back\\\\slash \\\"quoted\\\"", "back\\slash \"quoted\""},
    {"v=\\x44\\x6f\\x63", "Doc"},
    {"v=caf\\xe9", "caf\xC3\xA9"},
    {"v=/home/u/\xC3\xA9t\xC3\xA9/", "/home/u/\xC3\xA9t\xC3\xA9/"},
    {"v=@@at", "@at"},
    {"v=value ; a comment", "value"},
    {"v=", ""},
    {"v=a, b", nullptr},
    {"v=@Variant(\\0\\0\\0\\x7f)", nullptr},
};

} // namespace

TEST(IniReader, ReadsValuesAsQSettingsWritesThem) {
    for (const auto& c : kIniCases) {
        // Each line is wrapped in a [General] section, the only section the reader returns.
        const auto values = ParseIniGeneralSection(std::string("[General]\n") + c.line + "\n");
        const auto found = values.find("v");
        if (!c.value) {
            // A value that is not a plain string must be absent, not present as some other text.
            EXPECT_EQ(found, values.end()) << c.line;
        } else {
            ASSERT_NE(found, values.end()) << c.line;
            EXPECT_EQ(found->second, c.value) << c.line;
        }
    }
}

TEST(IniReader, OnlyTheGeneralSectionCounts) {
    // Keys before any section header count as General, and the [Other] section is skipped. The CR
    // before each LF is dropped, and the line starting with ; is a comment, so Port stays 5.
    const auto values = ParseIniGeneralSection("top=1\r\n[Other]\nHost=far\n[General]\r\nPort=5\r\n; Port=6\n");
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"top", "1"}, {"Port", "5"}}));
}

// The client writes the file with QSettings; whatever it writes must come back
// unchanged.
TEST(MonitorSettings, ReadsWhatQSettingsWrote) {
    TempFolder temp;
    const std::string path = SettingsFilePath(temp.Str());
    // The folder mixes a comma, quotes, a semicolon, an equals sign, multibyte UTF-8, a backslash
    // and a trailing space, each of which QSettings has to quote or escape.
    const std::string folder = "/tmp/Kovira Temp, \"x\"; y=z/\xC3\xA9\xE2\x82\xAC\\back/ ";
    {
        QSettings written(QString::fromStdString(path), QSettings::IniFormat);
        written.setValue("CurrentExportFolder", QString::fromStdString(folder));
        written.setValue("FileNamePattern", QString("@Slide_ "));
        written.setValue("Host", QString("127.0.0.1"));
        written.setValue("Port", 27777);
        // sync writes the file, and the enclosing scope makes QSettings release it before the
        // reader opens it.
        written.sync();
        ASSERT_EQ(written.status(), QSettings::NoError);
    }
    // Confirms that QSettings wrote to exactly the path SettingsFilePath computes from the base
    // folder.
    ASSERT_EQ(path, temp.Str() + "/KOVIRA DADUREREVOZUZU/Kovira Live 6 Document Loader.conf");
    MonitorSettings settings;
    std::string log;
    // Log lines arrive one at a time through the callback and are collected here with newlines.
    LoadMonitorSettings(path, settings, [&log](const std::string& line) { log += line + "\n"; });
    EXPECT_EQ(settings.exportFolder, folder);
    EXPECT_EQ(settings.fileNamePattern, "@Slide_ ");
    EXPECT_EQ(settings.host, "127.0.0.1");
    EXPECT_EQ(settings.port, 27777u);
    EXPECT_NE(log.find("port = 27777"), std::string::npos) << log;
}

struct RefusalCase {
    const char* name;
    std::optional<std::string> file; // nothing: there is no file
    MonitorSettings expected;
};

TEST(MonitorSettings, RefusedAndMissingValuesKeepWhatWasThere) {
    const MonitorSettings before{"/home/u/KoviraTemp/", "Old_", "127.0.0.1", 1234};
    // In every case the folder, host and port keep their starting values, while the file name
    // pattern ends up empty, even when no file exists.
    const RefusalCase cases[] = {
        {"a pattern with a slash", "[General]\nFileNamePattern=a/b\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"a pattern with ..", "[General]\nFileNamePattern=..x\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"an empty folder", "[General]\nCurrentExportFolder=\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"a port that is no number", "[General]\nPort=27777x\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"a NUL in the host", "[General]\nHost=127.0.0.1\\0evil\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"a folder over 500 bytes", "[General]\nCurrentExportFolder=/" + std::string(500, 'a') + "\n", {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
        {"no file at all", std::nullopt, {"/home/u/KoviraTemp/", "", "127.0.0.1", 1234}},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        const std::string path = temp.Str() + "/settings.conf";
        // A file is written only when the case supplies one, so the no-file case reads a missing
        // path.
        if (c.file) std::ofstream(path) << *c.file;
        MonitorSettings settings = before;
        LoadMonitorSettings(path, settings, [](const std::string&) {});
        EXPECT_EQ(settings.exportFolder, c.expected.exportFolder) << c.name;
        EXPECT_EQ(settings.fileNamePattern, c.expected.fileNamePattern) << c.name;
        EXPECT_EQ(settings.host, c.expected.host) << c.name;
        EXPECT_EQ(settings.port, c.expected.port) << c.name;
    }
}

// A plain open of a FIFO blocks until a writer appears. The test passes only if
// LoadMonitorSettings returns without waiting and leaves the values untouched.
TEST(MonitorSettings, AFifoInPlaceOfTheFileIsNotWaitedFor) {
    TempFolder temp;
    const std::string path = temp.Str() + "/settings.conf";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    MonitorSettings settings{"/home/u/KoviraTemp/", "Old_", "127.0.0.1", 1234};
    LoadMonitorSettings(path, settings, [](const std::string&) {});
    EXPECT_EQ(settings.exportFolder, "/home/u/KoviraTemp/");
    EXPECT_EQ(settings.port, 1234u);
}

TEST(MonitorLog, WritesOnlyIntoAFileThatExists) {
    TempFolder temp;
    const std::string path = temp.Str() + "/kovira.log";
    // The log never creates its file, so this line is dropped and the path stays absent.
    MonitorLog(path).Write("lost");
    EXPECT_FALSE(std::filesystem::exists(path));

    // Creating an empty file is what makes the later writes land.
    std::ofstream(path) << "";
    // Two separate MonitorLog objects both append rather than truncate, so both lines remain.
    MonitorLog(path).Write("first");
    MonitorLog(path).Write("second");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each line is a date and time, a tab, the text and a newline.
    const std::regex line("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tfirst\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tsecond\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}
