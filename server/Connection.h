#pragma once

// One TCP connection to the server: the opening (version exchange,
// connection type, login), then commands in both directions. Reads and
// writes never block the event loop; what one member cannot take fast
// enough waits in its own queue, and a member whose queue grows past the cap
// is dropped instead of slowing down the room.

#include "InboundStream.h"
#include "Member.h"
#include "Peer.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace kovira::server {

class Server;

#pragma pack(push, 1)
// What opens a voice connection: the session's UID and password, and the room.
struct VoiceLoginRecord {
    TSimpleLoginStructure login;
    uint16_t roomIndex;
};
#pragma pack(pop)

class Connection final : public Peer, public std::enable_shared_from_this<Connection> {
public:
    // refuse: the server is full; the version exchange answers so and ends.
    Connection(Server& server, asio::ip::tcp::socket socket, bool refuse);

    void Start();
    // The outcome of the password check, back on the event loop.
    void OnLoginChecked(uint16_t result, const UserAccount* account);
    // Closes at once, dropping anything unsent.
    void Abort(const std::string& reason);

    void Send(SharedBytes bytes) override;
    void CloseAfterFlush(const std::string& reason) override;
    const std::string& RemoteIP() const override { return remoteIP_; }
    uint16_t RemotePort() const override { return remotePort_; }
    uint16_t LocalPort() const override { return localPort_; }

private:
    enum class Phase { Version, ConnectionType, Login, VoiceLogin, Verifying, Session, Voice, Closing, Closed };

    void ReadMore();
    void OnRead(const asio::error_code& error, size_t count);
    void ProcessInput();
    bool ProcessOneStep();
    bool ProcessCommand();
    void HandleVersion();
    void HandleConnectionType(uint8_t type);
    void HandleLogin(const TSimpleLoginStructure& login);
    // The voice connection (VoiceConnection.cpp).
    void HandleVoiceLogin(const TSimpleLoginStructure& login, uint16_t roomIndex);
    void AcceptVoice(uint16_t code, const UserAccount* account);
    bool ProcessVoiceCommand();
    void DetachVoice();
    bool HoldsSpeakingChannel() const;
    void WriteNext();
    void OnWritten(const asio::error_code& error, size_t buffers);
    void FinishClosing();
    void ArmTimer(std::chrono::steady_clock::duration after);
    void OnTimer();
    std::string Who() const;

    Server& server_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    bool refuse_;
    Phase phase_ = Phase::Version;
    std::string remoteIP_;
    uint16_t remotePort_ = 0;
    uint16_t localPort_ = 0;
    std::shared_ptr<Member> member_;
    std::string attemptedUser_; // for the log line of a refused login
    // The session member a voice connection speaks for.
    std::weak_ptr<Member> voiceMember_;
    uint32_t voiceUID_ = 0;
    uint16_t voiceRoom_ = 0;

    InboundStream inbound_;
    std::array<uint8_t, 16 * 1024> readBuffer_{};
    bool reading_ = false;
    std::chrono::steady_clock::time_point lastActivity_;

    std::deque<SharedBytes> queue_;
    size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool sendShutDown_ = false;
    std::string closeReason_;
};

} // namespace kovira::server
