#pragma once

// Turning the program's one start parameter into what to do: join links,
// stream links, session launch files and recordings.

#include <cstdint>
#include <string>
#include <vector>

namespace kovira {

// What the start parameter asks for.
enum StartOption : int32_t {
    soNone = 0,        // open the product's web page and end
    soRecording = 1,   // play a recorded session from a file
    soJoinLink = 2,    // live session from a join link
    soStreamLink = 4,  // play a recording downloaded from a web address
    soLaunchFile = 6,  // live session from a session launch file
};

struct StartInputs {
    std::string inputServer;
    int32_t inputPort = 9910;
    int32_t inputPort2 = 3301;
    int32_t inputPort3 = 443;
    std::string inputUsername;
    std::string inputPassword;
    int32_t inputRoomID = 0;
    std::string inputToken;

    bool operator==(const StartInputs&) const = default;
};

// Percent-decoding of the raw parameter (invalid escapes stay as they are).
std::string PercentDecode(const std::string& text);

// The parameter, already percent-decoded; fills `pureParam` and, for join
// links and launch files, `inputs`.
int32_t ParseParamStr(const std::string& param, std::string& pureParam, StartInputs& inputs);

// A join link's comma-separated fields, in the platform's delimited-text
// manner: double quotes group, blanks outside quotes also separate.
std::vector<std::string> SplitDelimitedText(const std::string& text, char delimiter = ',');
void SetInputParams(const std::string& pureParam, StartInputs& inputs);

// A session launch file (INI, section "SessionLaunchFile"); a missing file gives the defaults.
void ParseSessionFile(const std::string& path, StartInputs& inputs);

// An integer field: 0 when it is not a number.
int32_t FieldToInt(const std::string& text);

} // namespace kovira
