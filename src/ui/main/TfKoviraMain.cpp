/*
 * The classroom's main window lays out a toolbar column, an attendees-and-chat column and a board
 * area in one row, and owns a separate session notes window. The constructor builds the widgets
 * first, then the chat view and chat session that need them, then the menus. It finally hooks
 * itself into the session object dm_ and the interface object ui_, and the destructor clears those
 * callbacks again. Session events arrive as posted WindowMessageEvent events, which event() hands
 * to HandleWindowMessage, while room entry steps come through ui_'s callback. The live session is
 * started once, after the first show.
 */
#include "TfKoviraMain.h"

#include "AudioDeviceList.h"
#include "ClassroomSettingsHost.h"
#include "ChatPanelMenu.h"
#include "ToolbarPictures.h"
#include "protocol/ResultMessages.h"
#include "session/WindowMessage.h"
#include "ui/attendees/AttendeeNodeSync.h"
#include "ui/chat/ChatPermission.h"
#include "ui/chat/RichTextWriter.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/settings/SettingsWindow.h"

#include <QActionGroup>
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

template <typename Widget>
Widget* Filled(Widget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

QWidget* Panel(QWidget* parent, const QColor& colour) { return Filled(new QWidget(parent), colour); }

// What the moderator toggle will do to the selected attendee.
QString ToggleModeratorCaption(const TClientInfo* selected) {
    // Without a selection, the caption names neither direction.
    if (!selected) return "Toggle Moderator Status";
    return IsModeratorType(selected->UserTypeID) ? "Demote the user to Participant" : "Promote the user to Moderator";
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
    row_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* toolbar = Panel(central, QColor(0xE4, 0xE4, 0xE4));
    toolbar->setFixedWidth(kToolbarWidth);
    // The toolbar must exist before RecorderControls, which keeps references to the two recorder
    // buttons the toolbar creates.
    BuildToolbar(toolbar);
    recorderControls_ = std::make_unique<RecorderControls>(dm_, *ibtnRecorder_, *ibtnPauseRecorder_, this);
    row->addWidget(toolbar);
    // Built without a parent; adding it to the row makes it a child of the central widget.
    pUsersAndChatHolder_ = BuildUsersAndChat();
    row->addWidget(pUsersAndChatHolder_);
    holder_ = new TfrmUserAndChatHolder(this);
    // When the undocked holder window closes, the column is docked back.
    connect(holder_, &TfrmUserAndChatHolder::closed, this, &TfKoviraMain::DockUsersAndChat);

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

    // The notes window has no parent, so it is a top-level window of its own: owned here, and
    // closed from closeEvent.
    notes_ = std::make_unique<TfrmSessionNotes>();
    // The chat view needs the transcript, the notes window and the attendee list, so it comes
    // after BuildUsersAndChat.
    chatView_ = std::make_unique<ChatView>(*messages_, *notes_, *lvUsers_);
    chatView_->onNotesCount = [this](int count) { ShowNotesCount(count); };
    connect(notes_.get(), &TfrmSessionNotes::addNoteClicked, this, [this] { AddSessionNote(0); });
    connect(notes_.get(), &TfrmSessionNotes::saveClicked, this, [this] {
        SaveTranscriptAndTell(*notes_->notes().document(), kSessionNotesPrefix, kSessionNotesSaved, notes_.get());
    });
    chat_ = std::make_unique<ChatSession>(dm_, *chatView_);
    // Needs both chatView_ and chat_.
    ApplyChatSettings();
    // Comes after chat_, whose chat and notes status the menu items call.
    BuildMenus();
    WireAttendeeListEvents();

    dm_.SetMainWindow(this);
    // Session system lines come with an empty sender, whereas SystemLine below uses "System".
    dm_.OnSystemLine = [this](const std::string& text) { chatView_->AddSystemLine("", text); };
    dm_.OnBeep = [](int, int) { QApplication::beep(); };
    // A copy of the same function, so the chat view beeps the same way.
    chatView_->onBeep = dm_.OnBeep;
    ui_.SetWindow(this);
    ui_.onRoomEntryStep = [this](kovira::RoomEntryStep step) { RoomEntryStep(step); };
    ui_.onCloseMainWindow = [this] { CloseWithoutAsking(); };
    ui_.onOpenConnectionSettings = [this] { OpenSettings(TfrmSettings::ConnectionTab); };
    // Starts from an empty room: no rights, an empty transcript and list, and the microphone idle.
    ClearRoom();
}

TfKoviraMain::~TfKoviraMain() {
    dm_.OnSystemLine = nullptr;
    dm_.OnBeep = nullptr;
    // The voice connection ends while the window can still take its reports.
    audio_.reset();
    ui_.onRoomEntryStep = nullptr;
    ui_.onCloseMainWindow = nullptr;
    ui_.onOpenConnectionSettings = nullptr;
    dm_.SetMainWindow(nullptr);
}

TKoviraImageButton* TfKoviraMain::ImageButton(QWidget* parent, int picture, const QString& hint, int top) {
    auto* button = new TKoviraImageButton(parent);
    // The hint serves as both the object name and the tooltip.
    button->setObjectName(hint);
    // `picture` is taken as a ToolbarPicture value, and the button's unselected, selected and
    // disabled pictures are all drawn from it.
    const auto kind = static_cast<ToolbarPicture>(picture);
    button->SetPictureUnSelected(DrawToolbarPicture(kind, PictureState::UnSelected));
    button->SetPictureSelected(DrawToolbarPicture(kind, PictureState::Selected));
    button->SetPictureDisabled(DrawToolbarPicture(kind, PictureState::Disabled));
    button->setToolTip(hint);
    button->move(0, top);
    return button;
}

void TfKoviraMain::BuildToolbar(QWidget* column) {
    // The upper buttons are placed by hand at 48 px steps, outside the column's layout.
    ibtnMic_ = ImageButton(column, static_cast<int>(ToolbarPicture::Mic), "Mic On - Off", 0);
    ibtnVideo_ = ImageButton(column, static_cast<int>(ToolbarPicture::Video), "Live Video", 48);
    ibtnWhiteboard_ = ImageButton(column, static_cast<int>(ToolbarPicture::Whiteboard), "Whiteboard", 96);
    ibtnBrowser_ = ImageButton(column, static_cast<int>(ToolbarPicture::Browser), "Web Browser", 144);
    ibtnScreenShare_ = ImageButton(column, static_cast<int>(ToolbarPicture::ScreenShare), "Screen Sharing", 192);
    ibtnPolling_ = ImageButton(column, static_cast<int>(ToolbarPicture::Polling), "Polling", 240);
    // Features still to come are shown, but disabled.
    for (auto* later : {ibtnVideo_, ibtnBrowser_, ibtnScreenShare_, ibtnPolling_})
        later->SetDisabled(true);
    // Polling is disabled and also hidden.
    ibtnPolling_->hide();

    // The last three keep to the bottom edge.
    auto* bottom = new QWidget(column);
    // The bottom strip is 143 px high and holds three buttons at 47 px steps.
    bottom->setFixedSize(kToolbarWidth, 48 * 3 - 1);
    ibtnPauseRecorder_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Pause), "Pause/Resume Recording", 0);
    ibtnRecorder_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Record), "Start/stop recording", 47);
    ibtnClose_ = ImageButton(bottom, static_cast<int>(ToolbarPicture::Exit), "Exit", 94);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch above the strip pushes it to the bottom edge, while the upper buttons keep their
    // fixed places.
    layout->addStretch(1);
    layout->addWidget(bottom);
    ibtnPauseRecorder_->hide();
    // The recorder buttons stay hidden until the room entry's moderator step decides.
    ibtnRecorder_->hide();
    BuildAudioControls(column);
    // Closing goes through closeEvent, which may ask before leaving a session.
    connect(ibtnClose_, &TKoviraImageButton::clicked, this, &QWidget::close);
    connect(ibtnRecorder_, &TKoviraImageButton::clicked, this, [this] { recorderControls_->RecorderClicked(); });
    connect(ibtnPauseRecorder_, &TKoviraImageButton::clicked, this, [this] { recorderControls_->PauseClicked(); });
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
    // The menu button is 28 px square and sits near the right end of the 290 px column.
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
    chatLayout->addWidget(BuildChatCaption(chatPart));
    messages_ = new QTextEdit(chatPart);
    messages_->setReadOnly(true);
    messages_->setFont(Tahoma(11));
    messages_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Ctrl+A and Ctrl+C work in the transcript as they do in the rest of the desktop.
    messages_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    chatLayout->addWidget(messages_, 1);

    // Created without a parent; ChatInputPanel takes it over.
    auto* send = ImageButton(nullptr, static_cast<int>(ToolbarPicture::Send), "Send", 0);
    pnlMessageSender_ = Filled(new ChatInputPanel(send, chatPart), QColor(0xE4, 0xE4, 0xE4));
    chatLayout->addWidget(pnlMessageSender_);
    splitter->addWidget(lvUsers_);
    splitter->addWidget(chatPart);
    // Starting heights of the list and the chat part; when the column's height differs, the
    // heights are shared out in this proportion.
    splitter->setSizes({356, 300});
    layout->addWidget(splitter, 1);

    connect(pnlMessageSender_, &ChatInputPanel::sendRequested, this, &TfKoviraMain::SendChatInput);
    connect(pnlMessageSender_, &ChatInputPanel::textChanged, this,
            [this](const QString& text) { chat_->ChatInputChanged(text.toStdString()); });
    return column;
}

