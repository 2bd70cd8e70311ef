// The speaking channel and the room's audio settings as the session module
// handles them, against a scripted server.
#include "audio/AudioSession.h"
#include "audio/MemoryAudio.h"
#include "session/SessionFixture.h"

namespace kovira::test {
namespace {

// One system line as the session reports it through SystemLine, kept whole so a test can check
// title, text and colour separately.
struct Line {
    std::string title, text;
    uint32_t color;
};

// Replaces the session's SystemLine and Beep hooks with lambdas that append to the lines and beeps
// vectors, so each test checks what would have been shown or played.
class SpeakingChannelTest : public SessionTest {
protected:
    SpeakingChannelTest() {
        audio.SystemLine = [this](const std::string& title, const std::string& text, uint32_t color) {
            lines.push_back({title, text, color});
        };
        audio.Beep = [this](int hz, int ms) { beeps.push_back({hz, ms}); };
    }
    // True when any logged message matches all three values exactly; neither order nor how often
    // it was logged is checked.
    bool Logged(int message, qintptr wParam, qintptr lParam) const {
        return std::any_of(log.messages.begin(), log.messages.end(), [&](const MessageLog::Entry& e) {
            return e.message == message && e.wParam == wParam && e.lParam == lParam;
        });
    }
    // Declared before audio on purpose: members are built in declaration order, and audio takes
    // backend in its initialiser.
    MemoryAudioBackend backend;
    AudioSession audio{dm, backend};
    std::vector<Line> lines;
    std::vector<std::pair<int, int>> beeps;
};

// Switching the microphone on sets the lock and asks the server for the channel with an empty
// payload. Each grant or release the server relays is logged as SpeakingChanged with the speaker's
// uid and 1 or 0.
TEST_F(SpeakingChannelTest, GrantsAndReleasesAreShownForEveryone) {
    TcpSocket connection = Start(Inputs());
    ASSERT_TRUE(started.value_or(false));
    audio.SwitchMicrophoneOn();
    EXPECT_TRUE(audio.pblVoiceLocked);
    // The unary plus yields a plain value of the header field, so EXPECT_EQ binds its reference to
    // a copy and not to the field itself.
    EXPECT_EQ(+ReadUntil(connection, cmd::ObtainSpeakingChannel).header.DataSize, 0);

    // The third argument is the uid that the logged SpeakingChanged carries; the fourth is the
    // result code.
    Deliver(connection, cmd::ObtainSpeakingChannel, 7, 0); // somebody else speaks
    EXPECT_TRUE(Logged(wm::SpeakingChanged, 7, 1));
    Deliver(connection, cmd::ObtainSpeakingChannel, 42, 0);
    EXPECT_TRUE(Logged(wm::SpeakingChanged, 42, 1));
    Deliver(connection, cmd::ReleaseSpeakingChannel, 42, 0);
    // The release for uid 42 is what clears the lock; the grants before it left it alone.
    EXPECT_FALSE(audio.pblVoiceLocked);
    EXPECT_TRUE(Logged(wm::SpeakingChanged, 42, 0));
    EXPECT_TRUE(Logged(wm::AudioOutputDropped, 0, 0));
    audio.SwitchMicrophoneOff();
    EXPECT_EQ(+ReadUntil(connection, cmd::ReleaseSpeakingChannel).header.DataSize, 0);
}

// The case table traces three refusals. With result 54, an ordinary user gets one line and one
// beep, and user type 1000 also gets a red moderator hint. Result 31 shows no line but logs
// SpeakRefused with the result as lParam.
TEST_F(SpeakingChannelTest, RefusalsExplainThemselves) {
    struct Case {
        int32_t userType;
        uint16_t result;
        size_t lines;
        bool refusedMessage;
    } cases[] = {{0, 54, 1, false}, {1000, 54, 2, false}, {0, 31, 0, true}};
    TcpSocket connection = Start(Inputs());
    ASSERT_TRUE(started.value_or(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Everything collected so far is cleared, so the size check and Logged only see this
        // case's output.
        lines.clear();
        beeps.clear();
        log.messages.clear();
        dm.ClientRec.UserTypeID = c.userType;
        // The lock is set again before every case, so each refusal has to clear it by itself.
        audio.pblVoiceLocked = true;
        Deliver(connection, cmd::ObtainSpeakingChannel, 42, c.result);
        EXPECT_FALSE(audio.pblVoiceLocked);
        EXPECT_TRUE(Logged(wm::SpeakingChanged, 42, 0));
        // This is an ASSERT so that lines[0] and lines[1] below are never read past the end.
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines > 0) {
            EXPECT_EQ(lines[0].title, "Audio");
            EXPECT_EQ(lines[0].text, "No more free microphones. Please wait for a microphone and try again later.");
            EXPECT_EQ(lines[0].color, 0x000080u);
            EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{700, 30}}));
        }
        if (c.lines > 1) {
            EXPECT_EQ(lines[1].text, "You are a moderator and you can add more microphones in this session by visiting "
                                     "File -> Settings -> Audio Quality. Then change the maximum number of "
                                     "simultaneous talkers.");
            EXPECT_EQ(lines[1].color, 0xFF0000u);
        }
        // The message is compared as a bool, so it must be present for result 31 and absent for
        // both result-54 cases.
        EXPECT_EQ(Logged(wm::SpeakRefused, 0, c.result), c.refusedMessage);
    }
}

// The session's request for 9 microphones goes out as 5. The server's UpdateMikes with 4 then sets
// both the session count and the room header.
TEST_F(SpeakingChannelTest, SpeakerCountAndCodecFollowTheServer) {
    TcpSocket connection = Start(Inputs());
    ASSERT_TRUE(started.value_or(false));
    audio.SetNumberOfMikes(9);
    EXPECT_EQ(ReadUntil(connection, cmd::UpdateMikes).payload, Int32Bytes({5}));
    Deliver(connection, cmd::UpdateMikes, 1, 0, Int32Bytes({4}));
    EXPECT_EQ(dm.MikesCount, 4);
    EXPECT_EQ(+dm.RoomHdr.MikesCount, 4);

    // A refused codec change counts only when it carries uid 42; the same result for uid 7 logs
    // nothing.
    Deliver(connection, cmd::UpdateAudioCodec, 7, 31); // somebody else's request was refused
    EXPECT_FALSE(log.Has(wm::AudioCodecChanged, 31));
    Deliver(connection, cmd::UpdateAudioCodec, 42, 31);
    EXPECT_TRUE(Logged(wm::AudioCodecChanged, 31, 0));

    // A short delay lets the rebuild after the forced change finish within the event-pumping wait
    // below.
    audio.CodecChangeDelayMs = 10;
    Deliver(connection, cmd::UpdateAudioCodec, 1, 0, Int32Bytes({3}));
    EXPECT_EQ(dm.AudioCodecID, 3);
    EXPECT_EQ(+dm.RoomHdr.DefaultAudioCodecID, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "The moderator forced an audio setting change. Kovira will now try to reestablish "
                             "your audio connection. ");
    // The audio is rebuilt with the new codec.
    ASSERT_TRUE(PumpEventsUntil([&] { return audio.VoiceReaderThread() != nullptr; }));
    // The rebuilt voice reader must run with the codec the server forced.
    EXPECT_EQ(audio.VoiceReaderThread()->CodecId(), 3);
}

} // namespace
} // namespace kovira::test
