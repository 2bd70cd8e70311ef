#pragma once

// The classroom window: the toolbar column, the attendees and chat column,
// and the main area. It receives the session's window messages and shows
// what they say.

#include "QtSessionUi.h"
#include "audio/AudioSession.h"
#include "session/ChatSession.h"
#include "session/TDM.h"
#include "ui/attendees/TKoviraImageButton.h"
#include "ui/attendees/TKoviraUserList.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/TfrmSessionNotes.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace kovira {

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

    // The sound devices the voice connection uses; PulseAudio unless a test
    // gives its own before the session starts.
    void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
    AudioSession& Audio() { return *audio_; }
    void StartMyMic();
    void StopMyMic();
    void ShowCurrentSpeaker(uint32_t uid, bool speaking);

    TKoviraUserList& lvUsers() { return *lvUsers_; }
    QTextEdit& Messages() { return *messages_; }
    QLineEdit& eMsg() { return *eMsg_; }
    ChatSession& Chat() { return *chat_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar(QWidget* column);
    QWidget* BuildUsersAndChat();
    void BuildMenus();
    void HandleWindowMessage(int message, qintptr wParam, qintptr lParam);
    void RoomEntryStep(RoomEntryStep step);
    void RefreshAttendees();
    void ApplyChatStatus();
    void SendChatInput();
    void OpenSettings(int tab);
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
    QWidget* pnlMessageSender_ = nullptr;
    QLineEdit* eMsg_ = nullptr;
    QMenu* pmUsers_ = nullptr;
    QMenu* pmUserCommonAction_ = nullptr;
    std::unique_ptr<TfrmSessionNotes> notes_;
    std::unique_ptr<ChatView> chatView_;
    std::unique_ptr<ChatSession> chat_;
};

} // namespace kovira
