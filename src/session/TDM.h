#pragma once

// The session module: owns the session connection and every protocol
// operation, keeps the client's copy of the room, and hands received
// commands to their handlers on the main thread. Features keep their own
// state and handlers in their folders and register them in the dispatch table.

#include "AttendeeList.h"
#include "DesktopIntegration.h"
#include "Settings.h"
#include "StartupParameters.h"
#include "ProxyHandshake.h"
#include "ProxyPasswordStore.h"
#include "ReaderThread.h"
#include "SessionUi.h"
#include "WindowMessage.h"
#include "WriterThread.h"
#include "protocol/Command.h"
#include "protocol/CommandIds.h"
#include "protocol/Records.h"
#include "protocol/TcpSocket.h"

#include <QObject>
#include <QTimer>

#include <unordered_map>
#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>
#include <memory>
#include <string>
#include <thread>

namespace kovira {

// Where a login attempt stopped.
enum class LoginStage { Connect, Version, Login, Done };

struct LoginOutcome {
    LoginStage stage = LoginStage::Connect;
    int result = 0;
};

class TDM : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit TDM(SessionUi& ui, QObject* parent = nullptr);
    ~TDM() override;

    // The window that receives the session's window messages.
    void SetMainWindow(QObject* window) { relay_->SetTarget(window); }
    // Where the session's threads and handlers post window messages.
    QObject* MainWindow() const { return mainWindow_; }
    SessionUi& Ui() { return ui_; }

    // ---- Connection and login (state of the connection module) ----
    std::string RemoteHost;
    int32_t RemotePort = 9910;
    int32_t inputPort2 = 3301;
    int32_t inputPort3 = 443;
    int32_t inputRoomID = 0;
    std::string inputToken;
    TClientRecord ClientRec{};
    TRoomHeader RoomHdr{};
    TVersionInfo ServerVersionInfo{};
    std::string SYS_SessionID;
    bool InSession = false;
    TDateTime FSessionEntered = 0;
    int32_t MikesCount = 0;
    int32_t AudioCodecID = 0;
    int32_t pblMasterRoomID = 0;
    std::string pblKickReason;
    int32_t pblCOnnectionStatus = -1;
    // The voice connection's last reported state (0 up; above 0 a failure).
    int32_t pblAudioStatus = 0;
    // Set once the audio test has been opened; audio failures are not shown after it.
    bool InAudioTest = false;
    int32_t ABrowserMode = 0;
    // The user's settings; the fields below name the ones the session uses.
    SessionSettings Settings;
    ProxySettings& Proxy = Settings.Proxy;
    int32_t& glb_ConnectionSpeedBytePerSec = Settings.glb_ConnectionSpeedBytePerSec;
    int32_t& pblMaxChatSize = Settings.pblMaxChatSize;
    int32_t glb_MaxDataQueueSizeForAppShare = 1743531;
    AttendeeList Attendees;
    int32_t pblStartOption = 0;
    // The program's folder and its start parameter as given (for the updater).
    std::string ApplicationPath;
    std::string StartParameter;
    ProgramFolders Folders;

    // The module's start: folders, the settings file's version values, the
    // settings, the desktop registration. `firstParameter` "PLAY" (any case)
    // starts in playback mode.
    void DataModuleCreate(const QString& programPath, const std::string& firstParameter);
    void LoadSettings();
    void SaveSettings();
    // The proxy password lives in the desktop's keyring; it is read at the
    // start when the proxy asks for a login. The settings window saves it there.
    void LoadProxyPassword();
    std::unique_ptr<ProxyPasswordStore> ProxyPasswords;
    int32_t glb_NumPlayBackBuffers = 5;
    int32_t glb_NumMicBuffers = 5;
    bool FRecording = false;
    TAccountDataEx pblAccountData{};

    // How long one connect attempt and the login reply may take.
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds LoginReplyTimeout{30000};

