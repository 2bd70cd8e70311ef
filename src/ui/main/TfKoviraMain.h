#pragma once

// The classroom window: the toolbar column, the attendees and chat column,
// and the main area. It receives the session's window messages and shows
// what they say.

#include "ChatInput.h"
#include "QtSessionUi.h"
#include "RecorderTimers.h"
#include "UserAndChatHolder.h"
#include "audio/AudioSession.h"
#include "session/ChatSession.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"
#include "ui/attendees/TKoviraUserList.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/TfrmSessionNotes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace kovira {

namespace whiteboard {
class TfrmXBoard;
}

class TfKoviraMain : public QMainWindow {
    Q_OBJECT

public:
    TfKoviraMain(TDM& dm, QtSessionUi& ui, TDM::SessionInputs inputs, QWidget* parent = nullptr);
    ~TfKoviraMain() override;

    void SetCaption();
    void SetMicImage(uint8_t status);
    void ClearRoom();
    // The window closes without asking (removal, an invalid link, a failed start).
    void CloseWithoutAsking();
    // Status 1: the attendee speaks and moves to the top; 0: it stopped.
    void ShowCurrentSpeaker(uint32_t AUID, uint16_t AStatus);
    // The layout for playing a recording: nothing that talks to a session.
    void HideNonPlayerItems();
    void UndockUsersAndChat();
    void DockUsersAndChat();
    bool UsersAndChatDocked() const { return pUsersAndChatHolder_->parentWidget() != holder_; }
    // Opens the notes window; the notes counter starts again.
    void ShowSessionNotes();
    void SaveTextMessages();
    // Moderators only, after a confirmation.
    void ClearTextMessages();
    void ChangeChatFontSize(int delta);

    // The sound devices the voice connection uses; PulseAudio unless a test
    // gives its own before the session starts.
    void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
    AudioSession& Audio() { return *audio_; }
    void StartMyMic();
    void StopMyMic();

    TKoviraUserList& lvUsers() { return *lvUsers_; }
    QTextEdit& Messages() { return *messages_; }
    QLineEdit& eMsg() { return pnlMessageSender_->eMsg(); }
    ChatInputPanel& ChatInput() { return *pnlMessageSender_; }
    ChatSession& Chat() { return *chat_; }
    QMenu& pmUsers() { return *pmUsers_; }
    QMenu& pmUserCommonAction() { return *pmUserCommonAction_; }
    QMenu& pmTextChat() { return *pmTextChat_; }
    RecorderControls& Recorder() { return *recorderControls_; }
    TfrmUserAndChatHolder& UserAndChatHolder() { return *holder_; }
    TfrmSessionNotes& SessionNotes() { return *notes_; }
    QLabel& lblNotesCount() { return *lblNotesCount_; }
    TKoviraImageButton& btnSessionNotes() { return *btnSessionNotes_; }
    QLabel& ChatCaption() { return *pCaptionChat_; }
    // The whiteboard of the room; null until the first room entry.
    whiteboard::TfrmXBoard* XBoard() const { return xBoard_; }
    // Shows one view of the main area: 0 whiteboard, 1 web browser, 2 screen sharing.
    void SetBoardView(int view);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar(QWidget* column);
    QWidget* BuildUsersAndChat();
    void BuildMenus();
    void BuildUserMenu();
    void BuildCommonMenu();
    QWidget* BuildChatCaption(QWidget* parent);
    void SendPrivateMessageToSelected();
    void AddSessionNote(uint32_t toUID);
    void ShowNotesCount(int count);
    void ApplyNotesStatus();
    void OnAttendeesChanged(qintptr wParam, qintptr lParam);
    void OnCameraNotice(uint32_t uid, bool started);
    void OnModeratorStatus(uint32_t uid, int32_t status);
    void OnConnectionStatus(qintptr state);
    void FinishRoomEntry();
    void WireAttendeeListEvents();
    void OnMikeIconClick(TUserNode& node);
    void OnMotionIconClick(TUserNode& node);
    void HandleWindowMessage(int message, qintptr wParam, qintptr lParam);
    void RoomEntryStep(RoomEntryStep step);
    void RefreshAttendees();
    void ApplyChatStatus(int32_t status);
    void SendChatInput();
    void OpenSettings(int tab);
    void ApplyChatSettings();
    void KickSelected();
    void SystemLine(const std::string& text);
    TKoviraImageButton* ImageButton(QWidget* parent, int picture, const QString& hint, int top);
    uint32_t SelectedUID() const;
    // Live audio (TfKoviraMainAudio.cpp).
    void BuildAudioControls(QWidget* toolbar);
    void StartVoice();
    void ReconnectAudioClicked();
    void ShowAudioState(int state, int code);
    void SetAudioKeepalive(bool on, int intervalMs);
    void ShowMicLevel(int level, bool active);
    bool HandleAudioMessage(int message, qintptr wParam, qintptr lParam);
    // The whiteboard (TfKoviraMainBoards.cpp).
    void InitBoards(QWidget* mainArea);
    void EnterBoards();
    void UpdateBoardAccess();
    void WhiteboardClicked();

    TDM& dm_;
    QtSessionUi& ui_;
    TDM::SessionInputs inputs_;
    bool started_ = false;
    bool confirmClose_ = true;

    TKoviraImageButton* ibtnMic_ = nullptr;
    TKoviraImageButton* ibtnVideo_ = nullptr;
    TKoviraImageButton* ibtnWhiteboard_ = nullptr;
    TKoviraImageButton* ibtnBrowser_ = nullptr;
    TKoviraImageButton* ibtnScreenShare_ = nullptr;
    TKoviraImageButton* ibtnPolling_ = nullptr;
    TKoviraImageButton* ibtnPauseRecorder_ = nullptr;
    TKoviraImageButton* ibtnRecorder_ = nullptr;
    TKoviraImageButton* ibtnClose_ = nullptr;
    TKoviraImageButton* ibtnUserSettings_ = nullptr;
    TKoviraImageButton* ibtnReconnectAudio_ = nullptr;
    QWidget* micVolume_ = nullptr;
    QTimer tmrAudioPingPong_;
    std::unique_ptr<AudioBackend> audioBackend_;
    std::unique_ptr<AudioSession> audio_;
    TKoviraUserList* lvUsers_ = nullptr;
    QLabel* pCaptionChat_ = nullptr;
    QTextEdit* messages_ = nullptr;
    ChatInputPanel* pnlMessageSender_ = nullptr;
    TKoviraImageButton* btnSessionNotes_ = nullptr;
    QLabel* lblNotesCount_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* pUsersAndChatHolder_ = nullptr;
    TfrmUserAndChatHolder* holder_ = nullptr;
    QMenu* pmUsers_ = nullptr;
    QMenu* pmUserCommonAction_ = nullptr;
    QMenu* pmTextChat_ = nullptr;
    QAction* miSendPrivateMessage_ = nullptr;
    QAction* miSendPrivateNote_ = nullptr;
    QMenu* miChatPermissions_ = nullptr;
    QMenu* miNotesPermissions_ = nullptr;
    std::unique_ptr<RecorderControls> recorderControls_;
    std::unique_ptr<TfrmSessionNotes> notes_;
    std::unique_ptr<ChatView> chatView_;
    std::unique_ptr<ChatSession> chat_;
    QWidget* pBH_ = nullptr;
    whiteboard::TfrmXBoard* xBoard_ = nullptr;
};

} // namespace kovira
