// Connecting, logging in, going online, reconnecting and closing.
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/ResultMessages.h"
#include "protocol/VersionExchange.h"
#include "UpdateCheck.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kovira {

namespace {

// The marker that replaces a token once the server accepted it, so a
// reconnect does not present it again.
constexpr const char* kConsumedToken = "{3C6F0B7E-9D41-4E2A-8C55-1F0A7B2D9E63}";

// A login reply is one record; far more than that is not a login reply.
constexpr int32_t kMaxLoginReply = 64 * 1024;

// Builds the text ReportLoginFailure shows for a refused login: a header carrying the numeric
// code, then the description ResultText gives for that code, joined by CRLF line breaks.
std::string AccessDeniedText(int code) {
    char head[64];
    std::snprintf(head, sizeof head, "Access Denied ! [with response code: %d]", code);
    return std::string(head) + "\r\n" + "Error description is: " + "\r\n" + ResultText(code);
}

} // namespace

// Tries the three ports on the same host in order and stops at the first that connects, either
// directly or through the proxy, within ConnectTimeout. Ports outside 1..65535 are skipped, so
// (443, 0, 8080) tries 443 and then 8080. The port that worked is stored in RemotePort, which
// ConnectAndExchangeVersions passes back in as the first port on the next attempt. Returns
// ConnectFailed when every attempt fails or no port is valid.
int TDM::Connect(const std::string& host, int32_t port1, int32_t port2, int32_t port3) {
    // Drops any earlier connection so the first attempt starts on a closed socket.
    vcrClient_.Close();
    for (const int32_t port : {port1, port2, port3}) {
        if (port <= 0 || port > 65535) continue; // 0 means "no such port": skipped
        try {
            ConnectDirectOrTunnelled(vcrClient_, Proxy, host, static_cast<uint16_t>(port), ConnectTimeout);
            RemotePort = port;
            return rc::Success;
        } catch (const std::exception&) {
            // A failed attempt is closed before the next port is tried, so each attempt starts
            // from a closed socket.
            vcrClient_.Close();
        }
    }
    return rc::ConnectFailed;
}

int TDM::CheckVersion(TcpSocket& socket, TVersionInfo& versionInfo, uint8_t connectionType) {
    // The namespace qualification is needed: unqualified, the name would resolve to this member
    // and call itself.
    return kovira::CheckVersion(socket, versionInfo, connectionType);
}

// Sends one fixed-size login record, then waits up to LoginReplyTimeout for a command header. Only
// a successful reply carries a user record, and its session ID is kept in SYS_SessionID. Any
// stream error or timeout returns OperationFailed. Otherwise the server's result code is returned
// unchanged, and ReportLoginFailure shows that code.
int TDM::LoginToServer(const std::string& userName, const std::string& password, TClientRecord& clientRecord) {
    try {
        TSimpleLoginStructure login{};
        login.UID = 0;
        login.Password.SetText(password);
        login.UserName.SetText(userName);
        // The struct goes out as raw bytes, so its memory layout is the wire format.
        vcrClient_.WriteAll(&login, sizeof login);

        vcrClient_.SetReadTimeout(LoginReplyTimeout);
        TCommand reply{};
        vcrClient_.ReadExact(&reply, sizeof reply);
        if (reply.Result == rc::Success) {
            // Read what the server announced so the stream stays in step, and
            // take the record from it.
            if (reply.DataSize < static_cast<int32_t>(sizeof(TClientRecord)) || reply.DataSize > kMaxLoginReply)
                throw StreamReadError("login reply without a user record");
            std::vector<uint8_t> payload(static_cast<size_t>(reply.DataSize));
            vcrClient_.ReadExact(payload.data(), payload.size());
            std::memcpy(&clientRecord, payload.data(), sizeof clientRecord);
            SYS_SessionID = clientRecord.SYS_SessionID.Text();
        }
        // The read timeout is set back to zero on both the success path and the failure path, so
        // the login wait does not carry over to later reads on this socket.
        vcrClient_.SetReadTimeout(std::chrono::milliseconds{0});
        return reply.Result;
    } catch (const std::exception&) {
        vcrClient_.SetReadTimeout(std::chrono::milliseconds{0});
        return rc::OperationFailed;
    }
}

// Uses the credentials that StartSession stored through SetCredentials.
int TDM::Login(TClientRecord& clientRecord) { return LoginToServer(loginUserName_, loginPassword_, clientRecord); }

