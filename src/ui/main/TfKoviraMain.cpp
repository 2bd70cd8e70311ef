#include "TfKoviraMain.h"

#include "ToolbarPictures.h"
#include "protocol/ResultMessages.h"
#include "session/WindowMessage.h"
#include "ui/attendees/AttendeeNodeSync.h"
#include "ui/chat/ChatPermission.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

namespace {

constexpr int kToolbarWidth = 48;
constexpr int kColumnWidth = 290;

QWidget* Panel(QWidget* parent, const QColor& colour) {
    auto* panel = new QWidget(parent);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

QFont Tahoma(int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TfKoviraMain::TfKoviraMain(TDM& dm, QtSessionUi& ui, TDM::SessionInputs inputs, QWidget* parent)
    : QMainWindow(parent), dm_(dm), ui_(ui), inputs_(std::move(inputs)) {
    setWindowTitle("Kovira LMS");
    setFont(Tahoma(11));
    resize(1079, 661);
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* toolbar = Panel(central, QColor(0xE4, 0xE4, 0xE4));
    toolbar->setFixedWidth(kToolbarWidth);
    BuildToolbar(toolbar);
    row->addWidget(toolbar);
    row->addWidget(BuildUsersAndChat());

    auto* mainArea = Panel(central, QColor(0xA6, 0xA6, 0xA6));
    auto* areaLayout = new QVBoxLayout(mainArea);
    auto* areaCaption = new QLabel("Kovira LMS", mainArea);
    QFont big = Tahoma(96);
    areaCaption->setFont(big);
    areaCaption->setStyleSheet("color: grey");
    areaCaption->setAlignment(Qt::AlignCenter);
    areaLayout->addWidget(areaCaption);
    row->addWidget(mainArea, 1);
    setCentralWidget(central);
    InitBoards(mainArea);

    notes_ = std::make_unique<TfrmSessionNotes>();
    chatView_ = std::make_unique<ChatView>(*messages_, *notes_, *lvUsers_);
    chatView_->glb_ChatFontSize = dm_.Settings.glb_ChatFontSize;
    chatView_->glb_HideSystemMessagesInChat = dm_.Settings.glb_HideSystemMessagesInChat;
    chat_ = std::make_unique<ChatSession>(dm_, *chatView_);
    chat_->glb_BeepOnNewMessage = dm_.Settings.glb_BeepOnNewMessage;
    BuildMenus();

    dm_.SetMainWindow(this);
    dm_.OnSystemLine = [this](const std::string& text) { chatView_->AddSystemLine("", text); };
    ui_.SetWindow(this);
    ui_.onRoomEntryStep = [this](kovira::RoomEntryStep step) { RoomEntryStep(step); };
    ui_.onCloseMainWindow = [this] { CloseWithoutAsking(); };
    ui_.onOpenConnectionSettings = [this] { OpenSettings(TfrmSettings::ConnectionTab); };
    ClearRoom();
}

TfKoviraMain::~TfKoviraMain() {
    dm_.OnSystemLine = nullptr;
    ui_.onRoomEntryStep = nullptr;
    ui_.onCloseMainWindow = nullptr;
    ui_.onOpenConnectionSettings = nullptr;
    dm_.SetMainWindow(nullptr);
}

TKoviraImageButton* TfKoviraMain::ImageButton(QWidget* parent, int picture, const QString& hint, int top) {
    auto* button = new TKoviraImageButton(parent);
    button->setObjectName(hint);
    const auto kind = static_cast<ToolbarPicture>(picture);
    button->SetPictureUnSelected(DrawToolbarPicture(kind, PictureState::UnSelected));
    button->SetPictureSelected(DrawToolbarPicture(kind, PictureState::Selected));
    button->SetPictureDisabled(DrawToolbarPicture(kind, PictureState::Disabled));
    button->setToolTip(hint);
    button->move(0, top);
    return button;
}

void TfKoviraMain::BuildToolbar(QWidget* column) {
    ibtnMic_ = ImageButton(column, static_cast<int>(ToolbarPicture::Mic), "Mic On - Off", 0);
    ibtnVideo_ = ImageButton(column, static_cast<int>(ToolbarPicture::Video), "Live Video", 48);
    ibtnWhiteboard_ = ImageButton(column, static_cast<int>(ToolbarPicture::Whiteboard), "Whiteboard", 96);
    ibtnBrowser_ = ImageButton(column, static_cast<int>(ToolbarPicture::Browser), "Web Browser", 144);
    ibtnScreenShare_ = ImageButton(column, static_cast<int>(ToolbarPicture::ScreenShare), "Screen Sharing", 192);
    ibtnPolling_ = ImageButton(column, static_cast<int>(ToolbarPicture::Polling), "Polling", 240);
    // Features still to come are shown, but disabled.
    for (auto* later : {ibtnMic_, ibtnVideo_, ibtnBrowser_, ibtnScreenShare_, ibtnPolling_})
        later->SetDisabled(true);
    ibtnPolling_->hide();

    // The last three keep to the bottom edge.
    auto* bottom = new QWidget(column);
    bottom->setFixedSize(kToolbarWidth, 48 * 3 - 1);
    ibtnPauseRecorder_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Pause), "Pause/Resume Recording", 0);
    ibtnRecorder_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Record), "Start/stop recording", 47);
    ibtnClose_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Exit), "Exit", 94);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(bottom);
    ibtnPauseRecorder_->hide();
    ibtnRecorder_->hide();
    connect(ibtnClose_, &TKoviraImageButton::clicked, this, &QWidget::close);
    connect(ibtnRecorder_, &TKoviraImageButton::clicked, this, [this] {
        if (dm_.FRecording) {
            ibtnRecorder_->SetSelected(false);
            dm_.Send_StopRecorder();
        } else {
            ibtnRecorder_->SetSelected(true);
            dm_.Send_StartRecorder(dm_.Settings.glb_RecordingUserName);
        }
    });
    connect(ibtnPauseRecorder_, &TKoviraImageButton::clicked, this, [this] { dm_.Send_PauseRecorder(); });
}