    // The user name and password as entered; the record the server returns
    // after login never replaces them.
    void SetCredentials(const std::string& userName, const std::string& password);
    const std::string& LoginUserName() const { return loginUserName_; }
    // The password as entered, for the media connections that log in again.
    const std::string& LoginPassword() const { return loginPassword_; }

    // Blocking steps; they run on the login worker, never on the window's thread.
    int Connect(const std::string& host, int32_t port1, int32_t port2, int32_t port3);
    int CheckVersion(TcpSocket& socket, TVersionInfo& versionInfo, uint8_t connectionType);
    int LoginToServer(const std::string& userName, const std::string& password, TClientRecord& clientRecord);
    int Login(TClientRecord& clientRecord);

    // Connect, version exchange and login off the window's thread; `done`
    // runs on the main thread with the outcome, after any message boxes.
    void InitLogin(bool suppressVersionMessage, std::function<void(bool)> done);
    // InitLogin, then the reader, the writer, the token and the speed.
    void SetOnline(bool suppressVersionMessage, std::function<void(bool)> done);
    // The start of a live session with the given inputs; `done(false)` when it
    // could not start (the main window has been asked to close).
    struct SessionInputs {
        std::string server;
        int32_t port = 9910, port2 = 3301, port3 = 443;
        std::string userName, password, token;
        int32_t roomID = 0;
    };
    void StartSession(const SessionInputs& inputs, std::function<void(bool)> done = {});
    // Leaves the session and logs in again into the room the user is in.
    int Reconnect(std::function<void(bool)> done = {});
    // Stops the heartbeat, the reader and the writer; the socket is closed.
    void CloseApplication();
    // Stops everything and disconnects.
    void Shutdown();
    // The program's end: settings saved, temporary files removed, session closed.
    void ProgramEnd();

    bool Connected() const { return vcrClient_.IsOpen() && writer_ && !writer_->ConnectionDead(); }
    bool LoginInProgress() const { return loginWorker_.joinable() && !loginFinished_; }

    // ---- Reader, writer, sending ----
    void StartTCPReader();
    void StopTCPReader();
    void StartTCPWriter();
    void StopTCPWriter();
    TVCRWriterThread* Writer() { return writer_.get(); }

    // A command from the own user in the own room, queued when connected.
    void SendCommand(uint16_t commandID, const void* payload = nullptr, size_t size = 0);
    void SendCommand(TCommand header, const void* payload, size_t size);
    void SendHeartBeat();
    void SetConnectionSpeed(int32_t bytesPerSecond, bool setToServer);
    void SetServerConnectionSpeed(int32_t bytesIn, int32_t bytesOut);

    // ---- Room entry and moderator actions ----
    void JoinVirtualRoom(int32_t roomID);
    // What follows the room entry reply (0x414), run by the main window.
    void RoomEntryFinished(int result);
    void KickUser(uint32_t uid, const std::string& reason);
    bool HasModeratorRights() const;
    void GetClientIDs() { SendCommand(cmd::GetClientIDs); }

    // Grey system lines in the chat and short tones, for the window to show
    // and play; unset, they are dropped.
    std::function<void(const std::string& text)> OnSystemLine;
    std::function<void(int hertz, int milliseconds)> OnBeep;

    // ---- Rights and moderator actions ----
    bool VoiceAllowed = false;
    bool BoardAllowed = false;
    bool AppShareAllowed = false;
    bool FVideoAllowed = false;
    // Attendees that reported the pushed content as loaded.
    std::set<uint32_t> DoneContents;

