/*
 * Feeds commands to the session's TDM through the SessionTest fixture and checks the rights that
 * follow: recorder state, grants and moderator changes, the own user's rights from a status pack,
 * request marks on attendees, and voice grants sent to everybody. Deliver writes a command from a
 * given sender into the connection, and pumping events lets it be handled before dm and the
 * MessageLog are inspected. In these tests 42 is the own user and 8 a participant.
 */
#include "SessionFixture.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

using namespace std::chrono_literals;
using test::ClientInfoBytes;
using test::Int32Bytes;
using test::SessionTest;
using test::WireCommand;

TClientStatusPacket Status(uint32_t uid, uint8_t microphone, uint8_t camera = csNone, bool board = false) {
    TClientStatusPacket packet{};
    packet.UID = uid;
    packet.MicrophoneStatus = microphone;
    packet.CameraStatus = camera;
    packet.BoardAllowed = board ? 1 : 0;
    return packet;
}

using RightsTest = SessionTest;

TEST_F(RightsTest, RecorderRepliesSetTheStateTheyDescribe) {
    TcpSocket connection = StartWithAttendees();
    struct Case {
        uint16_t command, result;
        bool recordingAfter;
        // w is the expected wParam of the RecorderState message, whose lParam must echo the
        // result.
        qintptr w; // -1: no message
    };
    // For example, command 96 with result 42 leaves recording on with wParam 0, while 98 with
    // result 31 leaves it off and sends no RecorderState message at all.
    const Case cases[] = {
        {96, 0, true, 0},  {97, 0, false, 2},  {96, 42, true, 0}, {96, 31, true, 1},
        {97, 45, false, 2}, {97, 31, false, 3}, {98, 0, false, 4}, {98, 31, false, -1},
    };
    for (const auto& c : cases) {
        // Clearing the log for each case keeps an earlier case's RecorderState message from being
        // found.
        log.messages.clear();
        Deliver(connection, c.command, 0, c.result);
        test::PumpEventsUntil([] { return false; }, 20ms);
        EXPECT_EQ(dm.FRecording, c.recordingAfter) << c.command << "/" << c.result;
        const auto found = std::find_if(log.messages.begin(), log.messages.end(),
                                        [](const auto& m) { return m.message == wm::RecorderState; });
        if (c.w < 0) {
            EXPECT_EQ(found, log.messages.end()) << c.command << "/" << c.result;
        } else {
            ASSERT_NE(found, log.messages.end()) << c.command << "/" << c.result;
            EXPECT_EQ(found->wParam, c.w) << c.command << "/" << c.result;
            EXPECT_EQ(found->lParam, c.result);
        }
    }
}

TEST_F(RightsTest, GrantsCountOnlyFromModerators) {
    TcpSocket connection = StartWithAttendees();
    Deliver(connection, cmd::GiveVoice, 8, 0, Int32Bytes({42})); // a participant's grant
    Deliver(connection, cmd::GiveBoard, 8, 0, Int32Bytes({42}));
    Deliver(connection, cmd::ToggleModeratorStatus, 9, 0, Int32Bytes({42, 1000}));
    // Pumping first lets all three commands be handled, so the checks for absence are not made
    // before the commands arrive.
    test::PumpEventsUntil([] { return false; }, 20ms);
    EXPECT_FALSE(log.Has(wm::VoiceRightChanged, 0));
    EXPECT_FALSE(dm.BoardAllowed);
    EXPECT_FALSE(log.Has(wm::ModeratorStatusChanged, 42));

    // The same grants from sender 7 must take effect, as must the moderator toggle sent by the
    // server.
    Deliver(connection, cmd::GiveVoice, 7, 0, Int32Bytes({42}));
    Deliver(connection, cmd::GiveBoard, 7, 0, Int32Bytes({42}));
    Deliver(connection, cmd::ToggleModeratorStatus, 0, 0, Int32Bytes({8, 1000})); // the server itself
    // Waiting on the last command sent is enough, since commands are handled in the order they
    // arrive, so the two grants before it have been handled too.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return log.Has(wm::ModeratorStatusChanged, 8); }));
    EXPECT_TRUE(log.Has(wm::VoiceRightChanged, 0));
    EXPECT_TRUE(dm.BoardAllowed);
}

