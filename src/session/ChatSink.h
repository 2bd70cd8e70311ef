#pragma once

// Where the chat's session side shows what arrives: the chat box, the notes
// window and the typing marks of the attendee list. The classroom window
// implements it; tests record the calls.

#include <cstdint>
#include <string>

namespace kovira {

enum class ChatStyle { Public = 0, System = 1, Private = 2 };

constexpr uint32_t kChatBlack = 0x000000;
constexpr uint32_t kChatGrey = 0x808080;

// One entry of the chat box. Texts are plain text (UTF-8), never markup.
struct ChatEntry {
    std::string header;
    ChatStyle style = ChatStyle::Public;
    std::string text;
    std::string recipient; // private entries only
    bool scroll = true;
    uint32_t colour = kChatBlack; // 0xRRGGBB
};

class ChatSink {
public:
    virtual ~ChatSink() = default;
    virtual void AddChatEntry(const ChatEntry& entry) = 0;
    virtual void ClearChat() = 0;
    // One received session note: "hh:nn name", the text.
    virtual void AddSessionNote(const std::string& timeAndName, const std::string& text) = 0;
    virtual void ClearNotes() = 0;
    // The number of notes received since the notes window was last opened.
    virtual void NotesCountChanged(int count) = 0;
    virtual void TypingChanged(uint32_t uid, int32_t status) = 0;
    virtual void Beep(int hertz, int milliseconds) = 0;
};

} // namespace kovira