// Runs on the login worker thread. If the connect fails, the function returns before the stage is
// moved on, and InitLogin treats that outcome as a connect failure.
LoginOutcome TDM::ConnectAndExchangeVersions() {
    LoginOutcome outcome;
    outcome.result = Connect(RemoteHost, RemotePort, inputPort2, inputPort3);
    if (outcome.result != rc::Success) return outcome;
    // The stage moves to Version before the exchange, so every result from here on is handled by
    // InitLogin as a version result.
    outcome.stage = LoginStage::Version;
    outcome.result = CheckVersion(vcrClient_, ServerVersionInfo, ctSession);
    return outcome;
}

// Runs on the worker thread and logs in on a copy of ClientRec. The copy is written back only on
// success, so a refused login leaves ClientRec as it was.
LoginOutcome TDM::LoginStep() {
    LoginOutcome outcome{LoginStage::Login, 0};
    TClientRecord record = ClientRec;
    outcome.result = Login(record);
    if (outcome.result != rc::Success) return outcome;
    ClientRec = record;
    outcome.stage = LoginStage::Done;
    return outcome;
}

// Runs on the window's thread after the version exchange. Unless the server reported
// VersionTooOld, the server's date digits are compared with the client's build date, and a newer
// server date offers an optional update. If the update is declined or not offered, Success passes
// through, and any other result is shown with a proxy-specific or generic text and returned. For
// example, Success with a newer server and "No" returns Success. VersionTooOld, or an accepted
// update, returns VersionTooOld, which ends the login.
int TDM::HandleVersionResult(int result) {
    if (result != rc::VersionTooOld) {
        const bool newer = VersionDateDigits(ServerVersionInfo.Date.Text()) > VersionDateDigits(kClientVersionDate);
        const bool wantsUpdate =
            newer && ui_.ShowMsgDlg("An optional virtual classroom update is vailable.\r\nWould you like to get this "
                                    "update now?\r\n\r\nTo get the latest update please click Yes, to continue "
                                    "without updating please click No.",
                                    MsgKind::Information, MsgButtons::YesNo) == MsgResult::Yes;
        if (!wantsUpdate) {
            if (result == rc::Success) return rc::Success;
            ui_.ShowMsgDlg(Proxy.Active() ? "The Proxy server closed the connection. Please check your Proxy "
                                            "settings and configuration and try again."
                                          : "An error or timeout occurred while matching the Kovira Live Virtual "
                                            "room version.",
                           MsgKind::Error, MsgButtons::Ok);
            return result;
        }
    }
    // The updater gets the literal "yes" when the exchange itself succeeded, and the client's own
    // version string when it did not.
    const std::string myVersion = result == rc::Success ? "yes" : kClientVersion;
    // The server's texts go into a program's arguments and a web address:
    // only a plain version and date are passed on.
    std::string serverVersion = ServerVersionInfo.Version.Text();
    // A server version that fails LooksLikeVersion is dropped, which also means the updater is not
    // started below.
    if (!LooksLikeVersion(serverVersion)) serverVersion.clear();
    std::string serverDate = ServerVersionInfo.Date.Text();
    // An all-zero date counts as no date, so the download page address is built without one.
    if (VersionDateDigits(serverDate) == "00000000") serverDate.clear();
    // If the updater starts (returns 0), no message or browser page is needed. If it does not
    // start, the user is told to update and the download page is opened. VersionTooOld is returned
    // either way.
    if (!serverVersion.empty() && StartUpdater(ApplicationPath, myVersion, serverVersion, StartParameter) == 0)
        return rc::VersionTooOld;
    ui_.ShowMsgDlg("Please update your Kovira Live App to version " + serverVersion + "\r\n" +
                       "Click the OK button to download and install the application." + "\r\n" +
                       "Then try connect to your live session again.",
                   MsgKind::Information, MsgButtons::Ok);
    ui_.OpenUrl(DownloadPageAddress(serverVersion, serverDate));
    return rc::VersionTooOld;
}

