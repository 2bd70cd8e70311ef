#pragma once

// The user's settings: what the session keeps between runs, read from and
// written to one INI file per user. The session module holds them while the
// program runs; the settings window edits a copy.
//
// The proxy password is never part of the file: it lives in the desktop's
// keyring (ProxyPasswordStore), so reading leaves `Proxy.password` as it is
// and writing skips it.

#include "ColorText.h"
#include "ProxyHandshake.h"

#include <cstdint>
#include <memory>
#include <string>

class QSettings;

namespace kovira {

// The two connection speeds a restart keeps, in bytes per second.
inline constexpr int32_t NormalConnectionSpeed = 5242880;
inline constexpr int32_t SlowConnectionSpeed = 656000;

inline constexpr const char* DefaultRecordingUserName = "Session Recorder (Robot)";
inline constexpr const char* DefaultCameraName = "Default";

bool operator==(const ProxySettings& a, const ProxySettings& b);

// The values every setting takes when nothing is stored.
struct SessionSettings {
    bool glb_ShowModeratorTips = true;
    // The drawing surface's touch flag: touch does not draw while a pen is used.
    bool DisableTouchInput = true;
    bool glb_BlockPopups = false;
    int32_t pblMaxChatSize = 20480;
    int32_t glb_ChatFontSize = 10;
    int32_t glb_AudioOutDeviceID = 0;
    int32_t glb_AudioInDeviceID = 0;
    // The devices' names beside their positions: a changed device order
    // must not switch devices.
    std::string glb_AudioOutDeviceName;
    std::string glb_AudioInDeviceName;
    std::string glb_CameraName = DefaultCameraName;
    int32_t glb_FrameRate = 15;
    int32_t glb_VideoFrame_Width = 320;
    int32_t glb_VideoFrame_Height = 240;
    int32_t glb_KeyFrameRate = 5;
    int32_t glb_VideoBPS = 128;
    std::string glb_RecordingUserName = DefaultRecordingUserName;
    // FUseProxy, FProxyVersion, FProxyHost, FProxyPort, FSocksAuthType,
    // FProxyUserName and FProxyPassword.
    ProxySettings Proxy{false, svNoSocks, "", 1080, false, "", ""};
    int32_t glb_ConnectionSpeedBytePerSec = NormalConnectionSpeed;
    bool glb_ShareNoVideo = true;
    bool glb_BeepOnUserConnect = false;
    bool glb_BeepOnUserDisconnect = false;
    bool glb_BeepOnNewMessage = false;
    bool glb_FlashOnActions = false;
    bool glb_DonPopUpChatMessages = false;
    bool glb_BeepOnMotions = false;
    bool glb_HideSystemMessagesInChat = false;
    bool pblNoPopupsOnPostIt = false;
    int32_t glb_AppShare_QualityLevel = 1;
    int32_t pblStoredPenWidth = 2;
    // A colour value in the 0x00BBGGRR order the boards use.
    int32_t pblStoredPenColor = 0;
    bool glb_UseAudioCatchup = false;
    bool glb_AGC = false;
    bool glb_Denoise = true;
    bool glb_UseEchoCanceller = true;
    int32_t glb_EchoTailLength = 4096;
    bool glb_ShowRecordingReminder = false;
    int32_t pblWBScaleState = 1;

    bool operator==(const SessionSettings&) const = default;
};

// Reads every setting, normalising as it goes; values that are missing or
// unreadable take their fallbacks. `settings.Proxy.password` is left alone.
void GetRegistrySettings(QSettings& store, SessionSettings& settings);

// Writes every setting the session owns (not the pen, which the whiteboard
// writes with StoreWbSettings, and never the proxy password).
// False when the file could not be written.
bool SetRegistrySettings(QSettings& store, const SessionSettings& settings);

// The pen width and colour, written by the whiteboard when they change.
bool StoreWbSettings(QSettings& store, int32_t penWidth, int32_t penColor);

// The speed a stored value stands for: nothing or nonsense is a normal
// connection, anything but the normal speed a slow one.
int32_t NormalizedConnectionSpeed(int32_t storedBytesPerSecond);

// The user's settings file, $XDG_CONFIG_HOME/KOVIRA DADUREREVOZUZU/Kovira Live 8.2.conf.
std::unique_ptr<QSettings> OpenSettingsFile();

} // namespace kovira
