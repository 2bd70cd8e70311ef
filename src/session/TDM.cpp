/*
 * Implements the session object's sending, the start and stop of its reader and writer, and
 * received-command dispatch. Outgoing commands get a header stamped with the own UID and room
 * index and are queued on the writer, but only while the socket is open and the writer is alive.
 * The reader hands each received frame to ParseReaderPacket, which exposes the frame through CB
 * and ms while the handler found by command ID runs. The constructor fills the handler table in
 * two passes, placeholders first and real handlers second, and starts no timer; the heartbeat
 * begins with the reader.
 */
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/ClientSystemRecord.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/ResultMessages.h"
#include "protocol/VersionExchange.h"

#include <QMetaObject>

#include <cstring>

namespace kovira {

namespace {

// 30 s between heartbeats; each tick sends only while Connected() holds.
constexpr int kHeartBeatMs = 30000;

} // namespace

TDM::TDM(SessionUi& ui, QObject* parent) : QObject(parent), ui_(ui) {
    tmrHeartBeat_.setInterval(kHeartBeatMs);
    connect(&tmrHeartBeat_, &QTimer::timeout, this, &TDM::SendHeartBeat);
    connect(&grantTimer_, &QTimer::timeout, this, &TDM::SendNextGrant);
    // Order matters: handlers are stored by assignment, so an ID in both lists ends up with its
    // real handler rather than the empty placeholder.
    RegisterPendingHandlers();
    RegisterOwnHandlers();
}

TDM::~TDM() {
    vcrClient_.Shutdown(); // ends a login in progress at once
    if (loginWorker_.joinable()) loginWorker_.join();
    // Reader before writer; each Stop returns at once when that thread was never created.
    StopTCPReader();
    StopTCPWriter();
}

void TDM::SetCredentials(const std::string& userName, const std::string& password) {
    loginUserName_ = userName;
    loginPassword_ = password;
}

// ---------------------------------------------------------------- sending

void TDM::SendCommand(uint16_t commandID, const void* payload, size_t size) {
    // The room index is the low 16 bits of ClientRec.RoomIndex, so 0x00020005 gives 5.
    SendCommand(FillCommand(commandID, ClientRec.UID, OwnRoomIndex()), payload, size);
}

void TDM::SendCommand(TCommand header, const void* payload, size_t size) {
    // Without an open socket and a live writer the command is dropped silently, including commands
    // sent before StartTCPWriter or after the writer saw a failed write.
    if (!Connected()) return;
    header.DataSize = static_cast<int32_t>(size);
    writer_->QueueCommand(header, payload, size);
}

void TDM::SendHeartBeat() {
    if (Connected()) SendCommand(cmd::HeartBeat);
}

void TDM::SetConnectionSpeed(int32_t bytesPerSecond, bool setToServer) {
    // A third of the speed minus 4096, at least 10240: 60000 gives 15904, 30000 gives 10240. The
    // raw speed is kept as the setting, while the paced value drives the writer and the app-share
    // queue limit.
    const int32_t value = PacingRateForSpeed(bytesPerSecond);
    // With no writer yet only the stored values change; StartTCPWriter later reads
    // glb_ConnectionSpeedBytePerSec.
    if (writer_) writer_->SetBytesPerSecond(value);
    glb_ConnectionSpeedBytePerSec = bytesPerSecond;
    glb_MaxDataQueueSizeForAppShare = value;
    if (setToServer) SetServerConnectionSpeed(bytesPerSecond, value);
}

void TDM::SetServerConnectionSpeed(int32_t bytesIn, int32_t bytesOut) {
    MemoryStream payload;
    // Wire order is the incoming speed, then the paced outgoing rate, each a 32-bit value.
    WriteInt32(payload, bytesIn);
    WriteInt32(payload, bytesOut);
    SendCommand(cmd::SetServerConnectionSpeed, payload.Bytes().data(), payload.Size());
}

void TDM::SendTimeZoneInfo() {
    const int32_t bias = TimeZoneBiasMinutes();
    // The bias goes out as its four in-memory bytes, not through the stream writers.
    SendCommand(cmd::TimeZoneInfo, &bias, sizeof bias);
}

void TDM::Send_ClientSystemRecord() {
    TClientSystemRecord record;
    // The OS name field carries "W" plus the program version; the actual OS version goes in
    // OSVersion.
    record.OSName = std::string("W") + KOVIRA_VERSION;
    record.OSVersion = CurrentOSVersion();
    const ScreenInfo screen = ui_.Screen();
    record.HRes = screen.width;
    record.VRes = screen.height;
    record.DPI = screen.dpi;
    record.Proxy = Proxy.kind;
    MemoryStream payload;
    WriteClientSystemRecord(payload, record);
    SendCommand(cmd::ClientSystemRecord, payload.Bytes().data(), payload.Size());
}

// ---------------------------------------------------------- reader, writer

void TDM::StartTCPReader() {
    // Replacing rather than adding keeps a single reader on the socket; its callback routes frames
    // to ParseReaderPacket.
    StopTCPReader();
    reader_ = std::make_unique<TReaderThread>(
        vcrClient_, [this](CommandFrame& frame) { ParseReaderPacket(frame); }, mainWindow_);
    reader_->Start();
    // StopTCPReader itself does not stop this timer; later ticks are dropped by SendHeartBeat's
    // Connected() check.
    tmrHeartBeat_.start();
}

void TDM::StopTCPReader() {
    if (!reader_) return;
    reader_->Stop();
    reader_.reset();
}

void TDM::StartTCPWriter() {
    StopTCPWriter();
    writer_ = std::make_unique<TVCRWriterThread>(vcrClient_);
    writer_->SetBytesPerSecond(glb_ConnectionSpeedBytePerSec);
    writer_->Start();
}

void TDM::StopTCPWriter() {
    if (!writer_) return;
    writer_->Stop();
    writer_.reset();
}

// ---------------------------------------------------------------- dispatch

void TDM::RegisterHandler(uint16_t commandID, Handler handler) { handlers_[commandID] = std::move(handler); }

void TDM::ParseReaderPacket(CommandFrame& frame) {
    // CB and ms describe the frame only while its handler runs. ms is cleared afterwards, so
    // Payload() works only from inside a handler.
    CB = frame.header;
    ms = &frame.stream;
    // IDs with no entry, or whose entry holds an empty function, are consumed with no action.
    const auto it = handlers_.find(CB.CommandID);
    if (it != handlers_.end() && it->second) {
        try {
            it->second();
        } catch (...) {
            // A malformed payload costs its own command only.
        }
    }
    ms = nullptr;
}

MemoryStream& TDM::Payload() {
    // Positions the stream at kCommandHeaderSize, where the payload follows the header.
    ms->Seek(kCommandHeaderSize);
    return *ms;
}

// Every identifier the dispatcher knows gets an entry; features that are
// not built yet consume their commands here and do nothing else.
void TDM::RegisterPendingHandlers() {
    static constexpr uint16_t kDispatched[] = {
        1,   2,   4,   5,   6,   7,   12,  13,  15,  17,  18,  19,  30,  32,  33,  36,  37,  38,  40,  41,
        42,  43,  44,  49,  55,  56,  58,  60,  63,  64,  65,  66,  74,  75,  79,  80,  81,  82,  96,  97,
        98,  99,  100, 107, 108, 113, 115, 117, 118, 119, 120, 121, 122, 124, 125, 128, 129, 130, 131, 133,
        134, 135, 136, 137, 138, 139, 140, 141, 142, 144, 145, 147, 149, 151, 152, 153, 156, 157, 158, 159,
        160, 161, 162, 163, 164, 165, 166};
    // An empty-bodied lambda is a real callable, so ParseReaderPacket runs it and the command ends
    // there.
    for (uint16_t id : kDispatched) handlers_[id] = [] {};
}

void TDM::RegisterOwnHandlers() {
    // Some IDs share one method (voice, board, recorder). CB.CommandID is set before the call, so
    // the shared method has the ID at hand.
    RegisterHandler(cmd::RoomHeader, [this] { DoRoomHeader(); });
    RegisterHandler(cmd::GetClientIDs, [this] { DoGetClientIDs(); });
    RegisterHandler(cmd::NotifyLogin, [this] { DoNotifyLogin(); });
    RegisterHandler(cmd::PartNotify, [this] { DoPartNotfy(); });
    RegisterHandler(cmd::DualUserDisconnect, [this] { DoDualUserDisconnect(); });
    RegisterHandler(cmd::Kick, [this] { DoKick(); });
    RegisterHandler(cmd::ListVirtualRooms, [this] { DoListVirtualRooms(); });
    RegisterHandler(cmd::JoinVirtualRoom, [this] { DoJoinVirtualRoom(); });
    RegisterHandler(cmd::PingPong, [this] { DoPingPong(); });
    RegisterHandler(cmd::GetClientStatusPack, [this] { DoGetClientStatusPack(); });
    RegisterHandler(cmd::GetAccountAdditionalData, [this] { DoGetAccountAdditionalData(); });
    RegisterHandler(cmd::NotifyLoginEx, [this] { DoNotifyLoginEx(); });
    RegisterHandler(cmd::Token, [this] { DoToken(); });
    RegisterHandler(cmd::GiveVoice, [this] { DoSetVoice(); });
    RegisterHandler(cmd::BanVoice, [this] { DoSetVoice(); });
    RegisterHandler(cmd::GiveBoard, [this] { DoSetBoard(); });
    RegisterHandler(cmd::BanBoard, [this] { DoSetBoard(); });
    RegisterHandler(cmd::ToggleModeratorStatus, [this] { DoToggleModeratorStatus(); });
    RegisterHandler(cmd::SetOnlineStatus, [this] { DoSetOnlineStatus(); });
    RegisterHandler(cmd::StartRecorder, [this] { DoRecorderCommand(); });
    RegisterHandler(cmd::StopRecorder, [this] { DoRecorderCommand(); });
    RegisterHandler(cmd::PauseRecorder, [this] { DoRecorderCommand(); });
    RegisterHandler(cmd::ContentsDone, [this] { DoContentsDone(); });
    RegisterHandler(cmd::ClientRequest, [this] { DoClientRequest(); });
}

} // namespace kovira