QWidget* TfKoviraMain::BuildChatCaption(QWidget* parent) {
    auto* captionPanel = Panel(parent, QColor(0xE4, 0xE4, 0xE4));
    captionPanel->setFixedHeight(32);
    pCaptionChat_ = new QLabel("  Text Messages", captionPanel);
    pCaptionChat_->setFont(Tahoma(13));
    pCaptionChat_->setGeometry(0, 0, kColumnWidth, 32);

    btnSessionNotes_ = new TKoviraImageButton(captionPanel);
    btnSessionNotes_->setObjectName("btnSessionNotes");
    btnSessionNotes_->SetPictureUnSelected(DrawToolbarPicture(ToolbarPicture::Notes, PictureState::UnSelected, 20));
    btnSessionNotes_->SetPictureSelected(DrawToolbarPicture(ToolbarPicture::Notes, PictureState::Selected, 20));
    btnSessionNotes_->SetPictureDisabled(DrawToolbarPicture(ToolbarPicture::Notes, PictureState::Disabled, 20));
    btnSessionNotes_->setToolTip("Show Session Notes");
    btnSessionNotes_->setGeometry(232, 6, 20, 20);
    // The notes button and its counter start hidden.
    btnSessionNotes_->hide();
    connect(btnSessionNotes_, &TKoviraImageButton::clicked, this, &TfKoviraMain::ShowSessionNotes);

    // A counter like the header's: white bold on maroon, hidden while zero.
    lblNotesCount_ = Filled(new QLabel(" 0 ", captionPanel), QColor(0x80, 0x00, 0x00));
    lblNotesCount_->setObjectName("lblNotesCount");
    QFont counter("Arial Narrow");
    counter.setPixelSize(13);
    counter.setBold(true);
    lblNotesCount_->setFont(counter);
    QPalette white = lblNotesCount_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblNotesCount_->setPalette(white);
    // Just right of the 20 px notes button at x 232.
    lblNotesCount_->move(256, 8);
    lblNotesCount_->hide();
    return captionPanel;
}

