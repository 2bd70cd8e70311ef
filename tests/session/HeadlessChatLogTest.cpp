// The windowless client's log of the chat: one line per entry, and nothing a
// peer sends reaches the terminal as a control sequence.
#include "app/HeadlessChatLog.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

TEST(HeadlessChatLog, EntriesBecomeLines) {
    std::vector<std::string> lines;
    HeadlessChatLog log([&](const std::string& line) { lines.push_back(line); });
    log.AddChatEntry({"Ann", ChatStyle::Public, "hello :-)", {}, true, kChatBlack});
    log.AddChatEntry({"Bob", ChatStyle::Private, "psst", "to me (private)", true, kChatBlack});
    log.AddChatEntry({"System", ChatStyle::System, "Bob - webcam stopped.", {}, true, kChatGrey});
    log.AddSessionNote("09:05 Ann", "page 4");
    log.ClearChat();
    EXPECT_EQ(lines, (std::vector<std::string>{"chat: Ann: hello :-)", "private chat: Bob \u00bb to me (private): psst",
                                               "system: System Bob - webcam stopped.", "note: 09:05 Ann: page 4",
                                               "chat cleared"}));
}

TEST(HeadlessChatLog, ControlCharactersBecomeBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"two\r\nlines", "two  lines"},
        {"\x1b[31mred\x1b[0m", " [31mred [0m"},
        {"tab\there", "tab here"},
        {"del\x7f", "del "},
        {"csi\xc2\x9b" "2J", "csi 2J"},             // C1 control in UTF-8
        {"caf\xc3\xa9 \xc2\xbb ok", "caf\xc3\xa9 \xc2\xbb ok"}, // letters and » stay
        {"cut\xc2", "cut\xc2"},                    // a lone lead byte is not a control
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PrintableLine(in), out) << in;
}

} // namespace
} // namespace kovira
