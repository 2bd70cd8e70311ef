/*
 * Turns every chat entry and note into one text line for the log callback, and offers
 * PrintableLine to blank control characters before a line is printed.
 */
#include "HeadlessChatLog.h"

namespace kovira {

std::string PrintableLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    // Each control byte becomes one blank and the rest is copied: "a\x1b[31m" becomes "a [31m", so
    // the escape no longer acts on the terminal.
    for (size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
        } else if (byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
            out += ' '; // U+0080..U+009F
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

void HeadlessChatLog::AddChatEntry(const ChatEntry& entry) {
    switch (entry.style) {
    case ChatStyle::Public: log_("chat: " + entry.header + ": " + entry.text); break;
    case ChatStyle::Private:
        log_("private chat: " + entry.header + " \u00bb " + entry.recipient + ": " + entry.text);
        break;
    case ChatStyle::System: log_("system: " + entry.header + " " + entry.text); break;
    }
}

void HeadlessChatLog::AddSessionNote(const std::string& timeAndName, const std::string& text) {
    log_("note: " + timeAndName + ": " + text);
}

} // namespace kovira