void TfKoviraMain::BuildMenus() {
    // BuildCommonMenu attaches its menu to ibtnUserSettings_, which BuildUsersAndChat made.
    BuildUserMenu();
    BuildCommonMenu();
    pmTextChat_ = BuildTextChatMenu(*messages_,
                                    {[this](int delta) { ChangeChatFontSize(delta); },
                                     [this] { ClearTextMessages(); }, [this] { SaveTextMessages(); }},
                                    this);
}

void TfKoviraMain::BuildUserMenu() {
    pmUsers_ = new QMenu(this);
    UseTallItems(*pmUsers_);
    // Features that are not part of this program yet show, disabled.
    pmUsers_->addAction("Watch Live Video")->setEnabled(false);
    miSendPrivateMessage_ = pmUsers_->addAction("Send Private Message", this, &TfKoviraMain::SendPrivateMessageToSelected);
    miSendPrivateNote_ = pmUsers_->addAction("Send Private Note", this, [this] {
        // Private notes need a selected attendee.
        if (SelectedUID()) AddSessionNote(SelectedUID());
    });
    pmUsers_->addSeparator();
    std::vector<QAction*> moderatorActions;
    std::vector<QAction*> grants;
    // Records each action it adds, so the aboutToShow handler can enable or disable them as a
    // group.
    auto moderatorAction = [&](const char* caption, auto effect) {
        moderatorActions.push_back(pmUsers_->addAction(caption, this, effect));
        return moderatorActions.back();
    };
    // `give` chooses granting or taking away, and `voice` chooses the microphone rather than the
    // whiteboard.
    auto grant = [&](const char* caption, bool give, bool voice) {
        grants.push_back(moderatorAction(caption, [this, give, voice] {
            dm_.GiveBanVoiceBoard(give, voice, SelectedUID());
        }));
    };
    // The selected attendee is looked up when the item is triggered. A moderator is sent 0, anyone
    // else kUserTypeModerator.
    QAction* toggleModerator = moderatorAction("Toggle Moderator Status", [this] {
        if (const TClientInfo* info = lvUsers_->DataByUID(SelectedUID()))
            dm_.SetModeratorStatus(SelectedUID(), IsModeratorType(info->UserTypeID) ? 0 : kUserTypeModerator);
    });
    pmUsers_->addSeparator();
    // Screen sharing is not part of this program yet.
    for (const char* caption : {"Start Remote Screen Sharing", "Give Remote Screen Control", "Deprive Remote Screen Control"})
        pmUsers_->addAction(caption)->setEnabled(false);
    pmUsers_->addSeparator();
    grant("Enable the Microphone", true, true);
    grant("Disable the Microphone", false, true);
    pmUsers_->addSeparator();
    grant("Allow Whiteboard Control", true, false);
    grant("Deprive Whiteboard Control", false, false);
    pmUsers_->addSeparator();
    moderatorAction("Remove from Session", [this] { KickSelected(); });
    // The vectors are captured by copy, because these locals end with this method.
    connect(pmUsers_, &QMenu::aboutToShow, this, [this, moderatorActions, grants, toggleModerator] {
        // Moderator actions only for moderators, and never on oneself; the
        // grants are not even shown to others.
        const bool moderator = dm_.HasModeratorRights();
        // A UID of 0 means no selection.
        const bool enabled = moderator && SelectedUID() != 0 && SelectedUID() != dm_.ClientRec.UID;
        for (QAction* action : moderatorActions) action->setEnabled(enabled);
        // Grants are hidden from non-moderators, while the other moderator items stay visible but
        // disabled.
        for (QAction* action : grants) action->setVisible(moderator);
        // The caption follows the selected attendee's current type each time the menu opens.
        toggleModerator->setText(ToggleModeratorCaption(lvUsers_->DataByUID(SelectedUID())));
    });
    lvUsers_->SetPopupMenu(pmUsers_);
}

