#pragma once

// The classroom window: the toolbar column, the attendees and chat column,
// and the main area. It receives the session's window messages and shows
// what they say.

#include "QtSessionUi.h"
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

    TKoviraUserList& lvUsers() { return *lvUsers_; }
    QTextEdit& Messages() { return *messages_; }
    QLineEdit& eMsg() { return *eMsg_; }
    ChatSession& Chat() { return *chat_; }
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
    QWidget* pBH_ = nullptr;
    whiteboard::TfrmXBoard* xBoard_ = nullptr;
};

} // namespace kovira
