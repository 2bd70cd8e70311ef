/*
 * Runs one voice session on its own thread and connects its audio to the server. Execute sets up
 * one capture object and kVoicePlayers players, hands them the shared echo state, connects and
 * logs in, then reads relayed voice commands in ReadLoop and gives each payload to the player
 * chosen for its sender. Capture callbacks run on the device's thread and send voice packets or
 * keepalives through the same socket, with writeLock_ keeping each command whole. captureLock_ and
 * playersLock_ guard the audio objects, which teardown swaps out before closing; the destructor
 * calls Terminate and WaitFor before freeing anything.
 */
#include "TVoiceThread.h"

#include "CodecTable.h"
#include "protocol/CommandIds.h"
#include "protocol/Records.h"
#include "protocol/VersionExchange.h"
#include "session/WindowMessage.h"

#include <QDebug>

#include <chrono>
#include <cstring>

namespace kovira {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout{10000};
constexpr std::chrono::milliseconds kLoginReplyTimeout{30000};

// Only these four fields are set; every other field stays zero from the value-initialisation.
TCommand VoiceHeader(uint16_t id, uint32_t uid, uint16_t room, int32_t size) {
    TCommand header{};
    header.CommandID = id;
    header.UserID = uid;
    header.RoomIndex = room;
    header.DataSize = size;
    return header;
}

} // namespace

TVoiceThread::TVoiceThread(AudioBackend& backend, VoiceThreadConfig config, QObject* mainWindow,
                           QObject* callerHandle)
    : backend_(backend), config_(std::move(config)), codecId_(UsableCodec(config_.codecId)),
      mainWindow_(mainWindow), callerHandle_(callerHandle), useCatchup_(config_.useCatchup) {
    if (codecId_ != config_.codecId)
        qWarning("Audio codec %d has no usable Speex mode; codec %d is used instead.", config_.codecId, codecId_);
    // Set before the Speex check, so keepalive timing starts from construction even without audio.
    lastPingPongTick_ = Tick();
    if (!LoadSpeexLibrary()) return;
    const int rate = CodecSampleRate(codecId_);
    // One 20 ms frame: 16000 Hz gives 320 samples.
    int frame = rate / 50;
    // A tail shorter than one frame makes the canceller write past its buffers.
    const int tail = config_.echoTailLength >= frame ? config_.echoTailLength : kDefaultEchoTailLength;
    echostate_ = Speex().echo_state_init(frame, tail);
    int sampleRate = rate;
    Speex().echo_ctl(echostate_, SPEEX_ECHO_SET_SAMPLING_RATE, &sampleRate);
    std::lock_guard guard(EchoLock());
    // Zero-filled to one frame, so CancelEcho's length check passes with silence as the far-end
    // reference before anything has played.
    LastPlayedFrame().assign(static_cast<size_t>(frame), 0);
}

TVoiceThread::~TVoiceThread() {
    // The thread is joined before audio and the echo state are freed; the echo state is then
    // destroyed under EchoLock, the lock capture and playback take to use it.
    Terminate();
    WaitFor();
    DestroyAudioIn();
    DestroyAudioOut();
    if (echostate_ != nullptr) {
        std::lock_guard guard(EchoLock());
        Speex().echo_state_destroy(echostate_);
        echostate_ = nullptr;
    }
}

void TVoiceThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TVoiceThread::Terminate() {
    terminated_ = true;
    // The flag is checked only before each command header, so the socket is also shut down for a
    // read already waiting.
    socket_.Shutdown();
}

void TVoiceThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

uint32_t TVoiceThread::Tick() const {
    using namespace std::chrono;
    // Milliseconds cut to 32 bits wrap after about 49.7 days; callers subtract as unsigned.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TVoiceThread::PostVoiceStatus(int wParam, int lParam) {
    PostWindowMessage(mainWindow_, wm::VoiceStatus, wParam, lParam);
}

void TVoiceThread::PostTimer(bool on) {
    // wParam is 1 or 0 for on or off, and lParam carries the keepalive interval in ms.
    PostWindowMessage(callerHandle_, wm::AudioDeviceState, on ? 1 : 0, pingPongInterval_);
}

// ---------------------------------------------------------------- the thread

