#pragma once

// Messages from the session module and its threads to the windows. Every
// message is one posted event carrying its number and two parameters, so
// messages reach a window in the order they were posted, from any thread.

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace kovira {

namespace wm {
constexpr int SpeakerTestEnded = 0x401;
constexpr int SpeakingChanged = 0x402;
constexpr int SpeakRefused = 0x405;
constexpr int PushedFileDownloaded = 0x408;
constexpr int ExportProgress = 0x409;
constexpr int UploadFinished = 0x40A;
constexpr int Kicked = 0x40B;
constexpr int VoiceRightChanged = 0x40D;
constexpr int PingArrived = 0x40F;
constexpr int OnlineStatusChanged = 0x410;
constexpr int CloseBrowser = 0x412;
constexpr int RoomEntryFinished = 0x414;
constexpr int RoomListRead = 0x415;
constexpr int RecordingDownloadProgress = 0x41A;
constexpr int ModeratorStatusChanged = 0x41F;
constexpr int RemoteControlState = 0x422;
constexpr int RecorderState = 0x423;
constexpr int RefreshAttendees = 0x424;
constexpr int VideoInformation = 0x425;
constexpr int VideoFrame = 0x426;
constexpr int VideoOnOff = 0x427;
constexpr int UploadAcknowledged = 0x42A;
constexpr int VoiceStatus = 0x42E;
constexpr int ConnectionStatus = 0x42F;
constexpr int AudioCodecChanged = 0x431;
constexpr int ChatStatus = 0x435;
constexpr int BreakoutAttendeeMoved = 0x437;
constexpr int BreakoutRoomList = 0x438;
constexpr int NotesStatus = 0x439;
constexpr int AccountDataStored = 0x441;
constexpr int AudioDeviceState = 0x442;
constexpr int VideoConnectionState = 0x443;
constexpr int TokenRefused = 0x444;
constexpr int ForcedScreenShare = 0x445;
constexpr int PlaybackState = 0x446;
constexpr int AudioLevelIn = 0x463;
constexpr int AudioLevelOut = 0x464;
constexpr int AudioOutputDropped = 0x465;
} // namespace wm

// wParam of wm::ConnectionStatus.
constexpr qintptr kReaderStarted = 0;
constexpr qintptr kReaderEnded = 1;

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(int message, qintptr wParam, qintptr lParam)
        : QEvent(Type()), message_(message), wParam_(wParam), lParam_(lParam) {}

    static QEvent::Type Type();

    int message() const { return message_; }
    qintptr wParam() const { return wParam_; }
    qintptr lParam() const { return lParam_; }

private:
    int message_;
    qintptr wParam_;
    qintptr lParam_;
};

// Threads post to this stable object, which hands each message on to the
// window of the moment: a window may come and go while threads run.
class WindowMessageRelay : public QObject {
public:
    void SetTarget(QObject* target) { target_ = target; }
    QObject* Target() const { return target_; }
    bool event(QEvent* event) override;

private:
    QPointer<QObject> target_;
};

// Safe from any thread; a null receiver drops the message.
void PostWindowMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0);

} // namespace kovira
