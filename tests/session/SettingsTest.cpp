/*
 * Tests how session settings are read from and written to an INI file through QSettings. Each test
 * gets a temporary directory: WriteRaw puts hand-written lines under [General], while Read and
 * Write open a fresh QSettings on the same path and call GetRegistrySettings or
 * SetRegistrySettings. The parameterised suites store one value, or none, under a key and check
 * the field it lands in, covering defaults for missing values, fallbacks for unreadable ones and
 * range limits. The other tests cover blank texts, pen colour text, round trips of every field,
 * the key names as written, the proxy password staying out of the file and where the settings file
 * lives.
 */
#include "session/Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kovira {
namespace {

// A settings file of its own per test, written as raw text where a test
// needs values the program itself would never write.
class SettingsFile : public ::testing::Test {
  protected:
    // The file lives in the fixture's temporary directory, so each test starts without one.
    QString Path() const { return dir_.filePath("settings.conf"); }

    void WriteRaw(const std::string& lines) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate replaces whatever an earlier call wrote, so a test can rewrite the file several
        // times. [General] is the section QSettings uses for keys outside any group, so these
        // lines read as top-level keys.
        file.write(QByteArray::fromStdString("[General]\n" + lines));
    }

    std::string RawText() const {
        QFile file(Path());
        // A missing file reads as empty text.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

    SessionSettings Read() {
        // A fresh QSettings on every call reads the file as it is now on disk, including the lines
        // WriteRaw has just written.
        QSettings store(Path(), QSettings::IniFormat);
        SessionSettings settings;
        GetRegistrySettings(store, settings);
        return settings;
    }

    bool Write(const SessionSettings& settings) {
        QSettings store(Path(), QSettings::IniFormat);
        // The QSettings is destroyed on return, which writes its changes out, so RawText right
        // after Write sees them.
        return SetRegistrySettings(store, settings);
    }

    QTemporaryDir dir_;
};

// One stored value (or none) and what a field reads from it.
template <typename T> struct ReadCase {
    // The key as written to the file.
    const char* name;
    std::optional<const char*> stored; // nothing: the value is missing
    // Picks the field that the key is read into.
    std::function<T(const SessionSettings&)> field;
    T expected;
};

// gtest uses this to name the parameter in failure output, for example MaxChatSize=12abc or
// ChatFontSize=<missing>.
template <typename T> void PrintTo(const ReadCase<T>& c, std::ostream* os) {
    *os << c.name << "=" << (c.stored ? *c.stored : "<missing>");
}

template <typename T>
class ReadingRule : public SettingsFile, public ::testing::WithParamInterface<ReadCase<T>> {
  protected:
    void Check() {
        const ReadCase<T>& c = this->GetParam();
        // A missing value leaves only the [General] header in the file.
        WriteRaw(c.stored ? std::string(c.name) + "=" + *c.stored + "\n" : std::string());
        EXPECT_EQ(c.field(Read()), c.expected);
    }
};

using IntegerCase = ReadCase<int64_t>;
using BooleanCase = ReadCase<bool>;

class IntegerNormalisation : public ReadingRule<int64_t> {};
TEST_P(IntegerNormalisation, ReadsAsTheRulesSay) {
    Check();
}

// Each selector returns one field, so a single case type can check many fields.
const auto MaxChat = [](const SessionSettings& s) { return s.pblMaxChatSize; };
const auto FontSize = [](const SessionSettings& s) { return s.glb_ChatFontSize; };
const auto AudioOut = [](const SessionSettings& s) { return s.glb_AudioOutDeviceID; };
const auto AudioIn = [](const SessionSettings& s) { return s.glb_AudioInDeviceID; };
const auto FrameRate = [](const SessionSettings& s) { return s.glb_FrameRate; };
const auto Width = [](const SessionSettings& s) { return s.glb_VideoFrame_Width; };
const auto Height = [](const SessionSettings& s) { return s.glb_VideoFrame_Height; };
const auto KeyFrames = [](const SessionSettings& s) { return s.glb_KeyFrameRate; };
const auto VideoBps = [](const SessionSettings& s) { return s.glb_VideoBPS; };
const auto ProxyKind = [](const SessionSettings& s) { return s.Proxy.kind; };
const auto ProxyPort = [](const SessionSettings& s) { return s.Proxy.port; };
const auto Speed = [](const SessionSettings& s) { return s.glb_ConnectionSpeedBytePerSec; };
const auto Quality = [](const SessionSettings& s) { return s.glb_AppShare_QualityLevel; };
const auto PenWidth = [](const SessionSettings& s) { return s.pblStoredPenWidth; };
const auto EchoTail = [](const SessionSettings& s) { return s.glb_EchoTailLength; };

// Worked cases: MaxChatSize 500000 gives 102400, while 102400 stays as it is. -5 gives 0, but -1
// gives the default 20480. 12abc, 99999999999 and a quoted "1,2" give 20480, and " 300 " reads as
// 300. VideoFrameRate 37 and 0 give 15, while 36 stays. Width 159 gives 320, while 160 stays.
// VideoMaxKbps 512 reads as 128. ProxyPort 70000 and -2 give 1080, while 0 stays. Speeds 0,
// 5242880 and "fast" read as normal; 1000000 and 656000 read as slow.
INSTANTIATE_TEST_SUITE_P(
    Settings, IntegerNormalisation,
    ::testing::Values(
        IntegerCase{"MaxChatSize", "500000", MaxChat, 102400}, IntegerCase{"MaxChatSize", {}, MaxChat, 20480},
        IntegerCase{"MaxChatSize", "-5", MaxChat, 0}, IntegerCase{"MaxChatSize", "-1", MaxChat, 20480},
        IntegerCase{"MaxChatSize", "102400", MaxChat, 102400},
        IntegerCase{"MaxChatSize", "12abc", MaxChat, 20480},
        IntegerCase{"MaxChatSize", "99999999999", MaxChat, 20480},
        IntegerCase{"MaxChatSize", "\"1,2\"", MaxChat, 20480},
        IntegerCase{"MaxChatSize", " 300 ", MaxChat, 300}, IntegerCase{"ChatFontSize", "9", FontSize, 10},
        IntegerCase{"ChatFontSize", {}, FontSize, 10}, IntegerCase{"ChatFontSize", "14", FontSize, 14},
        IntegerCase{"AudioOutDeviceID", "-3", AudioOut, 0}, IntegerCase{"AudioOutDeviceID", "2", AudioOut, 2},
        IntegerCase{"AudioInDeviceID", {}, AudioIn, 0}, IntegerCase{"AudioInDeviceID", "1", AudioIn, 1},
        IntegerCase{"VideoFrameRate", "37", FrameRate, 15},
        IntegerCase{"VideoFrameRate", "36", FrameRate, 36}, IntegerCase{"VideoFrameRate", "0", FrameRate, 15},
        IntegerCase{"VideoFrame_Width", "159", Width, 320},
        IntegerCase{"VideoFrame_Width", "160", Width, 160},
        IntegerCase{"VideoFrame_Height", "119", Height, 240},
        IntegerCase{"VideoFrame_Height", "120", Height, 120},
        IntegerCase{"VideoKeyFrameRate", "31", KeyFrames, 5},
        IntegerCase{"VideoKeyFrameRate", "30", KeyFrames, 30},
        IntegerCase{"VideoKeyFrameRate", "0", KeyFrames, 5},
        IntegerCase{"VideoMaxKbps", "512", VideoBps, 128}, IntegerCase{"SocksVersion", {}, ProxyKind, 0},
        IntegerCase{"SocksVersion", "-7", ProxyKind, 0}, IntegerCase{"SocksVersion", "3", ProxyKind, 3},
        IntegerCase{"SocksVersion", "7", ProxyKind, 7}, IntegerCase{"ProxyPort", {}, ProxyPort, 1080},
        IntegerCase{"ProxyPort", "8080", ProxyPort, 8080}, IntegerCase{"ProxyPort", "0", ProxyPort, 0},
        IntegerCase{"ProxyPort", "70000", ProxyPort, 1080}, IntegerCase{"ProxyPort", "-2", ProxyPort, 1080},
        IntegerCase{"ConnectionSpeedBytesPerSec", {}, Speed, NormalConnectionSpeed},
        IntegerCase{"ConnectionSpeedBytesPerSec", "0", Speed, NormalConnectionSpeed},
        IntegerCase{"ConnectionSpeedBytesPerSec", "5242880", Speed, NormalConnectionSpeed},
        IntegerCase{"ConnectionSpeedBytesPerSec", "1000000", Speed, SlowConnectionSpeed},
        IntegerCase{"ConnectionSpeedBytesPerSec", "656000", Speed, SlowConnectionSpeed},
        IntegerCase{"ConnectionSpeedBytesPerSec", "fast", Speed, NormalConnectionSpeed},
        IntegerCase{"AppShare_QualityLevel", "4", Quality, 1},
        IntegerCase{"AppShare_QualityLevel", "-1", Quality, 1},
        IntegerCase{"AppShare_QualityLevel", "0", Quality, 0},
        IntegerCase{"AppShare_QualityLevel", "3", Quality, 3}, IntegerCase{"DefPenWidth", "0", PenWidth, 2},
        IntegerCase{"DefPenWidth", "5", PenWidth, 5}, IntegerCase{"EchoTailLength", "-1", EchoTail, 4096},
        IntegerCase{"EchoTailLength", "0", EchoTail, 0},
        IntegerCase{"EchoTailLength", "1024", EchoTail, 1024}));

class BooleanReading : public ReadingRule<bool> {};
TEST_P(BooleanReading, ReadsAsTheRulesSay) {
    Check();
}

const auto Tips = [](const SessionSettings& s) { return s.glb_ShowModeratorTips; };
const auto Touch = [](const SessionSettings& s) { return s.DisableTouchInput; };
const auto Denoise = [](const SessionSettings& s) { return s.glb_Denoise; };
const auto Echo = [](const SessionSettings& s) { return s.glb_UseEchoCanceller; };
const auto ShareNoVideo = [](const SessionSettings& s) { return s.glb_ShareNoVideo; };
const auto UseProxy = [](const SessionSettings& s) { return s.Proxy.useProxy; };
const auto BeepConnect = [](const SessionSettings& s) { return s.glb_BeepOnUserConnect; };

// NoDenoise, NoAEC and AppShareIncludeVideoWindows are stored inverted: a missing value reads as
// true and 1 reads as false in glb_Denoise, glb_UseEchoCanceller and glb_ShareNoVideo. UseProxy
// takes 1, true and 2 as true; BeepOnUserConnect reads yes as false.
INSTANTIATE_TEST_SUITE_P(
    Settings, BooleanReading,
    ::testing::Values(
        BooleanCase{"ShowModeratorTips8", {}, Tips, true},
        BooleanCase{"ShowModeratorTips8", "0", Tips, false},
        // present but unreadable: the reading fallback, not the missing-value default
        BooleanCase{"ShowModeratorTips8", "maybe", Tips, false},
        BooleanCase{"DisableTouchInput", {}, Touch, true},
        BooleanCase{"DisableTouchInput", "0", Touch, false}, BooleanCase{"NoDenoise", {}, Denoise, true},
        BooleanCase{"NoDenoise", "1", Denoise, false}, BooleanCase{"NoAEC", {}, Echo, true},
        BooleanCase{"NoAEC", "1", Echo, false},
        BooleanCase{"AppShareIncludeVideoWindows", {}, ShareNoVideo, true},
        BooleanCase{"AppShareIncludeVideoWindows", "1", ShareNoVideo, false},
        BooleanCase{"UseProxy", {}, UseProxy, false}, BooleanCase{"UseProxy", "1", UseProxy, true},
        BooleanCase{"UseProxy", "true", UseProxy, true}, BooleanCase{"UseProxy", "2", UseProxy, true},
        BooleanCase{"BeepOnUserConnect", "0", BeepConnect, false},
        BooleanCase{"BeepOnUserConnect", "yes", BeepConnect, false}));

// An empty file, and a file holding only an unknown key, both read as equal to a default
// SessionSettings.
TEST_F(SettingsFile, NothingStoredGivesTheDefaults) {
    EXPECT_EQ(Read(), SessionSettings{});
    WriteRaw("Junk=1\n");
    EXPECT_EQ(Read(), SessionSettings{});
}

TEST_F(SettingsFile, TextsFallBackWhenBlank) {
    // An empty camera name and a recorder name of only spaces both fall back to their defaults.
    WriteRaw("DefaultVideoCamera=\nRecorderUserName=\"   \"\n");
    SessionSettings settings = Read();
    EXPECT_EQ(settings.glb_CameraName, "Default");
    EXPECT_EQ(settings.glb_RecordingUserName, "Session Recorder (Robot)");

    // A text that is not blank keeps its surrounding spaces.
    WriteRaw("DefaultVideoCamera=USB Cam\nRecorderUserName=\" Robbie \"\nProxyHost=proxy,corp\n");
    settings = Read();
    EXPECT_EQ(settings.glb_CameraName, "USB Cam");
    EXPECT_EQ(settings.glb_RecordingUserName, " Robbie ");
    EXPECT_EQ(settings.Proxy.host, "proxy,corp"); // a hand-edited comma is not a list
}

TEST_F(SettingsFile, PenColourTextReadsAsAColourValue) {
    // Colour text comes as names, #rrggbb, three-digit #rgb, $ hex, 0x hex or decimal. The
    // expected values put red in the low byte: #00ff00 gives 0x0000FF00 and #f80 gives 0x000088FF.
    // Empty text, unknown words and a five-digit # value read as 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"red", 0x000000FF},
        {"Blue", 0x00FF0000},
        {"#00ff00", 0x0000FF00},
        {"#f80", 0x000088FF},
        {"$00FF0000", 0x00FF0000},
        {"0x80", 0x00000080},
        {"255", 255},
        {"-16777201", -16777201},
        {"nonsense", 0},
        {"#12345", 0},
    };
    for (const auto& [text, expected] : cases) {
        // The value is quoted, as the program's own writes would be.
        WriteRaw(std::string("DefPenColor=\"") + text + "\"\n");
        EXPECT_EQ(Read().pblStoredPenColor, expected) << text;
    }
}

