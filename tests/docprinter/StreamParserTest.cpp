// The stream parser on its own: what it makes of commands, parameters and
// pixel runs, and that it makes the same of a stream however it is split.
#include "docprinter/monitor/StreamParser.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kovira::docprinter;
using kovira::test::Hex;

namespace {

// Writes every event as a short word: "c71", "p91=600", "run6", "px(255,0,0)".
class Recorder : public StreamHandler {
public:
    void OnCommand(uint8_t command) override { events += "c" + Byte(command) + " "; }
    void OnParameter(uint8_t command, uint16_t value) override {
        events += "p" + Byte(command) + "=" + std::to_string(value) + " ";
    }
    void OnRunStart(uint16_t length) override { events += "run" + std::to_string(length) + " "; }
    void OnPixels(const uint8_t* rgb, size_t count) override {
        for (size_t i = 0; i < count; ++i)
            events += "px(" + std::to_string(rgb[3 * i]) + "," + std::to_string(rgb[3 * i + 1]) + "," +
                      std::to_string(rgb[3 * i + 2]) + ") ";
    }
    std::string events;

private:
    static std::string Byte(uint8_t value) {
        static const char digits[] = "0123456789abcdef";
        return {digits[value >> 4], digits[value & 15]};
    }
};

std::string Parse(const std::vector<uint8_t>& stream) {
    Recorder recorder;
    StreamParser parser(recorder);
    parser.Feed(stream);
    return recorder.events;
}

struct Case {
    const char* name;
    const char* stream;
    const char* events;
};

const Case kCases[] = {
    {"commands without parameter", "71 43 25 83 72 73 74 94 01 02",
     "c71 c43 c25 c83 c72 c73 c74 c94 c01 c02 "},
    {"parameters are little-endian", "91 58 02 92 00 01 50 FF FF", "p91=600 p92=256 p50=65535 "},
    {"unknown bytes are commands too", "00 FF 60 70 95", "c00 cff c60 c70 c95 "},
    {"a run delivers whole pixels", "93 06 00 FF 00 00 00 FF 00 73", "run6 px(255,0,0) px(0,255,0) c73 "},
    {"a run of length 0 is followed by a command", "93 00 00 72", "run0 c72 "},
    // The two bytes left over by a length that is not a multiple of three
    // are dropped; the byte after the run is a command again.
    {"a run's trailing fragment is dropped", "93 05 00 01 02 03 04 05 73", "run5 px(1,2,3) c73 "},
    {"run bytes are never read as commands", "93 03 00 72 73 91 94", "run3 px(114,115,145) c94 "},
    {"a stream may end inside a parameter", "91 58", ""},
    {"a stream may end inside a run", "93 09 00 01 02 03 04", "run9 px(1,2,3) "},
};

} // namespace

TEST(StreamParser, ReadsEachCase) {
    for (const Case& c : kCases) EXPECT_EQ(Parse(Hex(c.stream)), c.events) << c.name;
}

// The driver's writes may cut a command, a parameter or a pixel anywhere.
TEST(StreamParser, SplitsAnywhereGiveTheSameEvents) {
    const auto stream = Hex("71 43 25 83 72 92 00 00 91 00 00 93 06 00 FF 00 00 00 FF 00 "
                            "91 58 02 93 04 00 01 02 03 09 73");
    const std::string whole = Parse(stream);
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        for (size_t second = cut; second <= stream.size(); ++second) {
            Recorder recorder;
            StreamParser parser(recorder);
            parser.Feed({stream.data(), cut});
            parser.Feed({stream.data() + cut, second - cut});
            parser.Feed({stream.data() + second, stream.size() - second});
            ASSERT_EQ(recorder.events, whole) << "cuts at " << cut << " and " << second;
        }
    }
    Recorder recorder;
    StreamParser parser(recorder);
    for (uint8_t byte : stream) parser.Feed({&byte, 1});
    EXPECT_EQ(recorder.events, whole);
}

TEST(StreamParser, RestartDropsAHalfReadRun) {
    Recorder recorder;
    StreamParser parser(recorder);
    parser.Feed(Hex("93 06 00 FF 00"));
    parser.Restart();
    parser.Feed(Hex("72"));
    EXPECT_EQ(recorder.events, "run6 c72 ");
}
