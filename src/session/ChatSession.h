#pragma once

// The chat's session side: public and private messages, session notes, the
// room's chat log, typing notices, and the chat and notes permissions. It
// registers its handlers with the session module and reports to a ChatSink
// and, by window messages, to the main window.

#include "ChatSink.h"
#include "protocol/TextMessage.h"

#include <cstdint>
#include <string>

namespace kovira {

class TDM;

constexpr uint16_t kMessageTypePrivate = 1;

// Chat status values.
constexpr int32_t kChatAllAllowed = 0;
constexpr int32_t kChatPublicOnly = 1;
constexpr int32_t kChatDisabled = 3;

class ChatSession {
public:
    ChatSession(TDM& dm, ChatSink& sink);
    // The handlers go with the object.
    ~ChatSession();
    ChatSession(const ChatSession&) = delete;
    ChatSession& operator=(const ChatSession&) = delete;

    int32_t pblChatStatus = kChatDisabled;
    int32_t pblNotesStatus = 0;
    int32_t pblNotesCount = 0;
    bool glb_BeepOnNewMessage = false;

    // ---- Sending (nothing goes out while the session connection is down) ----
    void SendMessage(uint32_t AFromID, uint32_t AToID, uint16_t ARoomIndex, uint16_t AMsgType,
                     const std::string& AMsg);
    // A public line from the own user, as the chat input sends it.
    void SendPublicMessage(const std::string& text);
    void SendPrivateMessage(uint32_t toUID, const std::string& text);
    // The question shown before a note: "Session note to " + the addressee.
    std::string SessionNoteCaption(uint32_t AToUID);
    void SendSessionNote(uint32_t AToUID, const std::string& text);
    void SendTypeNotification(int32_t AStatus);
    void GetChatStatus();
    void SetChatStatus(int32_t AStatus);
    void GetNotesStatus();
    void SetNotesStatus(int32_t AStatus);
    void LoadTextChatLoag();
    void ClearServerChatLog();
    // The chat input: typing notices follow its text going from empty to
    // non-empty and back; sending a non-empty text sends it as a public line
    // (true), an empty one only ends a typing notice.
    int32_t FTypeStatus = 0;
    void ChatInputChanged(const std::string& text);
    bool SendChatInput(const std::string& text);
    // The notes window was opened: the counter starts again.
    void ResetNotesCount();

    // Shows one message; `presetName` (from the chat log) wins over the look-up.
    void DisplayTextMessage(const TextMessage& message, const std::string& presetName, bool scroll);

    // ---- Handlers of received commands ----
    void DoTextMessage();
    void DoGetChatStatus();
    void DoGetNotesStatus();
    void DoTypeNotification();
    void DoLoadTextChatLog();
    void DoClearTextChatLog();
    void DoClearPostItList();

private:
    void RegisterHandlers();
    void SetHandlers(bool active);
    std::string NameOf(uint32_t uid);
    bool FromModerator(uint32_t uid);
    void ShowPrivate(const TextMessage& message, const std::string& name, const std::string& text, bool scroll);
    void ShowNote(const TextMessage& message, const std::string& name, const std::string& text);

    TDM& dm_;
    ChatSink& sink_;
};

// Leading and trailing blanks and control characters removed.
std::string TrimChatText(const std::string& text);

} // namespace kovira