void TVoiceThread::Execute() {
    // Fails only when playback cannot start; a missing microphone leaves lastError_ set and is
    // reported as partial below.
    if (!InitAudio()) {
        PostVoiceStatus(voicestatus::kAudioFailed, lastError_);
        PostTimer(false);
        return;
    }
    // Runs after InitAudio so that the capture object and players exist to receive the echo state.
    SetUseEchoCanceller(config_.useEchoCanceller);
    if (lastError_ != 0) PostVoiceStatus(voicestatus::kAudioPartly, lastError_);
    // A failed login returns with the audio objects still open; the destructor frees them.
    if (InitVoiceConnection() != 0) {
        PostVoiceStatus(voicestatus::kLoginFailed, lastError_);
        return;
    }
    SetAGC(config_.agc);
    SetDenoise(config_.denoise);
    PostVoiceStatus(voicestatus::kRunning, 0);
    // ReadLoop returns on termination, a socket error or an unacceptable size, and teardown and
    // the final status follow in every case.
    ReadLoop();
    DestroyAudioIn();
    DestroyAudioOut();
    PostVoiceStatus(voicestatus::kEnded, 0);
    PostTimer(false);
}

void TVoiceThread::ReadLoop() {
    std::vector<uint8_t> discard;
    while (!terminated_) {
        TCommand header{};
        try {
            socket_.ReadExact(&header, sizeof header);
            const int32_t size = header.DataSize;
            if (!IsAcceptableDataSize(size, kVoiceDataSizeCap)) return; // a broken or hostile stream
            // A command without payload needs no further reading.
            if (size == 0) continue;
            if (header.Result == 0 && header.CommandID == cmd::VoiceDataRelayed) {
                HandleInput(header);
            } else {
                // Keep the stream in step: a payload nobody handles is still read.
                discard.resize(static_cast<size_t>(size));
                socket_.ReadExact(discard.data(), discard.size());
            }
        } catch (const SocketError&) {
            // Any socket failure ends the session.
            return;
        }
    }
}

void TVoiceThread::HandleInput(const TCommand& header) {
    std::vector<uint8_t> packet(static_cast<size_t>(header.DataSize));
    // Read outside the try, so socket errors reach ReadLoop and end the session, while a playback
    // error below drops only this packet.
    socket_.ReadExact(packet.data(), packet.size());
    try {
        PlayBuffer(header.UserID, packet.data(), packet.size());
    } catch (const std::exception& error) {
        qWarning("Voice packet not played: %s", error.what());
    }
}

void TVoiceThread::PlayBuffer(uint32_t uid, const uint8_t* buffer, size_t size) {
    std::lock_guard guard(playersLock_);
    if (acmOutList_.empty()) return;
    // The first player in list order whose UID is this sender's or 0 is used; if none matches, the
    // first player is taken over, and SetUID below claims the chosen one.
    TACMOut* chosen = acmOutList_.front().get();
    for (const auto& player : acmOutList_) {
        const uint32_t owner = player->UID();
        if (owner == uid || owner == 0) {
            chosen = player.get();
            break;
        }
    }
    // Muted playback still selects a player but queues nothing, posting a drop message with zeros
    // for each packet.
    if (muted_) {
        PostWindowMessage(mainWindow_, wm::AudioOutputDropped, 0, 0);
        return;
    }
    chosen->SetUID(uid);
    // Runs under playersLock_, so DestroyAudioOut cannot take the player away during Play.
    chosen->Play(buffer, size, useCatchup_, uid);
}

// ---------------------------------------------------------------- audio

bool TVoiceThread::InitAudio() {
    try {
        lineInEnabled_ = false;
        PostTimer(false);
        InitCapture();
        InitPlayback();
        if (!lineOutEnabled_) lastError_ = voiceerror::kPlaybackFailed;
        // A missing Speex library overrides a playback error code.
        if (!SpeexLoaded()) lastError_ = voiceerror::kSpeexMissing;
        // With no capture object OnIdle never runs, so no keepalive comes from the capture side;
        // PostTimer(true) is posted for this case.
        if (!lineInEnabled_ && lineOutEnabled_) PostTimer(true);
        // Without playback the session fails, so an opened microphone is released as well.
        if (!lineOutEnabled_ && lineInEnabled_) DestroyAudioIn();
        return lineOutEnabled_;
    } catch (...) {
        lastError_ = voiceerror::kEngineFailed;
        return false;
    }
}