void TfKoviraMain::BuildCommonMenu() {
    pmUserCommonAction_ = new QMenu(this);
    UseTallItems(*pmUserCommonAction_);
    pmUserCommonAction_->addAction("Audio Test")->setEnabled(false);
    pmUserCommonAction_->addAction("Away / Here", this, [this] {
        // Ignored in browser mode.
        if (dm_.ABrowserMode != 0) return;
        const Attendee* own = dm_.Attendees.Find(dm_.ClientRec.UID);
        // Away becomes online and any other status becomes away. If the user's own entry is
        // missing, the status sent is away.
        dm_.SetOnlineStatus(dm_.ClientRec.UID, own && own->info.OnlineStatus == osAway ? osOnline : osAway);
    });
    pmUserCommonAction_->addAction("Moderators on top", this, [this] { lvUsers_->SortList(esUserType); });
    pmUserCommonAction_->addAction("Sort by name", this, [this] { lvUsers_->SortList(esFullName); });
    pmUserCommonAction_->addAction("Sort by hand number", this, [this] { lvUsers_->SortList(esHands); });
    pmUserCommonAction_->addAction("Session notes", this, &TfKoviraMain::ShowSessionNotes);
    pmUserCommonAction_->addAction("Breakout rooms")->setEnabled(false);
    pmUserCommonAction_->addAction("Presentations")->setEnabled(false);
    miChatPermissions_ = pmUserCommonAction_->addMenu("Chat permissions");
    // The group is exclusive, so only one permission item is checked at a time. ApplyChatStatus
    // picks it by the tag stored in each item's data.
    auto* chatGroup = new QActionGroup(miChatPermissions_);
    for (auto [tag, caption] : {std::pair{0, "Allow chat messages (both private and public)"},
                                std::pair{3, "Disable both public and private chat messages"},
                                std::pair{1, "Allow only public messages (Private chat is disabled)"}}) {
        // Structured bindings cannot be captured in C++17, so the tag is copied by an init
        // capture.
        QAction* item = miChatPermissions_->addAction(caption, this, [this, tag = tag] { chat_->SetChatStatus(tag); });
        item->setCheckable(true);
        item->setData(tag);
        chatGroup->addAction(item);
    }
    miNotesPermissions_ = pmUserCommonAction_->addMenu("Notes permissions");
    miNotesPermissions_->addAction("Enable Notes", this, [this] { chat_->SetNotesStatus(0); });
    miNotesPermissions_->addAction("Disable Notes", this, [this] { chat_->SetNotesStatus(1); });
    pmUserCommonAction_->addAction("Clear text messages", this, &TfKoviraMain::ClearTextMessages);
    pmUserCommonAction_->addAction("Save text messages to file", this, &TfKoviraMain::SaveTextMessages);
    pmUserCommonAction_->addSeparator();
    QAction* giveAll =
        pmUserCommonAction_->addAction("Give Microphone Access to Everyone", this, [this] { dm_.GiveBanToEverybody(1); });
    QAction* takeAll =
        pmUserCommonAction_->addAction("Take Microphone Access From Everyone", this, [this] { dm_.GiveBanToEverybody(2); });
    pmUserCommonAction_->addSeparator();
    // "&&" shows as a single ampersand in a menu caption; the settings window opens on tab 0.
    pmUserCommonAction_->addAction("Settings && Connection", this, [this] { OpenSettings(0); });
    pmUserCommonAction_->addAction("Reconnect", this, [this] {
        if (ui::ShowMsgDlg("Do you want to reconnect to the session?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) ==
            ui::mrYes)
            dm_.Reconnect();
    });
    pmUserCommonAction_->addAction("Undock the Attendees && Messages", this, &TfKoviraMain::UndockUsersAndChat);
    // The chat and notes permission submenus are hidden from non-moderators, and the two
    // microphone-for-everyone items are disabled for them.
    connect(pmUserCommonAction_, &QMenu::aboutToShow, this, [this, giveAll, takeAll] {
        const bool moderator = dm_.HasModeratorRights();
        miChatPermissions_->menuAction()->setVisible(moderator);
        miNotesPermissions_->menuAction()->setVisible(moderator);
        giveAll->setEnabled(moderator);
        takeAll->setEnabled(moderator);
    });
    connect(ibtnUserSettings_, &TKoviraImageButton::clicked, this, [this] {
        // The menu opens just below the menu button.
        pmUserCommonAction_->popup(ibtnUserSettings_->mapToGlobal(QPoint(0, ibtnUserSettings_->height())));
    });
}

// 0 when nothing is selected.
uint32_t TfKoviraMain::SelectedUID() const { return lvUsers_->Selected ? lvUsers_->Selected->UID() : 0; }

void TfKoviraMain::KickSelected() {
    const uint32_t uid = SelectedUID();
    // The rule is checked again here, whatever path calls this method: nobody is kicked when there
    // is no selection, when the selection is oneself, or when the user is not a moderator.
    if (!uid || uid == dm_.ClientRec.UID || !dm_.HasModeratorRights()) return;
    QString reason;
    // Cancelling the reason box kicks nobody; an empty reason is sent as it is.
    if (ui::InputText("Kick Reason", "Enter a reason for removing this user from the session:", reason, this))
        dm_.KickUser(uid, reason.toStdString());
}

void TfKoviraMain::SendChatInput() {
    // The input is kept when the chat session refuses the message, and the focus returns to it
    // either way.
    if (chat_->SendChatInput(pnlMessageSender_->Text().toStdString())) pnlMessageSender_->Clear();
    pnlMessageSender_->FocusInput();
}

void TfKoviraMain::OpenSettings(int tab) {
    // Without a settings file, the window does not open.
    auto store = OpenSettingsFile();
    if (!store) return;
    // Both helpers live only for the modal settings run, and both need audioBackend_ and audio_ to
    // be set.
    AudioDeviceList devices(*audioBackend_);
    ClassroomSettingsHost host(dm_, *audio_, this);
    // The returned settings replace the session's settings; then the chat's copies and the
    // connection speed are brought up to date.
    dm_.Settings = RunSettingsWindow(tab, dm_.Settings, *store, devices, host, dm_.ProxyPasswords.get(), this);
    ApplyChatSettings();
    dm_.SetConnectionSpeed(dm_.glb_ConnectionSpeedBytePerSec, dm_.Connected());
}

// The chat keeps its own copies of the settings it consults on every line.
void TfKoviraMain::ApplyChatSettings() {
    chatView_->glb_ChatFontSize = dm_.Settings.glb_ChatFontSize;
    chatView_->glb_HideSystemMessagesInChat = dm_.Settings.glb_HideSystemMessagesInChat;
    chat_->glb_BeepOnNewMessage = dm_.Settings.glb_BeepOnNewMessage;
}

void TfKoviraMain::SetCaption() {
    // In browser mode the caption is left as it is.
    if (dm_.ABrowserMode != 0) return;
    // Reads as the fixed title, then the user's name, the room ID in brackets with the room name,
    // and host:port.
    QString caption = "Kovira LMS | " + QString::fromStdString(dm_.ClientRec.FullName.Text()) + " | [" +
                      QString::number(dm_.RoomHdr.ID) + "] " + QString::fromStdString(dm_.RoomHdr.Name.Text()) +
                      " | " + QString::fromStdString(dm_.RemoteHost) + ":" + QString::number(dm_.RemotePort);
    // The attendee count is added only when there are at least two attendees.
    if (lvUsers_->GetCount() > 1) caption += " | " + QString::number(lvUsers_->GetCount()) + " Attendees";
    setWindowTitle(caption);
}

void TfKoviraMain::SetMicImage(uint8_t status) {
    // Only statuses up to msSpeaking change the pictures: disabled for msForbidden, selected for
    // msSpeaking.
    if (status <= msSpeaking) {
        ibtnMic_->SetDisabled(status == msForbidden);
        ibtnMic_->SetSelected(status == msSpeaking);
    }
    switch (status) {
    case msNone: ibtnMic_->setToolTip("Your microphone is not boradcasting."); break;
    case msGranted: ibtnMic_->setToolTip("Your microphone is muted. Click the button to activate the microphone."); break;
    case msForbidden: ibtnMic_->setToolTip("Your microphone is disabled. Only a moderator can give you access."); break;
    case msSpeaking: ibtnMic_->setToolTip("Your microphone is active and broadcasting."); break;
    // Any other value keeps the current pictures and gets the failure tooltip.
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
    // The list is rebuilt first, because the caption counts its items.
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
    case RoomEntryStep::StartVoice: StartVoice(); break;
    case RoomEntryStep::SetupModeratorControls:
        // The record button is shown only to moderators of rooms that allow recordings, outside
        // browser mode. The pause button waits for a recording to start.
        ibtnRecorder_->setVisible(dm_.HasModeratorRights() && dm_.RoomHdr.AllowRecordings && dm_.ABrowserMode == 0);
        ibtnPauseRecorder_->hide();
        UpdateBoardAccess();
        break;
    case RoomEntryStep::BringToFront:
        raise();
        activateWindow();
        FinishRoomEntry();
        break;
    default: break;
    }
}

void TfKoviraMain::CloseWithoutAsking() {
    // The flag is not set back, so every later close skips the question as well. The close is
    // posted, so it runs after the handler that asked for it has returned.
    confirmClose_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TfKoviraMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The guard limits StartSession to the first show, even when the window is hidden and shown
    // again.
    if (started_) return;
    started_ = true;
    // The live session starts once the window is on the screen.
    QTimer::singleShot(0, this, [this] { dm_.StartSession(inputs_); });
}

void TfKoviraMain::closeEvent(QCloseEvent* event) {
    // The question is asked only for a normal close during a session; answering No, or closing the
    // question, keeps the window open.
    if (confirmClose_ && dm_.InSession &&
        ui::ShowMsgDlg("Leave this live session?", ui::mtConfirmation, ui::mbYes | ui::mbNo, this) != ui::mrYes) {
        event->ignore();
        return;
    }
    // The notes window is top-level, so it is closed here rather than along with this window; the
    // undocked holder is hidden.
    notes_->close();
    holder_->hide();
    event->accept();
}

bool TfKoviraMain::event(QEvent* event) {
    // Every other event goes to the base class.
    if (event->type() != WindowMessageEvent::Type()) return QMainWindow::event(event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    try {
        HandleWindowMessage(message->message(), message->wParam(), message->lParam());
    } catch (...) {
        // What escapes a message's handling is dropped, as for every event.
    }
    // A window message counts as handled even when its handling threw.
    return true;
}

// The status comes with the notice: at room entry the window shows the chat
// disabled before the room's own status has arrived.
void TfKoviraMain::ApplyChatStatus(int32_t status) {
    ApplyChatPermission(status, dm_.HasModeratorRights(), *pCaptionChat_, *pnlMessageSender_);
    // When there is no permission view, the private message item and the checked item stay as they
    // were.
    const auto view = ChatPermissionFor(status, dm_.HasModeratorRights());
    if (!view) return;
    miSendPrivateMessage_->setEnabled(view->privateMessagesEnabled);
    // Exactly the item whose tag equals checkedItem is checked.
    for (QAction* item : miChatPermissions_->actions()) item->setChecked(item->data().toInt() == view->checkedItem);
}

void TfKoviraMain::HandleWindowMessage(int message, qintptr wParam, qintptr lParam) {
    // Audio messages are tried first, and a message they take never reaches the switch.
    if (HandleAudioMessage(message, wParam, lParam)) return;
    switch (message) {
    case wm::RoomEntryFinished: dm_.RoomEntryFinished(static_cast<int>(wParam)); break;
    case wm::SpeakingChanged: ShowCurrentSpeaker(static_cast<uint32_t>(wParam), static_cast<uint16_t>(lParam)); break;
    case wm::PushedFileDownloaded:
        // Only a download that ended with lParam 0 is reported done.
        if (lParam == 0) dm_.SendContentsDone(static_cast<uint32_t>(wParam));
        break;
    case wm::RefreshAttendees: OnAttendeesChanged(wParam, lParam); break;
    case wm::OnlineStatusChanged: RefreshAttendees(); break;
    case wm::CloseBrowser:
        // The board view goes back to view 0 before the browser's content is reported done.
        SetBoardView(0);
        dm_.SendContentsDone(static_cast<uint32_t>(wParam));
        break;
    // lParam 1 means the camera is on; any other value means off.
    case wm::VideoOnOff: OnCameraNotice(static_cast<uint32_t>(wParam), lParam == 1); break;
    case wm::AudioCodecChanged:
        // One code gets a fixed message about recordings; any other code is turned into text by
        // ResultText.
        ui::ShowMsgDlg(wParam == 42 ? QString("Kovira can't update the audio compressor while a recording is in "
                                              "progress.\r\nPlease stop the recorder and try again.")
                                    : QString::fromStdString(ResultText(static_cast<int>(wParam))),
                       ui::mtInformation, ui::mbOK, this);
        break;
    case wm::NotesStatus: ApplyNotesStatus(); break;
    case wm::VoiceRightChanged:
        // wParam 0 grants the voice right to the attendee in lParam, and any other value takes it
        // away.
        dm_.ApplyVoiceRight(static_cast<uint32_t>(lParam), wParam == 0);
        if (static_cast<uint32_t>(lParam) == dm_.ClientRec.UID) {
            // When the user's own right is taken, their microphone is stopped; either way the
            // button shows granted or forbidden.
            if (wParam != 0) StopMyMic();
            SetMicImage(wParam == 0 ? msGranted : msForbidden);
        }
        RefreshAttendees();
        break;
    case wm::ModeratorStatusChanged:
        OnModeratorStatus(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
        break;
    case wm::Kicked: {
        if (dm_.ABrowserMode != 0) break;
        // The sender is looked up among the attendees; if it is not one of them, the text names an
        // administrator instead.
        const Attendee* moderator = dm_.Attendees.Find(static_cast<uint32_t>(wParam));
        const std::string text = moderator ? "You've just been removed from the session by " + moderator->name +
                                                 "\r\nReason: " + dm_.pblKickReason
                                           : "Your session was terminated by an administrator\r\nwith the following "
                                             "message:\r\n" + dm_.pblKickReason;
        ui::ShowMsgDlg(QString::fromStdString(text), ui::mtWarning, ui::mbOK, this);
        // The window closes without the leave question once the message is read.
        CloseWithoutAsking();
        break;
    }
    case wm::ConnectionStatus: OnConnectionStatus(wParam); break;
    case wm::ChatStatus: ApplyChatStatus(static_cast<int32_t>(wParam)); break;
    case wm::TokenRefused:
        // The application is closed on the session side before the user reads the message.
        dm_.CloseApplication();
        ui::ShowMsgDlg("You are trying to access this session from a link or a file which is no longer valid.\r\n"
                       "Please refresh your web browser and try to connect again.",
                       ui::mtWarning, ui::mbOK, this);
        CloseWithoutAsking();
        break;
    case wm::RecorderState: recorderControls_->Apply(static_cast<int>(wParam), static_cast<int>(lParam)); break;
    default: break;
    }
}

} // namespace kovira
