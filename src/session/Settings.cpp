/*
 * Loads and saves SessionSettings in a QSettings INI store. GetRegistrySettings reloads the file,
 * then five readers each fill one group of fields and replace missing or out-of-range values with
 * the struct's defaults. SetRegistrySettings writes the same keys through three writers and syncs,
 * reporting failure through the store's status. Pen width and colour are written only by
 * StoreWbSettings, and the proxy password is neither read nor written, so it stays whatever the
 * caller's struct holds.
 */
#include "Settings.h"

#include "SettingValues.h"

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace kovira {
namespace {

// The settings file keeps the proxy password out; a value of this name left
// by anything else is removed when the settings are written.
constexpr const char* LegacyProxyPasswordName = "ProxyPassword";

// ReadInteger gives −1 for a missing value, so each predicate also decides what missing means: for
// the frame rate −1 fails v <= 0 and gives 15, and a stored 40 fails v > 36 and also gives 15.
int32_t ReadWithFallback(QSettings& store, const char* name, bool (*useFallback)(int32_t), int32_t fallback) {
    const int32_t value = ReadInteger(store, name);
    return useFallback(value) ? fallback : value;
}

std::string ReadTextOr(QSettings& store, const char* name, const char* whenBlank) {
    std::string text = ReadText(store, name);
    // Whitespace-only text counts as blank, but text with content is returned untrimmed.
    if (QString::fromStdString(text).trimmed().isEmpty()) return whenBlank;
    return text;
}

// A port the proxy field can hold; anything else is taken as missing.
uint16_t ReadProxyPort(QSettings& store) {
    const int32_t port = ReadInteger(store, "ProxyPort");
    // A missing port reads as −1 and falls back to 1080, the same port as the struct default.
    if (port < 0 || port > 65535) return 1080;
    return static_cast<uint16_t>(port);
}

int32_t ReadPenColor(QSettings& store) {
    const QString text = QString::fromStdString(ReadText(store, "DefPenColor"));
    if (text.trimmed().isEmpty()) return 0;
    // Text that ColorFromText cannot turn into a colour also gives 0.
    return ColorFromText(text).value_or(0);
}

void ReadDisplaySettings(QSettings& store, SessionSettings& s) {
    // Only these two flags are true when absent, matching their struct defaults; every other
    // Boolean read in this file defaults to false.
    s.glb_ShowModeratorTips = ReadBoolean(store, "ShowModeratorTips8", true);
    s.DisableTouchInput = ReadBoolean(store, "DisableTouchInput", true);
    s.glb_BlockPopups = ReadBoolean(store, "BlockPopups");
    const int32_t maxChat = ReadInteger(store, "MaxChatSize");
    // Only −1 stands for missing and becomes 20480; other values are clamped, so 200000 gives
    // 102400 and −7 gives 0.
    s.pblMaxChatSize = std::clamp(maxChat == -1 ? 20480 : maxChat, 0, 102400);
    // A missing size (−1) or one below 10 gives 10.
    s.glb_ChatFontSize = std::max(ReadInteger(store, "ChatFontSize"), 10);
}

void ReadMediaSettings(QSettings& store, SessionSettings& s) {
    // Missing (−1) or negative device positions become 0.
    s.glb_AudioOutDeviceID = std::max(ReadInteger(store, "AudioOutDeviceID"), 0);
    s.glb_AudioInDeviceID = std::max(ReadInteger(store, "AudioInDeviceID"), 0);
    s.glb_AudioOutDeviceName = ReadText(store, "AudioOutDeviceName");
    s.glb_AudioInDeviceName = ReadText(store, "AudioInDeviceName");
    s.glb_CameraName = ReadText(store, "DefaultVideoCamera");
    // An empty name, from a missing key or empty text, falls back to DefaultCameraName.
    if (s.glb_CameraName.empty()) s.glb_CameraName = DefaultCameraName;
    s.glb_FrameRate = ReadWithFallback(
        store, "VideoFrameRate", [](int32_t v) { return v <= 0 || v > 36; }, 15);
    s.glb_VideoFrame_Width = ReadWithFallback(
        store, "VideoFrame_Width", [](int32_t v) { return v < 160; }, 320);
    s.glb_VideoFrame_Height = ReadWithFallback(
        store, "VideoFrame_Height", [](int32_t v) { return v < 120; }, 240);
    s.glb_KeyFrameRate = ReadWithFallback(
        store, "VideoKeyFrameRate", [](int32_t v) { return v <= 0 || v > 30; }, 5);
    // Kept in the file, but the video connection always runs at this rate.
    ReadInteger(store, "VideoMaxKbps");
    s.glb_VideoBPS = 128;
    s.glb_RecordingUserName = ReadTextOr(store, "RecorderUserName", DefaultRecordingUserName);
}

void ReadConnectionSettings(QSettings& store, SessionSettings& s) {
    s.Proxy.useProxy = ReadBoolean(store, "UseProxy");
    // Negative or missing proxy kinds become 0.
    s.Proxy.kind = std::max(ReadInteger(store, "SocksVersion"), 0);
    s.Proxy.host = ReadText(store, "ProxyHost");
    s.Proxy.port = ReadProxyPort(store);
    s.Proxy.authenticate = ReadBoolean(store, "ProxyAuthentication");
    s.Proxy.userName = ReadText(store, "ProxyUserName");
    s.glb_ConnectionSpeedBytePerSec =
        NormalizedConnectionSpeed(ReadInteger(store, "ConnectionSpeedBytesPerSec"));
}

void ReadNotificationSettings(QSettings& store, SessionSettings& s) {
    // Stored as the opposite "include" flag: a missing key reads false, which leaves ShareNoVideo
    // true as in the struct default.
    s.glb_ShareNoVideo = !ReadBoolean(store, "AppShareIncludeVideoWindows");
    s.glb_BeepOnUserConnect = ReadBoolean(store, "BeepOnUserConnect");
    s.glb_BeepOnUserDisconnect = ReadBoolean(store, "BeepOnUserDisconnect");
    s.glb_BeepOnNewMessage = ReadBoolean(store, "BeepOnNewMessage");
    s.glb_FlashOnActions = ReadBoolean(store, "FlashOnActions");
    s.glb_DonPopUpChatMessages = ReadBoolean(store, "DonPopUpChatMessages");
    s.glb_BeepOnMotions = ReadBoolean(store, "BeepOnUserMotions");
    s.glb_HideSystemMessagesInChat = ReadBoolean(store, "HideSystemMessagesInChat");
    s.pblNoPopupsOnPostIt = ReadBoolean(store, "NoPopUpsOnPostIt");
    s.glb_AppShare_QualityLevel = ReadWithFallback(
        store, "AppShare_QualityLevel", [](int32_t v) { return v < 0 || v > 3; }, 1);
    s.pblStoredPenWidth = ReadWithFallback(
        store, "DefPenWidth", [](int32_t v) { return v <= 0; }, 2);
    // The pen values are read here but written only by StoreWbSettings.
    s.pblStoredPenColor = ReadPenColor(store);
}

void ReadAudioSettings(QSettings& store, SessionSettings& s) {
    s.glb_UseAudioCatchup = ReadBoolean(store, "UseAudioCatchup");
    s.glb_AGC = ReadBoolean(store, "AGC");
    // Denoising and echo cancelling are stored as "No" flags, so an absent key leaves both on.
    s.glb_Denoise = !ReadBoolean(store, "NoDenoise");
    s.glb_UseEchoCanceller = !ReadBoolean(store, "NoAEC");
    s.glb_EchoTailLength = ReadWithFallback(
        store, "EchoTailLength", [](int32_t v) { return v < 0; }, 4096);
    s.glb_ShowRecordingReminder = ReadBoolean(store, "ShowRecReminder");
}

void WriteDisplayAndMedia(QSettings& store, const SessionSettings& s) {
    WriteBoolean(store, "HideSystemMessagesInChat", s.glb_HideSystemMessagesInChat);
    WriteBoolean(store, "ShowModeratorTips8", s.glb_ShowModeratorTips);
    // Each inverted field is written with the same inversion its reader undoes, so a write
    // followed by a read gives back the same value.
    WriteBoolean(store, "AppShareIncludeVideoWindows", !s.glb_ShareNoVideo);
    WriteBoolean(store, "DisableTouchInput", s.DisableTouchInput);
    WriteBoolean(store, "NoPopUpsOnPostIt", s.pblNoPopupsOnPostIt);
    WriteInteger(store, "AudioOutDeviceID", s.glb_AudioOutDeviceID);
    WriteInteger(store, "AudioInDeviceID", s.glb_AudioInDeviceID);
    WriteText(store, "AudioOutDeviceName", s.glb_AudioOutDeviceName);
    WriteText(store, "AudioInDeviceName", s.glb_AudioInDeviceName);
    WriteText(store, "DefaultVideoCamera", s.glb_CameraName);
    WriteInteger(store, "VideoFrameRate", s.glb_FrameRate);
    WriteInteger(store, "VideoKeyFrameRate", s.glb_KeyFrameRate);
    // The fixed 128 is stored under VideoMaxKbps, which the reader reads and then ignores.
    WriteInteger(store, "VideoMaxKbps", s.glb_VideoBPS);
    WriteInteger(store, "VideoFrame_Width", s.glb_VideoFrame_Width);
    WriteInteger(store, "VideoFrame_Height", s.glb_VideoFrame_Height);
    WriteText(store, "RecorderUserName", s.glb_RecordingUserName);
}

void WriteProxy(QSettings& store, const ProxySettings& proxy) {
    WriteBoolean(store, "UseProxy", proxy.useProxy);
    WriteInteger(store, "SocksVersion", proxy.kind);
    WriteText(store, "ProxyHost", proxy.host);
    // The uint16_t port widens to int32_t, so any port written here passes ReadProxyPort's range
    // check.
    WriteInteger(store, "ProxyPort", proxy.port);
    WriteBoolean(store, "ProxyAuthentication", proxy.authenticate);
    WriteText(store, "ProxyUserName", proxy.userName);
    store.remove(QString::fromLatin1(LegacyProxyPasswordName));
}

void WriteChatAndAudio(QSettings& store, const SessionSettings& s) {
    WriteInteger(store, "ChatFontSize", s.glb_ChatFontSize);
    WriteBoolean(store, "BlockPopups", s.glb_BlockPopups);
    WriteBoolean(store, "BeepOnUserConnect", s.glb_BeepOnUserConnect);
    WriteBoolean(store, "BeepOnUserDisconnect", s.glb_BeepOnUserDisconnect);
    WriteBoolean(store, "BeepOnNewMessage", s.glb_BeepOnNewMessage);
    WriteBoolean(store, "DonPopUpChatMessages", s.glb_DonPopUpChatMessages);
    WriteBoolean(store, "FlashOnActions", s.glb_FlashOnActions);
    WriteBoolean(store, "BeepOnUserMotions", s.glb_BeepOnMotions);
    WriteInteger(store, "MaxChatSize", s.pblMaxChatSize);
    WriteInteger(store, "AppShare_QualityLevel", s.glb_AppShare_QualityLevel);
    WriteBoolean(store, "AGC", s.glb_AGC);
    WriteBoolean(store, "NoDenoise", !s.glb_Denoise);
    WriteBoolean(store, "NoAEC", !s.glb_UseEchoCanceller);
    WriteInteger(store, "EchoTailLength", s.glb_EchoTailLength);
    WriteBoolean(store, "UseAudioCatchup", s.glb_UseAudioCatchup);
    WriteBoolean(store, "ShowRecReminder", s.glb_ShowRecordingReminder);
    // Written as held; only reading maps it onto the two known speeds.
    WriteInteger(store, "ConnectionSpeedBytesPerSec", s.glb_ConnectionSpeedBytePerSec);
}

} // namespace

bool operator==(const ProxySettings& a, const ProxySettings& b) {
    // The password takes part in equality though the file never holds it, so two settings that
    // differ only there compare unequal.
    return a.useProxy == b.useProxy && a.kind == b.kind && a.host == b.host && a.port == b.port &&
           a.authenticate == b.authenticate && a.userName == b.userName && a.password == b.password;
}

int32_t NormalizedConnectionSpeed(int32_t storedBytesPerSecond) {
    // Zero, negative and missing (−1) values mean normal; any other positive value, say 1000000,
    // becomes SlowConnectionSpeed.
    if (storedBytesPerSecond <= 0 || storedBytesPerSecond == NormalConnectionSpeed)
        return NormalConnectionSpeed;
    return SlowConnectionSpeed;
}

void GetRegistrySettings(QSettings& store, SessionSettings& settings) {
    // sync also reloads values another process changed in the file, so the readers see its current
    // content.
    store.sync();
    ReadDisplaySettings(store, settings);
    ReadMediaSettings(store, settings);
    ReadConnectionSettings(store, settings);
    ReadNotificationSettings(store, settings);
    ReadAudioSettings(store, settings);
    // The whiteboard scale is not stored; every read resets it to 1.
    settings.pblWBScaleState = 1;
}

bool SetRegistrySettings(QSettings& store, const SessionSettings& settings) {
    WriteDisplayAndMedia(store, settings);
    WriteProxy(store, settings.Proxy);
    WriteChatAndAudio(store, settings);
    // status is checked after sync so that a failed write of the file shows up as false.
    store.sync();
    return store.status() == QSettings::NoError;
}

bool StoreWbSettings(QSettings& store, int32_t penWidth, int32_t penColor) {
    // The colour is stored as text from ColorToText, the form ReadPenColor parses back with
    // ColorFromText.
    WriteInteger(store, "DefPenWidth", penWidth);
    WriteText(store, "DefPenColor", ColorToText(penColor).toStdString());
    store.sync();
    return store.status() == QSettings::NoError;
}

std::unique_ptr<QSettings> OpenSettingsFile() {
    // Named by hand: Qt's own INI location for an organisation ends in ".ini".
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // IniFormat is given explicitly, so the store is a text file on every platform.
    return std::make_unique<QSettings>(folder + QStringLiteral("/KOVIRA DADUREREVOZUZU/Kovira Live 8.2.conf"),
                                       QSettings::IniFormat);
}

} // namespace kovira
