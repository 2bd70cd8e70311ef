#include "HeadlessChatLog.h"

namespace kovira {

namespace {

// One line per entry: a message's own line breaks would split it.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

} // namespace

void HeadlessChatLog::AddChatEntry(const ChatEntry& entry) {
    switch (entry.style) {
    case ChatStyle::Public: log_("chat: " + OneLine(entry.header) + ": " + OneLine(entry.text)); break;
    case ChatStyle::Private:
        log_("private chat: " + OneLine(entry.header) + " \u00bb " + OneLine(entry.recipient) + ": " + OneLine(entry.text));
        break;
    case ChatStyle::System: log_("system: " + OneLine(entry.header) + " " + OneLine(entry.text)); break;
    }
}

void HeadlessChatLog::AddSessionNote(const std::string& timeAndName, const std::string& text) {
    log_("note: " + OneLine(timeAndName) + ": " + OneLine(text));
}

} // namespace kovira
