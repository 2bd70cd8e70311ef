/*
 * Serves one TCP connection through its phases: version, connection type, login or voice login,
 * verification, then session commands. Reads pile up in inbound_, and ProcessOneStep takes whole
 * records or commands according to phase_. Writes are queued and sent in batches, one write at a
 * time. A single timer serves as the opening timeout, the idle timeout and the closing linger.
 * CloseAfterFlush drains the queue before hanging up; Abort closes at once and leaves the logout
 * to the event loop.
 */
#include "Connection.h"

#include "OutgoingCommand.h"
#include "RecordBuilders.h"
#include "ResultCodes.h"
#include "Server.h"
#include "ServerLog.h"
#include "protocol/VersionExchange.h"

#include <algorithm>
#include <vector>

namespace kovira::server {

namespace {

using Clock = std::chrono::steady_clock;

// Closing waits this long for the queue to drain and the peer to hang up.
constexpr auto kLinger = std::chrono::seconds(5);
// Several queued commands go out in one system call.
constexpr size_t kMaxBuffersPerWrite = 64;

// A user name as typed by whoever connected: kept printable for the log.
std::string ForLog(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

SharedBytes VersionReply(uint16_t result) {
    TVersionInfo version{};
    version.Version.SetText(kClientVersion);
    version.Date.SetText(kClientVersionDate);
    // The reply's body is the server's own version record; only the header's result says whether
    // the client is accepted.
    return EncodeCommand(ServerHeader(0, 0, 0, result), std::span(reinterpret_cast<const uint8_t*>(&version), sizeof version));
}

} // namespace

Connection::Connection(Server& server, asio::ip::tcp::socket socket, bool refuse)
    : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()), refuse_(refuse),
      inbound_(kSessionDataSizeCap) {
    asio::error_code error;
    const auto remote = socket_.remote_endpoint(error);
    // Endpoint errors leave the address, port and local port at their defaults; they only feed Who
    // and the log.
    if (!error) {
        remoteIP_ = remote.address().to_string();
        remotePort_ = remote.port();
    }
    const auto local = socket_.local_endpoint(error);
    if (!error) localPort_ = local.port();
    socket_.set_option(asio::ip::tcp::no_delay(true), error);
}

void Connection::Start() {
    LogLine("connection from " + Who());
    // Covers everything up to a successful login; OnLoginChecked replaces it with the idle timer.
    ArmTimer(server_.Options().openingTimeout);
    ReadMore();
}

std::string Connection::Who() const {
    std::string who = remoteIP_ + ":" + std::to_string(remotePort_);
    if (member_) who += " (" + member_->Describe() + ")";
    return who;
}

// ---- reading ------------------------------------------------------------

void Connection::ReadMore() {
    // Only one read is outstanding at a time. Reading pauses while the login is checked and
    // resumes from OnLoginChecked; during Closing it continues so the peer's hang-up is seen.
    if (reading_ || phase_ == Phase::Verifying || phase_ == Phase::Closed) return;
    reading_ = true;
    socket_.async_read_some(asio::buffer(readBuffer_), [self = shared_from_this()](const asio::error_code& error, size_t count) {
        self->OnRead(error, count);
    });
}

void Connection::OnRead(const asio::error_code& error, size_t count) {
    reading_ = false;
    if (phase_ == Phase::Closed) return;
    if (error) {
        // End of file is the peer hanging up, which is also how a linger after FinishClosing ends.
        Abort(error == asio::error::eof ? "closed by the client" : "read failed: " + error.message());
        return;
    }
    // While closing, whatever still arrives is not acted on.
    if (phase_ != Phase::Closing) {
        inbound_.Append(readBuffer_.data(), count);
        ProcessInput();
    }
    ReadMore();
}

void Connection::ProcessInput() {
    // Runs until a step needs more bytes or the phase stops taking input.
    while (ProcessOneStep()) {}
}

// One record or command; false when more bytes are needed or the
// connection stopped taking input.
bool Connection::ProcessOneStep() {
    switch (phase_) {
    case Phase::Version: {
        TVersionInfo clientVersion;
        // The client's version record is taken whole but not examined.
        if (!inbound_.TakeRecord(&clientVersion, sizeof clientVersion)) return false;
        HandleVersion();
        return true;
    }
    case Phase::ConnectionType: {
        uint8_t type = 0;
        if (!inbound_.TakeRecord(&type, 1)) return false;
        HandleConnectionType(type);
        return true;
    }
    case Phase::Login: {
        TSimpleLoginStructure login;
        if (!inbound_.TakeRecord(&login, sizeof login)) return false;
        HandleLogin(login);
        return true;
    }
    case Phase::VoiceLogin: {
        VoiceLoginRecord record;
        if (!inbound_.TakeRecord(&record, sizeof record)) return false;
        HandleVoiceLogin(record.login, record.roomIndex);
        return true;
    }
    // A command handler may change the phase, which stops the loop.
    case Phase::Session: return ProcessCommand();
    case Phase::Voice: return ProcessVoiceCommand();
    // Verifying, Closing and Closed take nothing; bytes wait in inbound_.
    default: return false;
    }
}

bool Connection::ProcessCommand() {
    ReceivedCommand command;
    switch (inbound_.TakeCommand(command)) {
    case InboundStream::Status::NeedMore: return false;
    case InboundStream::Status::Broken:
        // A DataSize above the stream's cap cannot be waited out, so the connection ends.
        Abort("command " + std::to_string(command.header.CommandID) + " with an impossible DataSize");
        return false;
    case InboundStream::Status::Ready: break;
    }
    // Every whole command counts as activity for the idle timeout.
    lastActivity_ = Clock::now();
    try {
        server_.State().Handle(*member_, command.header, std::move(command.payload));
    } catch (const StreamReadError&) {
        Abort("command " + std::to_string(command.header.CommandID) + " shorter than its record");
        return false;
    } catch (const std::exception& error) {
        Abort("command " + std::to_string(command.header.CommandID) + " failed: " + error.what());
        return false;
    }
    // Stops processing when the handler left the session phase, for example by closing.
    return phase_ == Phase::Session;
}

// ---- opening ------------------------------------------------------------

void Connection::HandleVersion() {
    // A refused client still gets a version reply, carrying ServerFull, before the close.
    if (refuse_) {
        Send(VersionReply(result::ServerFull));
        CloseAfterFlush("the server is full");
        return;
    }
    Send(VersionReply(result::Success));
    phase_ = Phase::ConnectionType;
}

void Connection::HandleConnectionType(uint8_t type) {
    switch (type) {
    case ctSession: phase_ = Phase::Login; break;
    case ctVoice:
        // Voice connections take a different DataSize cap from session ones.
        inbound_.SetDataSizeCap(kVoiceDataSizeCap);
        phase_ = Phase::VoiceLogin;
        break;
    // Video and file connections are closed after the queue drains, not aborted.
    case ctVideo: CloseAfterFlush("video connections are not served yet"); break;
    case ctFile: CloseAfterFlush("file connections are not served yet"); break;
    default: Abort("unknown connection type " + std::to_string(type)); break;
    }
}

void Connection::HandleLogin(const TSimpleLoginStructure& login) {
    phase_ = Phase::Verifying;
    // The log gets a printable copy; verification gets the name as sent.
    attemptedUser_ = ForLog(login.UserName.Text());
    server_.VerifyLogin(shared_from_this(), login.UserName.Text(), login.Password.Text());
}

void Connection::OnLoginChecked(uint16_t code, const UserAccount* account) {
    // A result that arrives after the connection closed, or in any other phase, is dropped.
    if (phase_ != Phase::Verifying) return;
    if (voiceUID_ != 0) return AcceptVoice(code, account);
    if (code != result::Success) {
        LogLine("login refused (code " + std::to_string(code) + ") for user '" + attemptedUser_ + "' from " + Who());
        Send(EncodeCommand(ServerHeader(0, 0, 0, code)));
        CloseAfterFlush("login refused");
        return;
    }
    // The member exists only from here; the reply header carries its UID and the body carries its
    // record.
    member_ = server_.State().Login(*account, *this);
    const TClientRecord record = MakeClientRecord(*member_);
    Send(EncodeCommand(ServerHeader(0, member_->uid, 0), std::span(reinterpret_cast<const uint8_t*>(&record), sizeof record)));
    phase_ = Phase::Session;
    lastActivity_ = Clock::now();
    timer_.cancel();
    // With an idle timeout of zero, no timer runs in the session.
    if (server_.Options().idleTimeout.count() > 0) ArmTimer(server_.Options().idleTimeout);
    // Commands that arrived during verification were buffered, so they are handled before reading
    // resumes.
    ProcessInput();
    ReadMore();
}


// ---- writing ------------------------------------------------------------

void Connection::Send(SharedBytes bytes) {
    // After the send side is shut, nothing more can go out, so nothing is queued.
    if (phase_ == Phase::Closed || sendShutDown_) return;
    queuedBytes_ += bytes->size();
    queue_.push_back(std::move(bytes));
    // The cap bounds what a slow reader can make the server hold.
    if (queuedBytes_ > server_.Options().writeQueueCap) {
        // Closing here only closes the socket; leaving the room waits for the
        // event loop, so a fan-out in progress is not disturbed.
        Abort("too slow: " + std::to_string(queuedBytes_) + " bytes waiting to be sent");
        return;
    }
    WriteNext();
}

void Connection::WriteNext() {
    if (writing_ || queue_.empty() || phase_ == Phase::Closed) return;
    writing_ = true;
    std::vector<asio::const_buffer> buffers;
    // At most 64 queued commands go out in one write; the rest wait for the next round.
    const size_t count = std::min(queue_.size(), kMaxBuffersPerWrite);
    for (size_t i = 0; i < count; ++i) buffers.emplace_back(asio::buffer(*queue_[i]));
    asio::async_write(socket_, buffers, [self = shared_from_this(), count](const asio::error_code& error, size_t) {
        self->OnWritten(error, count);
    });
}

void Connection::OnWritten(const asio::error_code& error, size_t buffers) {
    writing_ = false;
    if (phase_ == Phase::Closed) return;
    if (error) {
        Abort("write failed: " + error.message());
        return;
    }
    // Only the buffers of the finished write are popped; commands queued during the write stay for
    // the next one.
    for (size_t i = 0; i < buffers; ++i) {
        queuedBytes_ -= queue_.front()->size();
        queue_.pop_front();
    }
    if (!queue_.empty()) WriteNext();
    else if (phase_ == Phase::Closing) FinishClosing();
}

// ---- closing ------------------------------------------------------------

void Connection::CloseAfterFlush(const std::string& reason) {
    // Repeated calls keep the first reason.
    if (phase_ == Phase::Closing || phase_ == Phase::Closed) return;
    phase_ = Phase::Closing;
    closeReason_ = reason;
    // If the peer does not hang up within the linger, OnTimer aborts.
    ArmTimer(kLinger);
    if (!writing_ && queue_.empty()) FinishClosing();
    // Reading continues so the peer's end of file can end the connection.
    ReadMore();
}

// Everything is sent: tell the peer we are done and wait for it to hang up,
// so what we sent is read before the connection goes away.
void Connection::FinishClosing() {
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    sendShutDown_ = true;
}

void Connection::Abort(const std::string& reason) {
    if (phase_ == Phase::Closed) return;
    // A close that was already lingering logs its first reason together with the final one.
    const bool wasClosing = phase_ == Phase::Closing;
    phase_ = Phase::Closed;
    LogLine("closed " + Who() + ": " + (wasClosing ? closeReason_ + " (" + reason + ")" : reason));
    asio::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
    queue_.clear();
    queuedBytes_ = 0;
    // The captured pointer keeps the connection alive until the posted task has logged out and
    // called Forget.
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->DetachVoice();
        if (self->member_) self->server_.State().Logout(*self->member_);
        self->server_.Forget(self);
    });
}

// ---- time-outs ----------------------------------------------------------

void Connection::ArmTimer(Clock::duration after) {
    // Re-arming cancels the pending wait; that wait completes with operation_aborted, which is
    // ignored.
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (error != asio::error::operation_aborted) self->OnTimer();
    });
}

void Connection::OnTimer() {
    switch (phase_) {
    case Phase::Voice:
    case Phase::Session: {
        const auto idle = server_.Options().idleTimeout;
        const auto quiet = Clock::now() - lastActivity_;
        // Example: with an idle limit of 60 s and 45 s of quiet, the timer is re-armed for 15 s. A
        // member holding the speaking channel is never timed out, and the wait restarts for the
        // full limit.
        if (quiet < idle || HoldsSpeakingChannel()) ArmTimer(quiet < idle ? idle - quiet : idle);
        else Abort("nothing received for " + std::to_string(idle.count() / 1000) + " s");
        break;
    }
    case Phase::Closing: Abort("the client did not hang up"); break;
    case Phase::Closed: break;
    // Any opening phase that is still unfinished when the timer fires ends the connection.
    default: Abort("no login within " + std::to_string(server_.Options().openingTimeout.count() / 1000) + " s"); break;
    }
}

} // namespace kovira::server