TEST_F(SettingsFile, PenSettingsWrittenByTheWhiteboardReadBack) {
    // The colours include a negative value and one above 24 bits; each one StoreWbSettings writes
    // with width 7 must read back unchanged.
    for (int32_t color : {0, 0x000000FF, 0x00123456, 0x00FFFFFF, -16777201, 0x1FFFFFFF}) {
        QSettings store(Path(), QSettings::IniFormat);
        ASSERT_TRUE(StoreWbSettings(store, 7, color));
        const SessionSettings settings = Read();
        EXPECT_EQ(settings.pblStoredPenColor, color) << ColorToText(color).toStdString();
        EXPECT_EQ(settings.pblStoredPenWidth, 7);
    }
}

// Every value differs from its default and survives its reading rule.
SessionSettings EveryValueChanged() {
    SessionSettings s;
    s.glb_ShowModeratorTips = false;
    s.DisableTouchInput = false;
    s.glb_BlockPopups = true;
    s.pblMaxChatSize = 4096;
    s.glb_ChatFontSize = 13;
    s.glb_AudioOutDeviceID = 2;
    s.glb_AudioInDeviceID = 3;
    // This text and the recorder name carry commas, quotes, @Variant, INI comment signs, =, a
    // backslash, a newline and a non-ASCII letter, all of which must survive the file's escaping.
    s.glb_CameraName = "Cam, \"front\" @Variant(1) ; # = é";
    s.glb_FrameRate = 25;
    s.glb_VideoFrame_Width = 640;
    s.glb_VideoFrame_Height = 480;
    s.glb_KeyFrameRate = 10;
    s.glb_RecordingUserName = " Robot\\one\nline two ";
    s.Proxy = {true, svSocks5, "proxy.example,org", 3128, true, "user=name;x", "pass"};
    // SlowConnectionSpeed is one of the two speeds that read back unchanged.
    s.glb_ConnectionSpeedBytePerSec = SlowConnectionSpeed;
    s.glb_ShareNoVideo = false;
    s.glb_BeepOnUserConnect = true;
    s.glb_BeepOnUserDisconnect = true;
    s.glb_BeepOnNewMessage = true;
    s.glb_FlashOnActions = true;
    s.glb_DonPopUpChatMessages = true;
    s.glb_BeepOnMotions = true;
    s.glb_HideSystemMessagesInChat = true;
    s.pblNoPopupsOnPostIt = true;
    s.glb_AppShare_QualityLevel = 3;
    s.glb_UseAudioCatchup = true;
    s.glb_AGC = true;
    s.glb_Denoise = false;
    s.glb_UseEchoCanceller = false;
    s.glb_EchoTailLength = 2048;
    s.glb_ShowRecordingReminder = true;
    return s;
}