TEST_F(RightsTest, StatusPackSetsTheOwnRights) {
    TcpSocket connection = StartWithAttendees();
    struct Case {
        uint8_t microphone;
        bool voice;
    };
    for (const Case c : {Case{msGranted, true}, Case{msSpeaking, true}, Case{msRequesting, false}}) {
        // The own user 42 gets the loop's microphone state with the camera granted and the board
        // allowed; voice must follow only a granted or speaking microphone, not a requesting one.
        const auto packets = test::Concat({test::BytesOf(Status(8, msGranted)), test::BytesOf(Status(42, c.microphone, csGranted, true))});
        Deliver(connection, cmd::GetClientStatusPack, 0, 0, packets);
        EXPECT_EQ(dm.VoiceAllowed, c.voice) << int(c.microphone);
        EXPECT_TRUE(dm.FVideoAllowed);
        EXPECT_TRUE(dm.BoardAllowed);
    }
    // Participant 8, listed as granted in the pack, becomes allowed to speak.
    EXPECT_TRUE(dm.Attendees.Find(8)->maySpeak);
}

TEST_F(RightsTest, RequestsToggleTheMicrophoneAndCameraMarksAndBeepWhenAsked) {
    TcpSocket connection = StartWithAttendees();
    int beeps = 0;
    dm.OnBeep = [&](int hertz, int milliseconds) { beeps += hertz == 200 && milliseconds == 50; };
    dm.Settings.glb_BeepOnMotions = true;
    const auto request = [&](uint32_t from, uint8_t what) {
        TRequestPacket packet{};
        packet.FromUID = from;
        packet.What = what;
        Deliver(connection, cmd::ClientRequest, from, 0, test::BytesOf(packet));
    };
    Attendee& participant = *dm.Attendees.Find(8); // starts forbidden to speak
    participant.motionIndex = 3;
    struct Step {
        uint8_t what, microphone, camera;
    };
    // A second request withdraws the first; a granted microphone and other kinds stay as they are.
    const Step steps[] = {{8, msRequesting, csNone}, {9, msRequesting, csRequesting}, {8, msNone, csRequesting},
                          {9, msNone, csNone},       {4, msNone, csNone},             {8, msRequesting, csNone}};
    // Traced through the steps: what 8 flips the microphone between requesting and none, 9 flips
    // the camera the same way, and 4 changes neither.
    for (const Step& step : steps) {
        request(8, step.what);
        // Unary plus turns the uint8_t fields into ints, so a failure prints numbers rather than
        // characters.
        EXPECT_EQ(+participant.microphone, +step.microphone) << int(step.what);
        EXPECT_EQ(+participant.camera, +step.camera) << int(step.what);
    }
    EXPECT_EQ(participant.motionIndex, 0);
    participant.microphone = msGranted;
    request(8, 8);
    EXPECT_EQ(+participant.microphone, +msGranted);
    request(77, 8); // nobody listed: ignored
    // Eight requests went out while beeping was on, including the one from unlisted user 77, and
    // each must give one 200 Hz, 50 ms beep.
    EXPECT_EQ(beeps, 8);
    dm.Settings.glb_BeepOnMotions = false;
    request(8, 9);
    EXPECT_EQ(beeps, 8);
}

TEST_F(RightsTest, PromotionFollowsTheRoomsVideoSetting) {
    TcpSocket connection = StartWithAttendees();
    dm.RoomHdr.AllowVideo = 0;
    dm.RoomHdr.AllowAppShare = 1;
    // Promoting the own user grants voice and app sharing, but video stays off because the room
    // header forbids it.
    dm.ApplyModeratorStatus(42, 1000);
    EXPECT_TRUE(dm.HasModeratorRights());
    EXPECT_TRUE(dm.VoiceAllowed);
    EXPECT_TRUE(dm.AppShareAllowed);
    EXPECT_FALSE(dm.FVideoAllowed);
    dm.ApplyModeratorStatus(42, 0);
    EXPECT_FALSE(dm.HasModeratorRights());
    EXPECT_FALSE(dm.VoiceAllowed);
}

TEST_F(RightsTest, GrantToEverybodyReachesEachParticipantOnce) {
    TcpSocket connection = StartWithAttendees();
    dm.ApplyModeratorStatus(42, 1000);
    dm.GiveBanToEverybody(1);
    std::vector<uint32_t> targets;
    while (targets.size() < 2) {
        // ReadUntil reads commands until it meets a GiveVoice one, whose payload starts with the
        // target user id.
        const WireCommand command = ReadUntil(connection, cmd::GiveVoice);
        uint32_t target;
        std::memcpy(&target, command.payload.data(), 4);
        targets.push_back(target);
    }
    EXPECT_EQ(targets, (std::vector<uint32_t>{8, 9})); // not the moderator, not the own user
    dm.GiveBanToEverybody(9); // no such action
}

} // namespace
} // namespace kovira