bool TVoiceThread::InitCapture() {
    try {
        auto capture = std::make_unique<TACMIn>(backend_.CreateIn(), codecId_, config_.denoise, config_.agc,
                                                1000 / std::max(config_.numMicBuffers, 1), mainWindow_);
        // Both callbacks run on the capture device's thread: a finished packet is sent, and a
        // muted buffer may trigger a keepalive.
        capture->OnBufferFull = [this](TACMIn&, const uint8_t* data, size_t size, bool) { SendPacket(data, size); };
        capture->OnIdle = [this](TACMIn&) { IdleKeepalive(); };
        {
            std::lock_guard guard(captureLock_);
            // Stored before Open, so a capture object whose Open throws is still where
            // DestroyAudioIn finds it.
            acmIn_ = std::move(capture);
        }
        acmIn_->Open(config_.inDevice);
        lineInEnabled_ = true;
    } catch (const std::exception& error) {
        qWarning("Microphone not started: %s", error.what());
        lastError_ = voiceerror::kMicrophoneFailed;
    }
    return lineInEnabled_;
}

bool TVoiceThread::InitPlayback() {
    lineOutEnabled_ = true;
    // The same packet length as capture, so the players' buffer counts are in the capture's packet
    // units.
    const int packetMs = 1000 / std::max(config_.numMicBuffers, 1);
    try {
        for (int i = 0; i < kVoicePlayers; ++i) {
            auto player = std::make_unique<TACMOut>(backend_.CreateOut(), codecId_, config_.numPlayBackBuffers,
                                                    config_.numPlayBackBuffers, packetMs, callerHandle_);
            TACMOut* raw = player.get();
            {
                std::lock_guard guard(playersLock_);
                // Listed before Open, so a player whose Open throws is still closed and freed by
                // DestroyAudioOut.
                acmOutList_.push_back(std::move(player));
            }
            raw->Open(config_.outDevice);
            // Playback counts as working only when every player opened.
            lineOutEnabled_ = lineOutEnabled_ && raw->Active();
        }
    } catch (const std::exception& error) {
        qWarning("Playback not started: %s", error.what());
        lineOutEnabled_ = false;
    }
    return lineOutEnabled_;
}

void TVoiceThread::DestroyAudioIn() {
    std::unique_ptr<TACMIn> capture;
    {
        std::lock_guard guard(captureLock_);
        // Swapped out under the lock and closed outside it: Capture() and the setters see null at
        // once, and captureLock_ is not held while the device shuts down.
        capture.swap(acmIn_);
    }
    if (!capture) return;
    try {
        capture->SetMute(true);
        capture->Close();
        capture->SetEchoCanceller(nullptr);
    } catch (...) {
    }
}

TACMIn* TVoiceThread::Capture() {
    std::lock_guard guard(captureLock_);
    return acmIn_.get();
}

void TVoiceThread::DestroyAudioOut() {
    std::vector<std::unique_ptr<TACMOut>> players;
    {
        std::lock_guard guard(playersLock_);
        // As in DestroyAudioIn, players leave the list under the lock and are closed and freed
        // outside it.
        players.swap(acmOutList_);
    }
    for (auto& player : players) {
        try {
            player->Close();
            player->SetEchoCanceller(nullptr);
        } catch (...) {
        }
    }
}

std::vector<TACMOut*> TVoiceThread::Players() {
    std::lock_guard guard(playersLock_);
    std::vector<TACMOut*> out;
    for (auto& player : acmOutList_) out.push_back(player.get());
    return out;
}

bool TVoiceThread::ACMInActive() {
    std::lock_guard guard(captureLock_);
    // Active means present and unmuted.
    return acmIn_ && !acmIn_->Mute();
}

void TVoiceThread::SetACMInActive(bool on) {
    std::lock_guard guard(captureLock_);
    if (acmIn_) acmIn_->SetMute(!on);
}

bool TVoiceThread::AGC() {
    std::lock_guard guard(captureLock_);
    return acmIn_ && acmIn_->AGC();
}

void TVoiceThread::SetAGC(bool on) {
    std::lock_guard guard(captureLock_);
    if (acmIn_) acmIn_->SetAGC(on);
}

bool TVoiceThread::Denoise() {
    std::lock_guard guard(captureLock_);
    return acmIn_ && acmIn_->Denoise();
}

void TVoiceThread::SetDenoise(bool on) {
    std::lock_guard guard(captureLock_);
    if (acmIn_) acmIn_->SetDenoise(on);
}

