/*
 * Handles the room's speaking-channel and audio-settings commands: members ask for or give back
 * the microphone, and moderators set how many may speak at once and which codec the room uses.
 * Each handler checks the sender's room and rights on the shared Member and Room state, changes
 * that state, and then tells the whole room through SendToRoom. Refusals go only to the sender,
 * through Reply.
 */
#include "Handlers.h"
#include "ResultCodes.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

#include <algorithm>

namespace kovira::server {

namespace {

// Upper bound for a moderator's speaker count; the lower bound is 1.
constexpr int32_t kMaxMikes = 5;

bool MaySpeak(const Member& member) {
    // Moderators may always speak; a participant needs a grant, or must be speaking already.
    return member.IsModerator() || member.microphoneStatus == msGranted || member.microphoneStatus == msSpeaking;
}

size_t SpeakersIn(const Room& room) {
    return static_cast<size_t>(std::count_if(room.Members().begin(), room.Members().end(),
                                             [](const Member* m) { return m->microphoneStatus == msSpeaking; }));
}

// Sends only to the sender, with the refusal code in the header; it reads the sender's room index,
// so callers check the room first.
void Reply(CommandContext& c, uint16_t commandID, uint16_t code) {
    c.sender.peer->Send(EncodeCommand(ServerHeader(commandID, c.sender.uid, c.sender.room->Index(), code)));
}

// The microphone goes to whoever has the right, while fewer than the room's
// number of speakers are talking; the whole room learns who speaks.
void DoObtainSpeakingChannel(CommandContext& c) {
    if (c.sender.room == nullptr) return;
    Room& room = *c.sender.room;
    if (!MaySpeak(c.sender)) return Reply(c, cmd::ObtainSpeakingChannel, result::LoginRefused);
    // A member who is already speaking passes without being counted, and a mikesCount of 0 or less
    // still allows one speaker. Example: with mikesCount 2 and two speakers, a third gets
    // NoFreeMicrophone.
    if (c.sender.microphoneStatus != msSpeaking &&
        SpeakersIn(room) >= static_cast<size_t>(std::max(room.mikesCount, 1)))
        return Reply(c, cmd::ObtainSpeakingChannel, result::NoFreeMicrophone);
    c.sender.microphoneStatus = msSpeaking;
    c.state.SendToRoom(room, EncodeCommand(ServerHeader(cmd::ObtainSpeakingChannel, c.sender.uid, room.Index())));
}

void DoReleaseSpeakingChannel(CommandContext& c) {
    // Releasing without speaking is ignored and tells nobody; the speaker drops back to granted
    // and may ask again.
    if (c.sender.room == nullptr || c.sender.microphoneStatus != msSpeaking) return;
    c.sender.microphoneStatus = msGranted;
    Room& room = *c.sender.room;
    c.state.SendToRoom(room, EncodeCommand(ServerHeader(cmd::ReleaseSpeakingChannel, c.sender.uid, room.Index())));
}

void DoUpdateMikes(CommandContext& c) {
    // Read before the room check, so a short payload breaks the connection even when the change
    // would be ignored.
    const int32_t requested = ReadInt32(c.payload);
    if (c.sender.room == nullptr) return;
    if (!c.sender.IsModerator()) {
        LogLine("ignored speaker count change from participant " + c.sender.Describe());
        return;
    }
    Room& room = *c.sender.room;
    // Example: 9 becomes 5 and 0 becomes 1; the room hears the clamped value, not the request.
    room.mikesCount = std::clamp(requested, 1, kMaxMikes);
    MemoryStream payload;
    WriteInt32(payload, room.mikesCount);
    c.state.SendToRoom(room, EncodeCommand(ServerHeader(cmd::UpdateMikes, c.sender.uid, room.Index()), payload));
    LogLine(c.sender.Describe() + " set the speakers of room " + std::to_string(room.ID()) + " to " +
            std::to_string(room.mikesCount));
}

// Everybody rebuilds their audio with the new codec; a refusal goes to the
// moderator who asked.
void DoUpdateAudioCodec(CommandContext& c) {
    const int32_t codec = ReadInt32(c.payload);
    if (c.sender.room == nullptr) return;
    // A participant and an unusable codec get the same LoginRefused reply, and the room's codec
    // stays as it was.
    if (!c.sender.IsModerator() || !IsUsableAudioCodec(codec)) return Reply(c, cmd::UpdateAudioCodec, result::LoginRefused);
    Room& room = *c.sender.room;
    room.audioCodecID = codec;
    MemoryStream payload;
    WriteInt32(payload, codec);
    c.state.SendToRoom(room, EncodeCommand(ServerHeader(cmd::UpdateAudioCodec, c.sender.uid, room.Index()), payload));
    LogLine(c.sender.Describe() + " set the audio codec of room " + std::to_string(room.ID()) + " to " +
            std::to_string(codec));
}

} // namespace

// Registering a second handler for the same identifier replaces the first.
void RegisterAudioHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::ObtainSpeakingChannel, DoObtainSpeakingChannel);
    dispatcher.Register(cmd::ReleaseSpeakingChannel, DoReleaseSpeakingChannel);
    dispatcher.Register(cmd::UpdateMikes, DoUpdateMikes);
    dispatcher.Register(cmd::UpdateAudioCodec, DoUpdateAudioCodec);
}

} // namespace kovira::server