TEST_F(SettingsFile, EveryValueSurvivesWriteAndRead) {
    const SessionSettings written = EveryValueChanged();
    ASSERT_TRUE(Write(written));

    SessionSettings read;
    read.Proxy.password = "pass"; // the keyring's part, which the file does not carry
    QSettings store(Path(), QSettings::IniFormat);
    // A non-default starting point shows that the read overwrites every field the file carries.
    GetRegistrySettings(store, read);
    EXPECT_EQ(read, written);

    // The pen is the whiteboard's: writing the session's settings keeps it.
    ASSERT_TRUE(StoreWbSettings(store, 9, 0x00336699));
    // Writing the session's settings again must leave the whiteboard's width 9 and colour in
    // place.
    ASSERT_TRUE(Write(written));
    const SessionSettings again = Read();
    EXPECT_EQ(again.pblStoredPenWidth, 9);
    EXPECT_EQ(again.pblStoredPenColor, 0x00336699);
}

TEST_F(SettingsFile, ValuesAreWrittenUnderTheirNamesAsNumbersAndText) {
    SessionSettings settings = EveryValueChanged();
    ASSERT_TRUE(Write(settings));
    const std::string text = RawText();
    // These lines fix the key names and the stored forms. Booleans are written as 0 or 1, with the
    // inverted keys written as 1 for false fields. svSocks5 is written as SocksVersion 3, and
    // VideoMaxKbps as 128.
    for (const char* line : {"MaxChatSize=4096\n", "UseProxy=1\n", "NoDenoise=1\n", "NoAEC=1\n",
                             "AppShareIncludeVideoWindows=1\n", "ShowModeratorTips8=0\n", "SocksVersion=3\n",
                             "ProxyPort=3128\n", "ConnectionSpeedBytesPerSec=656000\n", "VideoMaxKbps=128\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(SettingsFile, AnOddSpeedBecomesSlowAndIsWrittenBackSo) {
    // 1000000 reads as slow and is written back as 656000.
    WriteRaw("ConnectionSpeedBytesPerSec=1000000\n");
    const SessionSettings settings = Read();
    EXPECT_EQ(settings.glb_ConnectionSpeedBytePerSec, SlowConnectionSpeed);
    ASSERT_TRUE(Write(settings));
    EXPECT_NE(RawText().find("ConnectionSpeedBytesPerSec=656000\n"), std::string::npos);
}

TEST_F(SettingsFile, TheProxyPasswordNeverReachesTheFile) {
    WriteRaw("ProxyPassword=left-over-secret\n");
    SessionSettings settings = Read();
    // A ProxyPassword left in the file is ignored on reading.
    EXPECT_EQ(settings.Proxy.password, ""); // not read from the file

    settings.Proxy = {true, svSocks5, "proxy.local", 1080, true, "alice", "Tr0ub4dor&3"};
    ASSERT_TRUE(Write(settings));
    const std::string text = RawText();
    // Writing takes out the stale ProxyPassword key as well, and neither password appears in any
    // form.
    EXPECT_EQ(text.find("Tr0ub4dor"), std::string::npos);
    EXPECT_EQ(text.find("left-over-secret"), std::string::npos);
    EXPECT_EQ(text.find("ProxyPassword"), std::string::npos);

    // Reading again keeps the password the program holds.
    QSettings store(Path(), QSettings::IniFormat);
    // The file holds no password, so the one already in settings stays.
    GetRegistrySettings(store, settings);
    EXPECT_EQ(settings.Proxy.password, "Tr0ub4dor&3");
}

TEST(SettingsLocation, TheUsersFileIsNamedAfterTheProduct) {
    // The store must use INI format and sit in the product's folder under the product's file name.
    const auto store = OpenSettingsFile();
    EXPECT_EQ(store->format(), QSettings::IniFormat);
    EXPECT_TRUE(store->fileName().endsWith("/KOVIRA DADUREREVOZUZU/Kovira Live 8.2.conf"))
        << store->fileName().toStdString();
}

} // namespace
} // namespace kovira