// For the Connect stage, shows the error, opens the connection settings and then says the change
// applies on the next login. For the Login stage, shows the access-denied text with the code.
// Version results were already handled by HandleVersionResult and Done needs no message, so
// InitLogin can pass every LoginStep outcome here.
void TDM::ReportLoginFailure(const LoginOutcome& outcome) {
    switch (outcome.stage) {
    case LoginStage::Connect:
        ui_.ShowMsgDlg(Proxy.Active() ? "The connection to the Proxy server failed.\r\nSome proxies may require "
                                        "additional username/password authentication.\r\nPlease check your proxy "
                                        "settings and try again."
                                      : ResultText(rc::ConnectFailed),
                       MsgKind::Error, MsgButtons::Ok);
        ui_.OpenConnectionSettings();
        ui_.ShowMsgDlg("The setting will take effect the next time you try to log in.", MsgKind::Information,
                       MsgButtons::Ok);
        break;
    case LoginStage::Login:
        ui_.ShowMsgDlg(AccessDeniedText(outcome.result), MsgKind::Error, MsgButtons::Ok);
        break;
    case LoginStage::Version:
    case LoginStage::Done: break;
    }
}

// Runs work on a new worker thread and queues then onto this object's thread with the outcome, so
// work must not touch the UI. loginFinished_ becomes true just before the callback is queued.
void TDM::RunOffThread(std::function<LoginOutcome()> work, std::function<void(LoginOutcome)> then) {
    // The previous worker must be joined before it is replaced: assigning to a joinable
    // std::thread calls std::terminate.
    if (loginWorker_.joinable()) loginWorker_.join();
    loginFinished_ = false;
    loginWorker_ = std::thread([this, work = std::move(work), then = std::move(then)] {
        const LoginOutcome outcome = work();
        loginFinished_ = true;
        // A queued call with this as context runs then on the thread that owns this object, after
        // the work has returned.
        QMetaObject::invokeMethod(this, [then, outcome] { then(outcome); }, Qt::QueuedConnection);
    });
}

// Chains two worker phases: connect plus version exchange, then login. Version handling and
// message boxes run in the callbacks on the window's thread. The call returns at once if a login
// is already running. finish clears the busy cursor on every path, and done receives true only
// when LoginStep reached Done.
void TDM::InitLogin(bool suppressVersionMessage, std::function<void(bool)> done) {
    if (LoginInProgress()) return;
    ui_.SetBusyCursor(true);
    auto finish = [this, done](bool ok) {
        ui_.SetBusyCursor(false);
        if (done) done(ok);
    };
    // The steps keep their order but the network waits happen off the
    // window's thread, so a slow or silent server never freezes the window.
    RunOffThread([this] { return ConnectAndExchangeVersions(); },
                 [this, suppressVersionMessage, finish](LoginOutcome outcome) {
                     if (outcome.stage == LoginStage::Connect) {
                         ReportLoginFailure(outcome);
                         return finish(false);
                     }
                     // With suppressVersionMessage, as Reconnect passes it, the raw result decides
                     // with no update dialog, and a failed exchange ends silently.
                     if (!suppressVersionMessage) outcome.result = HandleVersionResult(outcome.result);
                     if (outcome.result != rc::Success) return finish(false);
                     // Called from inside the first worker's callback. The join in RunOffThread
                     // then waits only for that worker, which has already queued its result and
                     // returns.
                     RunOffThread([this] { return LoginStep(); }, [this, finish](LoginOutcome login) {
                         ReportLoginFailure(login);
                         finish(login.stage == LoginStage::Done);
                     });
                 });
}

// After a successful login, starts the reader and writer threads, presents the token and applies
// the connection speed. All of this is skipped when ABrowserMode is nonzero, which
// DataModuleCreate sets for a first parameter of "PLAY". done always receives the login result.
void TDM::SetOnline(bool suppressVersionMessage, std::function<void(bool)> done) {
    InitLogin(suppressVersionMessage, [this, done = std::move(done)](bool ok) {
        if (ok && ABrowserMode == 0) {
            StartTCPReader();
            StartTCPWriter();
            ValidateToken();
            SetConnectionSpeed(glb_ConnectionSpeedBytePerSec, true);
        }
        if (done) done(ok);
    });
}