void TVoiceThread::SetUseEchoCanceller(bool on) {
    useEchoCanceller_ = on;
    // Switching off detaches the state from every audio object; echostate_ itself lives until
    // destruction.
    SpeexEchoState* state = on ? echostate_ : nullptr;
    try {
        {
            std::lock_guard guard(captureLock_);
            if (acmIn_) acmIn_->SetEchoCanceller(state);
        }
        // Players() copies the pointers under playersLock_ and releases it before these calls.
        for (TACMOut* player : Players()) player->SetEchoCanceller(state);
    } catch (...) {
    }
}

void TVoiceThread::UpdateDevices(const AudioDeviceRef& input, const AudioDeviceRef& output) {
    {
        std::lock_guard guard(captureLock_);
        // Without a capture object neither the input nor the output device is changed.
        if (!acmIn_) return;
        acmIn_->SetDeviceId(input);
    }
    for (TACMOut* player : Players()) player->SetDeviceId(output);
}

// ---------------------------------------------------------------- connection

int TVoiceThread::InitVoiceConnection() {
    int result = 0;
    try {
        ConnectDirectOrTunnelled(socket_, config_.proxy, config_.remoteHost, static_cast<uint16_t>(config_.remotePort),
                                 kConnectTimeout);
        socket_.SetNoDelay(true);
        TVersionInfo serverVersion{};
        // A nonzero version-check result is returned as the error without logging in.
        result = CheckVersion(socket_, serverVersion, ctVoice);
        if (result == 0) {
            TSimpleLoginStructure login{};
            login.UID = config_.uid;
            login.Password.SetText(config_.password);
            MemoryStream out;
            out.Write(&login, sizeof login);
            const uint16_t room = config_.roomIndex;
            out.Write(&room, sizeof room);
            // The login record and the 16-bit room index go out in one write.
            socket_.WriteAll(out.Bytes().data(), out.Bytes().size());
            socket_.SetReadTimeout(kLoginReplyTimeout);
            TCommand answer{};
            socket_.ReadExact(&answer, sizeof answer);
            // The 30 s limit covers only the login reply; the timeout is set back to 0 before
            // ReadLoop starts.
            socket_.SetReadTimeout(std::chrono::milliseconds{0});
            // The server's Result decides: Execute treats any value other than 0 as a failed
            // login.
            result = answer.Result;
        }
    } catch (const std::exception&) {
        // Any std::exception from connecting or the login exchange becomes kConnectFailed.
        result = voiceerror::kConnectFailed;
    }
    lastError_ = result;
    return result;
}

void TVoiceThread::SendPacket(const uint8_t* data, size_t size) {
    if (data == nullptr) return;
    // Each voice packet counts as activity, so a keepalive follows only after pingPongInterval_ ms
    // without one.
    lastPingPongTick_ = Tick();
    const TCommand header =
        VoiceHeader(cmd::VoiceData, config_.uid, config_.roomIndex, static_cast<int32_t>(size));
    // writeLock_ keeps header and payload adjacent on the socket against a concurrent
    // SendPingPong.
    std::lock_guard guard(writeLock_);
    if (!WriteRaw(&socket_, &header, sizeof header) || !WriteRaw(&socket_, data, size))
        PostVoiceStatus(voicestatus::kPacketWriteFailed, 0);
}

void TVoiceThread::IdleKeepalive() {
    const uint32_t elapsed = Tick() - lastPingPongTick_; // unsigned: right across a wrapped tick counter
    // E.g. a last tick of 4294967000 and a current tick of 200 give 496 ms; an interval of 0
    // disables keepalives.
    if (elapsed > pingPongInterval_ && pingPongInterval_ != 0) {
        SendPingPong();
        // Reset after sending, so the next keepalive waits a full interval.
        lastPingPongTick_ = Tick();
    }
}

void TVoiceThread::SendPingPong() {
    // A header-only command with DataSize 0, stamped with the local time.
    TCommand header = VoiceHeader(cmd::PingPong, config_.uid, config_.roomIndex, 0);
    header.TimeStamp = NowLocal();
    std::lock_guard guard(writeLock_);
    if (!WriteRaw(&socket_, &header, sizeof header)) PostVoiceStatus(voicestatus::kKeepaliveWriteFailed, 0);
}

} // namespace kovira