QWidget* TfKoviraMain::BuildUsersAndChat() {
    auto* column = Panel(nullptr, Qt::white);
    column->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = Panel(column, QColor(0xE4, 0xE4, 0xE4));
    header->setFixedHeight(40);
    ibtnUserSettings_ = ImageButton(header, static_cast<int>(ToolbarPicture::Menu), "Menu", 0);
    ibtnUserSettings_->setGeometry(255, 6, 28, 28);
    layout->addWidget(header);

    auto* splitter = new QSplitter(Qt::Vertical, column);
    splitter->setHandleWidth(5);
    lvUsers_ = new TKoviraUserList(splitter);
    lvUsers_->setMinimumHeight(60);
    auto* chatPart = new QWidget(splitter);
    auto* chatLayout = new QVBoxLayout(chatPart);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    chatLayout->setSpacing(0);
    auto* captionPanel = Panel(chatPart, QColor(0xE4, 0xE4, 0xE4));
    captionPanel->setFixedHeight(32);
    pCaptionChat_ = new QLabel("  Text Messages", captionPanel);
    pCaptionChat_->setFont(Tahoma(13));
    pCaptionChat_->setGeometry(0, 0, kColumnWidth, 32);
    chatLayout->addWidget(captionPanel);
    messages_ = new QTextEdit(chatPart);
    messages_->setReadOnly(true);
    messages_->setFont(Tahoma(11));
    chatLayout->addWidget(messages_, 1);

    pnlMessageSender_ = Panel(chatPart, QColor(0xE4, 0xE4, 0xE4));
    pnlMessageSender_->setFixedHeight(40);
    auto* senderLayout = new QHBoxLayout(pnlMessageSender_);
    senderLayout->setContentsMargins(4, 4, 0, 0);
    eMsg_ = new QLineEdit(pnlMessageSender_);
    eMsg_->setFont(Tahoma(13));
    senderLayout->addWidget(eMsg_, 1);
    auto* send = ImageButton(pnlMessageSender_, static_cast<int>(ToolbarPicture::Send), "Send", 0);
    send->setFixedSize(40, 40);
    senderLayout->addWidget(send);
    chatLayout->addWidget(pnlMessageSender_);
    splitter->addWidget(lvUsers_);
    splitter->addWidget(chatPart);
    splitter->setSizes({356, 300});
    layout->addWidget(splitter, 1);

    connect(eMsg_, &QLineEdit::returnPressed, this, &TfKoviraMain::SendChatInput);
    connect(send, &TKoviraImageButton::clicked, this, &TfKoviraMain::SendChatInput);
    connect(eMsg_, &QLineEdit::textChanged, this, [this](const QString& text) { chat_->ChatInputChanged(text.toStdString()); });
    return column;
}