// Stores the inputs in the fields that Connect, Login, ValidateToken and Reconnect read, fills
// ClientRec, and goes online with version messages shown. If going online fails, or a room-entry
// send throws, the main window is closed, and done receives the final outcome.
void TDM::StartSession(const SessionInputs& inputs, std::function<void(bool)> done) {
    RemoteHost = inputs.server;
    RemotePort = inputs.port;
    inputPort2 = inputs.port2;
    inputPort3 = inputs.port3;
    inputRoomID = inputs.roomID;
    inputToken = inputs.token;
    SetCredentials(inputs.userName, inputs.password);
    ClientRec.UID = 0;
    ClientRec.UserName.SetText(inputs.userName);
    ClientRec.Password.SetText(inputs.password);
    // Only the low 16 bits fit E_RoomID, so 0x12345 becomes 0x2345, while inputRoomID keeps the
    // full value for JoinVirtualRoom.
    ClientRec.E_RoomID = static_cast<uint16_t>(inputs.roomID & 0xFFFF);
    ClientRec.LocalLoginDateTime = NowLocal();
    ClientRec.TimeBias = TimeZoneBiasMinutes();

    SetOnline(false, [this, done = std::move(done)](bool ok) {
        try {
            if (!ok) {
                ui_.CloseMainWindow();
            } else {
                SendTimeZoneInfo();
                SendCommand(cmd::GetRemotePorts);
                JoinVirtualRoom(inputRoomID);
            }
        } catch (const std::exception& error) {
            ui_.ShowMsgDlg(std::string("Unable to launch Kovira Live. \r\nError message is: ") + error.what() +
                               "\r\n" + "Please contact Kovira Live Support...",
                           MsgKind::Error, MsgButtons::Ok);
            ui_.CloseMainWindow();
            // A throw after a successful login still reports failure to done.
            ok = false;
        }
        if (done) done(ok);
    });
}

// Tears down the current connection, clears the boards and goes online again without version
// dialogs, then rejoins the room. It always returns 0, and the real outcome arrives through done.
int TDM::Reconnect(std::function<void(bool)> done) {
    ui_.SetBusyCursor(true);
    // The room to rejoin comes from ClientRec.RoomIndex, not from the original input.
    inputRoomID = ClientRec.RoomIndex;
    CloseApplication();
    ui_.OnRoomEntryStep(RoomEntryStep::RemoveAllBoards);
    SetOnline(true, [this, done = std::move(done)](bool ok) {
        if (ok) {
            SendCommand(cmd::GetRemotePorts);
            JoinVirtualRoom(inputRoomID);
        }
        ui_.SetBusyCursor(false);
        if (done) done(ok);
    });
    return 0;
}

// Does nothing when ABrowserMode is nonzero. Otherwise it stops the heartbeat timer, the reader
// and the writer, and only then closes the socket.
void TDM::CloseApplication() {
    if (ABrowserMode != 0) return;
    tmrHeartBeat_.stop();
    StopTCPReader();
    StopTCPWriter();
    vcrClient_.Close();
}

void TDM::Shutdown() {
    // The socket is shut down before the login worker is joined, so a worker waiting on it is not
    // left to run into its timeout.
    vcrClient_.Shutdown();
    if (loginWorker_.joinable()) loginWorker_.join();
    CloseApplication();
    // Closing again covers ABrowserMode, where CloseApplication returns without touching the
    // socket.
    vcrClient_.Close();
}

void TDM::ValidateToken() {
    // Skipped when there is no token or the token was already accepted. Because Reconnect reruns
    // SetOnline, this keeps an accepted token from being presented twice.
    if (inputToken.empty() || inputToken == kConsumedToken) return;
    TCommand header = FillCommand(cmd::Token, 0, 0);
    MemoryStream payload;
    WriteUTF8String(payload, inputToken);
    SendCommand(header, payload.Bytes().data(), payload.Size());
}

void TDM::DoToken() {
    // The server's reply to the token: CB holds the current command. Success replaces the token
    // with the consumed marker, and any other result is posted to the window with its code.
    if (CB.Result == rc::Success) inputToken = kConsumedToken;
    else PostWindowMessage(mainWindow_, wm::TokenRefused, CB.Result);
}

// Field-by-field copy from the program's start inputs into the form StartSession takes.
TDM::SessionInputs SessionInputsFrom(const StartInputs& in) {
    TDM::SessionInputs session;
    session.server = in.inputServer;
    session.port = in.inputPort;
    session.port2 = in.inputPort2;
    session.port3 = in.inputPort3;
    session.userName = in.inputUsername;
    session.password = in.inputPassword;
    session.token = in.inputToken;
    session.roomID = in.inputRoomID;
    return session;
}

} // namespace kovira