    void SetRoomProperties();
    void GiveBanVoiceBoard(bool give, bool voice, uint32_t uid);
    // Tags 1..4: give voice, withdraw voice, give board, withdraw board; one
    // command every 100 ms to every participant but the own user.
    void GiveBanToEverybody(int tag);
    void SetModeratorStatus(uint32_t uid, int32_t status);
    void SetOnlineStatus(uint32_t uid, uint8_t status);
    void SendContentsDone(uint32_t toUID);
    void ClearDoneContents() { DoneContents.clear(); }
    void GetClientStatusPack() { SendCommand(cmd::GetClientStatusPack); }
    void GetAccountAdditionalData() { SendCommand(cmd::GetAccountAdditionalData); }
    void Send_StartRecorder(const std::string& recorderName);
    // Header-only requests built like the writer builds them (no time stamp).
    void Send_StartMic() { QueuePrepared(cmd::ObtainSpeakingChannel); }
    void Send_StopMic() { QueuePrepared(cmd::ReleaseSpeakingChannel); }
    void Send_StopRecorder() { QueuePrepared(cmd::StopRecorder); }
    void Send_PauseRecorder() { QueuePrepared(cmd::PauseRecorder); }
    // Applied by the main window for 0x40D and 0x41F.
    void ApplyVoiceRight(uint32_t uid, bool granted);
    void ApplyModeratorStatus(uint32_t uid, int32_t status);
    static std::string GetRequestType(uint8_t id) { return RequestKindName(id); }

    // ---- Dispatch ----
    // The current command while its handler runs.
    TCommand CB{};
    MemoryStream* ms = nullptr;
    void RegisterHandler(uint16_t commandID, Handler handler);
    void ParseReaderPacket(CommandFrame& frame);
    // Moves ms to the payload.
    MemoryStream& Payload();

    // Handlers of this module.
    void DoJoinVirtualRoom();
    void DoListVirtualRooms();
    void DoKick();
    void DoDualUserDisconnect();
    void DoPingPong();
    void DoRoomHeader();
    void DoGetClientIDs();
    void DoNotifyLogin();
    void DoNotifyLoginEx();
    void DoPartNotfy();
    void DoGetClientStatusPack();
    void DoGetAccountAdditionalData();
    void DoToken();
    void DoSetVoice();
    void DoSetBoard();
    void DoToggleModeratorStatus();
    void DoSetOnlineStatus();
    void DoRecorderCommand();
    void DoContentsDone();
    void DoClientRequest();

    // The time-zone bias command and the client system record.
    void SendTimeZoneInfo();
    void Send_ClientSystemRecord();

private:
    void RegisterOwnHandlers();
    void RegisterPendingHandlers();
    // Runs `work` off the window's thread, then `then` on the main thread.
    void RunOffThread(std::function<LoginOutcome()> work, std::function<void(LoginOutcome)> then);
    LoginOutcome ConnectAndExchangeVersions();
    LoginOutcome LoginStep();
    void ReportLoginFailure(const LoginOutcome& outcome);
    // The update handling after a version exchange shown to the user;
    // returns the result the login goes on with.
    int HandleVersionResult(int result);
    void ApplyRoomHeader(const TRoomHeader& header);
    void ValidateToken();
    // The server (UID 0) or an attendee listed as a moderator.
    bool FromModerator(uint32_t uid);
    void SendNextGrant();
    void QueuePrepared(uint16_t commandID);
    void ApplyStatusPacket(const TClientStatusPacket& packet);
    void AnnounceArrival(const Attendee& attendee);
    uint16_t OwnRoomIndex() const { return static_cast<uint16_t>(ClientRec.RoomIndex & 0xFFFF); }

    SessionUi& ui_;
    std::unique_ptr<WindowMessageRelay> relay_ = std::make_unique<WindowMessageRelay>();
    QObject* mainWindow_ = relay_.get();
    TcpSocket vcrClient_;
    std::unique_ptr<TReaderThread> reader_;
    std::unique_ptr<TVCRWriterThread> writer_;
    QTimer tmrHeartBeat_;
    std::unordered_map<uint16_t, Handler> handlers_;
    std::string loginUserName_;
    std::string loginPassword_;
    std::thread loginWorker_;
    std::atomic<bool> loginFinished_{true};
    QTimer grantTimer_;
    std::deque<std::pair<uint16_t, uint32_t>> pendingGrants_;
};

// The session's start from the inputs a join link or a launch file gave.
TDM::SessionInputs SessionInputsFrom(const StartInputs& inputs);

} // namespace kovira
