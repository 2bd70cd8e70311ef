#include "Handlers.h"
#include "Room.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"

namespace kovira::server {

namespace {

constexpr uint16_t kNotAllowed = 31;     // "You do not have permission to do this."
constexpr uint16_t kAlreadyRunning = 42; // "A Session Recorder is already running."
constexpr uint16_t kAlreadyStopped = 45; // "The Session Recorder is already stopped."

// The recorder's state changes are told to the whole room, so every
// client shows the same recording state; refusals go to the asker only.
void Answer(CommandContext& c, uint16_t result) {
    if (result != 0) return ReplyToSender(c, {}, result);
    c.state.SendToRoom(*c.sender.room, EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, c.sender.room->Index())));
}

bool MayRecord(CommandContext& c) {
    if (c.sender.room == nullptr) return false;
    if (c.sender.IsModerator() && c.sender.room->Config().allowRecordings) return true;
    LogLine("refused a recorder command from " + c.sender.Describe());
    Answer(c, kNotAllowed);
    return false;
}

void DoStartRecorder(CommandContext& c) {
    if (!MayRecord(c)) return;
    Room& room = *c.sender.room;
    if (room.recording) return Answer(c, kAlreadyRunning);
    room.recording = true;
    room.recordingPaused = false;
    Answer(c, 0);
}

void DoStopRecorder(CommandContext& c) {
    if (!MayRecord(c)) return;
    Room& room = *c.sender.room;
    if (!room.recording) return Answer(c, kAlreadyStopped);
    room.recording = false;
    room.recordingPaused = false;
    Answer(c, 0);
}

void DoPauseRecorder(CommandContext& c) {
    if (!MayRecord(c)) return;
    Room& room = *c.sender.room;
    if (!room.recording) return Answer(c, kAlreadyStopped);
    room.recordingPaused = !room.recordingPaused;
    Answer(c, 0);
}

} // namespace

void RegisterRecorderHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::StartRecorder, DoStartRecorder);
    dispatcher.Register(cmd::StopRecorder, DoStopRecorder);
    dispatcher.Register(cmd::PauseRecorder, DoPauseRecorder);
}

} // namespace kovira::server