void TfKoviraMain::BuildMenus() {
    pmUsers_ = new QMenu(this);
    pmUsers_->addAction("Send Private Message", this, [this] {
        QString text;
        if (SelectedUID() && ui::InputText("Private Message", "Enter your message:", text, this) && !text.isEmpty())
            chat_->SendPrivateMessage(SelectedUID(), text.toStdString());
    });
    pmUsers_->addSeparator();
    pmUsers_->addAction("Toggle Moderator Status", this, [this] {
        if (const TClientInfo* info = lvUsers_->DataByUID(SelectedUID()))
            dm_.SetModeratorStatus(SelectedUID(), IsModeratorType(info->UserTypeID) ? 0 : kUserTypeModerator);
    });
    pmUsers_->addAction("Enable the Microphone", this, [this] { dm_.GiveBanVoiceBoard(true, true, SelectedUID()); });
    pmUsers_->addAction("Disable the Microphone", this, [this] { dm_.GiveBanVoiceBoard(false, true, SelectedUID()); });
    pmUsers_->addAction("Allow Whiteboard Control", this, [this] { dm_.GiveBanVoiceBoard(true, false, SelectedUID()); });
    pmUsers_->addAction("Deprive Whiteboard Control", this, [this] { dm_.GiveBanVoiceBoard(false, false, SelectedUID()); });
    pmUsers_->addSeparator();
    pmUsers_->addAction("Remove from Session", this, &TfKoviraMain::KickSelected);
    connect(pmUsers_, &QMenu::aboutToShow, this, [this] {
        // Moderator actions only for moderators, and never on oneself.
        const bool enabled = dm_.HasModeratorRights() && SelectedUID() != 0 && SelectedUID() != dm_.ClientRec.UID;
        const auto actions = pmUsers_->actions();
        for (int i = 1; i < actions.size(); ++i) actions[i]->setEnabled(enabled);
    });
    lvUsers_->SetPopupMenu(pmUsers_);

    pmUserCommonAction_ = new QMenu(this);
    pmUserCommonAction_->addAction("Away / Here", this, [this] {
        const Attendee* own = dm_.Attendees.Find(dm_.ClientRec.UID);
        dm_.SetOnlineStatus(dm_.ClientRec.UID, own && own->info.OnlineStatus == osAway ? osOnline : osAway);
    });
    pmUserCommonAction_->addAction("Moderators on top", this, [this] { lvUsers_->SortList(esUserType); });
    pmUserCommonAction_->addAction("Sort by name", this, [this] { lvUsers_->SortList(esFullName); });
    pmUserCommonAction_->addAction("Sort by hand number", this, [this] { lvUsers_->SortList(esHands); });
    pmUserCommonAction_->addAction("Session notes", this, [this] {
        notes_->show();
        chat_->ResetNotesCount();
    });
    auto* chatPermissions = pmUserCommonAction_->addMenu("Chat permissions");
    for (auto [tag, caption] : {std::pair{0, "Allow chat messages (both private and public)"},
                                std::pair{3, "Disable both public and private chat messages"},
                                std::pair{1, "Allow only public messages (Private chat is disabled)"}})
        chatPermissions->addAction(caption, this, [this, tag = tag] { chat_->SetChatStatus(tag); });
    auto* notesPermissions = pmUserCommonAction_->addMenu("Notes permissions");
    notesPermissions->addAction("Enable Notes", this, [this] { chat_->SetNotesStatus(0); });
    notesPermissions->addAction("Disable Notes", this, [this] { chat_->SetNotesStatus(1); });
    pmUserCommonAction_->addAction("Clear text messages", this, [this] {
        if (dm_.HasModeratorRights() &&
            ui::ShowMsgDlg("Clear all messages?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) == ui::mrYes)
            chat_->ClearServerChatLog();
    });
    pmUserCommonAction_->addAction("Give Microphone Access to Everyone", this, [this] { dm_.GiveBanToEverybody(1); });
    pmUserCommonAction_->addAction("Take Microphone Access From Everyone", this, [this] { dm_.GiveBanToEverybody(2); });
    pmUserCommonAction_->addAction("Settings && Connection", this, [this] { OpenSettings(0); });
    pmUserCommonAction_->addAction("Reconnect", this, [this] {
        if (ui::ShowMsgDlg("Do you want to reconnect to the session?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) ==
            ui::mrYes)
            dm_.Reconnect();
    });
    connect(pmUserCommonAction_, &QMenu::aboutToShow, this, [this, chatPermissions, notesPermissions] {
        chatPermissions->menuAction()->setVisible(dm_.HasModeratorRights());
        notesPermissions->menuAction()->setVisible(dm_.HasModeratorRights());
    });
    connect(ibtnUserSettings_, &TKoviraImageButton::clicked, this, [this] {
        pmUserCommonAction_->popup(ibtnUserSettings_->mapToGlobal(QPoint(0, ibtnUserSettings_->height())));
    });
}

uint32_t TfKoviraMain::SelectedUID() const { return lvUsers_->Selected ? lvUsers_->Selected->UID() : 0; }

void TfKoviraMain::KickSelected() {
    const uint32_t uid = SelectedUID();
    if (!uid || uid == dm_.ClientRec.UID || !dm_.HasModeratorRights()) return;
    QString reason;
    if (ui::InputText("Kick Reason", "Enter a reason for removing this user from the session:", reason, this))
        dm_.KickUser(uid, reason.toStdString());
}

void TfKoviraMain::SendChatInput() {
    if (chat_->SendChatInput(eMsg_->text().toStdString())) eMsg_->clear();
    eMsg_->setFocus();
}

void TfKoviraMain::OpenSettings(int tab) {
    auto store = OpenSettingsFile();
    if (!store) return;
    FixedDeviceList devices;
    IdleSettingsHost host;
    dm_.Settings = RunSettingsWindow(tab, dm_.Settings, *store, devices, host, dm_.ProxyPasswords.get(), this);
    dm_.SetConnectionSpeed(dm_.glb_ConnectionSpeedBytePerSec, dm_.Connected());
}

void TfKoviraMain::SetCaption() {
    if (dm_.ABrowserMode != 0) return;
    QString caption = "Kovira LMS | " + QString::fromStdString(dm_.ClientRec.FullName.Text()) + " | [" +
                      QString::number(dm_.RoomHdr.ID) + "] " + QString::fromStdString(dm_.RoomHdr.Name.Text()) +
                      " | " + QString::fromStdString(dm_.RemoteHost) + ":" + QString::number(dm_.RemotePort);
    if (lvUsers_->GetCount() > 1) caption += " | " + QString::number(lvUsers_->GetCount()) + " Attendees";
    setWindowTitle(caption);
}

void TfKoviraMain::SetMicImage(uint8_t status) {
    switch (status) {
    case msNone: ibtnMic_->setToolTip("Your microphone is not boradcasting."); break;
    case msGranted: ibtnMic_->setToolTip("Your microphone is muted. Click the button to activate the microphone."); break;
    case msForbidden: ibtnMic_->setToolTip("Your microphone is disabled. Only a moderator can give you access."); break;
    case msSpeaking: ibtnMic_->setToolTip("Your microphone is active and broadcasting."); break;
    default:
        ibtnMic_->setToolTip("Your microphone failed to initialize. Run the Audio Setup to configure the microphone.");
    }
}

void TfKoviraMain::ClearRoom() {
    dm_.BoardAllowed = dm_.VoiceAllowed = dm_.AppShareAllowed = dm_.FVideoAllowed = false;
    ibtnVideo_->SetDisabled(true);
    messages_->clear();
    lvUsers_->ClearItems();
    SetMicImage(msNone);
}

void TfKoviraMain::RefreshAttendees() {
    ShowAttendees(*lvUsers_, dm_.Attendees, dm_.ClientRec.UID);
    SetCaption();
    UpdateBoardAccess();
}

void TfKoviraMain::SystemLine(const std::string& text) { chatView_->AddSystemLine("System", text); }

void TfKoviraMain::RoomEntryStep(kovira::RoomEntryStep step) {
    switch (step) {
    case RoomEntryStep::RefreshCaption: RefreshAttendees(); break;
    case RoomEntryStep::RemoveAllBoards: EnterBoards(); break;
    case RoomEntryStep::ClearRoomWindows: ClearRoom(); break;
    case RoomEntryStep::ApplyRoomProperties: dm_.SetRoomProperties(); break;
    case RoomEntryStep::SetupModeratorControls:
        ibtnRecorder_->setVisible(dm_.HasModeratorRights() && dm_.RoomHdr.AllowRecordings && dm_.ABrowserMode == 0);
        ibtnPauseRecorder_->hide();
        UpdateBoardAccess();
        break;
    case RoomEntryStep::BringToFront:
        raise();
        activateWindow();
        break;
    default: break;
    }
}

void TfKoviraMain::CloseWithoutAsking() {
    confirmClose_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TfKoviraMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (started_) return;
    started_ = true;
    // The live session starts once the window is on the screen.
    QTimer::singleShot(0, this, [this] { dm_.StartSession(inputs_); });
}

void TfKoviraMain::closeEvent(QCloseEvent* event) {
    if (confirmClose_ && dm_.InSession &&
        ui::ShowMsgDlg("Leave this live session?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) != ui::mrYes) {
        event->ignore();
        return;
    }
    notes_->close();
    event->accept();
}

bool TfKoviraMain::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::Type()) return QMainWindow::event(event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    try {
        HandleWindowMessage(message->message(), message->wParam(), message->lParam());
    } catch (...) {
        // What escapes a message's handling is dropped, as for every event.
    }
    return true;
}

void TfKoviraMain::ApplyChatStatus() {
    ApplyChatPermission(chat_->pblChatStatus, dm_.HasModeratorRights(), *pCaptionChat_, *pnlMessageSender_);
}

void TfKoviraMain::HandleWindowMessage(int message, qintptr wParam, qintptr lParam) {
    switch (message) {
    case wm::RoomEntryFinished: dm_.RoomEntryFinished(static_cast<int>(wParam)); break;
    case wm::RefreshAttendees:
    case wm::OnlineStatusChanged: RefreshAttendees(); break;
    case wm::VoiceRightChanged:
        dm_.ApplyVoiceRight(static_cast<uint32_t>(lParam), wParam == 0);
        if (static_cast<uint32_t>(lParam) == dm_.ClientRec.UID) SetMicImage(wParam == 0 ? msGranted : msForbidden);
        RefreshAttendees();
        break;
    case wm::ModeratorStatusChanged:
        dm_.ApplyModeratorStatus(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
        if (static_cast<uint32_t>(wParam) == dm_.ClientRec.UID)
            ibtnRecorder_->setVisible(lParam >= kUserTypeModerator && dm_.RoomHdr.AllowRecordings && dm_.ABrowserMode == 0);
        RefreshAttendees();
        break;
    case wm::Kicked: {
        if (dm_.ABrowserMode != 0) break;
        const Attendee* moderator = dm_.Attendees.Find(static_cast<uint32_t>(wParam));
        const std::string text = moderator ? "You've just been removed from the session by " + moderator->name +
                                                 "\r\nReason: " + dm_.pblKickReason
                                           : "Your session was terminated by an administrator\r\nwith the following "
                                             "message:\r\n" + dm_.pblKickReason;
        ui::ShowMsgDlg(QString::fromStdString(text), ui::mtWarning, ui::mbOK, this);
        CloseWithoutAsking();
        break;
    }
    case wm::ConnectionStatus:
        dm_.pblCOnnectionStatus = static_cast<int32_t>(wParam);
        if (wParam == kReaderEnded)
            SystemLine("Your connection was lost. Please, try to reconnect using the Reconnect button. [Code:1]");
        break;
    case wm::ChatStatus: ApplyChatStatus(); break;
    case wm::TokenRefused:
        dm_.CloseApplication();
        ui::ShowMsgDlg("You are trying to access this session from a link or a file which is no longer valid.\r\n"
                       "Please refresh your web browser and try to connect again.",
                       ui::mtWarning, ui::mbOK, this);
        CloseWithoutAsking();
        break;
    case wm::RecorderState:
        switch (wParam) {
        case 0:
            ibtnRecorder_->SetSelected(true);
            ui::ShowMessagePanel("Now recording your live session.", QColor(0x80, 0x80, 0x80), 5000);
            ibtnPauseRecorder_->show();
            ibtnPauseRecorder_->SetSelected(false);
            break;
        case 1:
            ibtnRecorder_->SetSelected(false);
            ui::ShowMsgDlg(QString("The recording has failed to start! %1\r\nError description is: \r\n%2")
                               .arg(lParam)
                               .arg(QString::fromStdString(ResultText(static_cast<int>(lParam)))),
                           ui::mtError, ui::mbOK, this);
            ibtnPauseRecorder_->hide();
            break;
        case 2:
            ui::ShowMessagePanel("Recorder stopped. Your recording will soon be availabe in your Kovira LMS Resource "
                                 "Library.",
                                 QColor(0x80, 0x80, 0x80), 5000);
            [[fallthrough]];
        case 3:
            ibtnRecorder_->SetSelected(false);
            ibtnPauseRecorder_->hide();
            break;
        case 4:
            ibtnPauseRecorder_->SetSelected(!ibtnPauseRecorder_->Selected());
            if (ibtnPauseRecorder_->Selected())
                ui::ShowMessagePanel("Recorder is Paused.", QColor(0xFF, 0x66, 0x33), 5000);
            break;
        }
        break;
    default: break;
    }
}

} // namespace kovira
