// The classroom window on its own, without a server: the chat input's two
// forms, the chat column's menus, notes counter and docking, the session
// notices it shows, the recorder's buttons and timers, the player layout.
#include "session/WindowMessage.h"
#include "ui/chat/RichTextWriter.h"
#include "ui/main/ChatPanelMenu.h"
#include "ui/main/TfKoviraMain.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kovira {
namespace {

// Presses the default button of every modal box that opens, keeping its text.
class ModalAnswerer {
public:
    // The timer polls because a modal box runs its own nested event loop, so code placed after the
    // call that opens the box would not run until the box had closed. Return is the default key;
    // tests that want a box declined pass Escape.
    explicit ModalAnswerer(Qt::Key key = Qt::Key_Return) {
        timer_.callOnTimeout([this, key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            // Only a box with a QLabel child named "message" adds a text, so a box without one is
            // still answered but leaves no trace in texts; tests that must see no box at all also
            // check activeModalWidget.
            if (auto* message = modal->findChild<QLabel*>("message")) texts.push_back(message->text());
            QTest::keyClick(modal, key);
        });
        // The timer runs for the whole life of the answerer, so every box opened meanwhile is
        // answered, not just the first; destroying the answerer destroys the QTimer member and
        // ends the polling.
        timer_.start(10);
    }
    // Message texts in the order the boxes were answered; tests compare its size to count how many
    // boxes appeared.
    std::vector<QString> texts;

private:
    QTimer timer_;
};

// A window that never connects: the session starts only when it is shown.
class ClassroomWindow : public ::testing::Test {
protected:
    // HOME and XDG_CONFIG_HOME are pointed into the temporary directory before the window is
    // built, so settings files and saved transcripts land there; the old values are kept so
    // TearDown can put them back.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toUtf8());
        // The own UID is set before the window exists; tests that add kOwn as an attendee rely on
        // that row being the own user, for example when clicking the own microphone asks nothing.
        dm.ClientRec.UID = kOwn;
        main = std::make_unique<TfKoviraMain>(dm, ui, TDM::SessionInputs{});
    }
    void TearDown() override {
        // The window is destroyed first, so its destruction still runs while HOME points at the
        // temporary directory.
        main.reset();
        qputenv("HOME", savedHome_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    // userType defaults to 0, which the tests use for a participant as opposed to
    // kUserTypeModerator. RefreshAttendees is posted with wParam 100, which
    // ClearedMotionTakesTheHandNumberAway shows is not a cleared motion, so adding a row never
    // resets another row's hand number.
    void AddAttendee(uint32_t uid, const char* name, int32_t userType = 0) {
        TClientInfo info{};
        info.UID = uid;
        info.FullName.SetText(name);
        info.UserTypeID = userType;
        dm.Attendees.Add(info, false);
        Post(wm::RefreshAttendees, 100, 0);
    }
    // sendEvent delivers the message synchronously, so the window has handled it by the time Post
    // returns and the next assertion already sees its effect.
    void Post(int message, qintptr wParam, qintptr lParam) {
        WindowMessageEvent event(message, wParam, lParam);
        QApplication::sendEvent(main.get(), &event);
    }
    // Depth-first search by exact caption through the menu and all its submenus, returning the
    // first match or null. Captions are compared as they were set, so an item shown with one
    // ampersand is looked up with "&&".
    QAction* Item(QMenu& menu, const QString& caption) {
        for (QAction* action : menu.actions()) {
            if (action->text() == caption) return action;
            if (action->menu())
                if (QAction* inner = Item(*action->menu(), caption)) return inner;
        }
        return nullptr;
    }
    // Looks a button up by its object name, which these tests write as the button's hint text;
    // findChild returns the first match.
    TKoviraImageButton& Button(const char* hint) { return *main->findChild<TKoviraImageButton*>(hint); }

    // kOwn is the UID SetUp gives the own client; kOther is the usual second attendee, and 9 and
    // 4242 are used as a third and an unknown UID.
    static constexpr uint32_t kOwn = 7, kOther = 8;
    // Declared first, so it is built before and destroyed after every other member; the directory
    // and its files go when the fixture is destroyed.
    QTemporaryDir home_;
    QByteArray savedHome_, savedConfig_;
    QtSessionUi ui;
    // dm is built on ui, which works because members are initialised in declaration order and ui
    // comes first.
    TDM dm{ui};
    std::unique_ptr<TfKoviraMain> main;
};

// A panel on its own, outside any window. A double-click on the one-line edit switches to the
// multi-line box and discards what was typed instead of carrying it over.
TEST(ChatInput, DoubleClickSwapsTheEditForTheMultiLineBox) {
    ChatInputPanel input(new TKoviraImageButton);
    std::vector<QString> sent;
    // Text() is read inside the handler, so the recorded value is whatever the input holds at the
    // moment sendRequested fires.
    QObject::connect(&input, &ChatInputPanel::sendRequested, [&] { sent.push_back(input.Text()); });
    QTest::keyClicks(&input.eMsg(), "left behind");
    QTest::mouseDClick(&input.eMsg(), Qt::LeftButton);
    EXPECT_TRUE(input.MultiLine());
    EXPECT_EQ(input.height(), ChatInputPanel::kMultiLineHeight);
    EXPECT_TRUE(input.eMsg().text().isEmpty()); // the edit going away is emptied
    EXPECT_TRUE(input.eMsg().isHidden());

    // Enter sends from the box instead of starting a new line.
    QTest::keyClicks(&input.mMsg(), "two words");
    // Return and Enter both send. Both records read "two words" because a panel on its own does
    // not empty itself on send; emptying is done by the window, as
    // SendingEmptiesBothInputsAndKeepsTheFormChosen shows.
    QTest::keyClick(&input.mMsg(), Qt::Key_Return);
    QTest::keyClick(&input.mMsg(), Qt::Key_Enter);
    EXPECT_EQ(sent, (std::vector<QString>{"two words", "two words"}));

    // The double-click goes to the viewport because a QPlainTextEdit receives its mouse events
    // there; switching back empties the box and restores the single-line height.
    QTest::mouseDClick(input.mMsg().viewport(), Qt::LeftButton);
    EXPECT_FALSE(input.MultiLine());
    EXPECT_EQ(input.height(), ChatInputPanel::kSingleLineHeight);
    EXPECT_TRUE(input.mMsg().toPlainText().isEmpty());
    // After the switch back, the one-line edit sends with Return again.
    QTest::keyClicks(&input.eMsg(), "one");
    QTest::keyClick(&input.eMsg(), Qt::Key_Return);
    EXPECT_EQ(sent.back(), "one");
}

// Inside the window, sending from the multi-line box empties it but leaves the panel in its
// multi-line form.
TEST_F(ClassroomWindow, SendingEmptiesBothInputsAndKeepsTheFormChosen) {
    ChatInputPanel& input = main->ChatInput();
    QTest::mouseDClick(&input.eMsg(), Qt::LeftButton);
    QTest::keyClicks(&input.mMsg(), "a line");
    QTest::keyClick(&input.mMsg(), Qt::Key_Return);
    EXPECT_TRUE(input.mMsg().toPlainText().isEmpty());
    EXPECT_TRUE(input.MultiLine());
}

TEST_F(ClassroomWindow, FeaturesStillToComeShowDisabledInTheMenus) {
    struct Case {
        QMenu* menu;
        const char* caption;
        bool enabled;
    };
    const Case cases[] = {
        {&main->pmUsers(), "Watch Live Video", false},
        {&main->pmUsers(), "Start Remote Screen Sharing", false},
        {&main->pmUsers(), "Give Remote Screen Control", false},
        {&main->pmUsers(), "Deprive Remote Screen Control", false},
        {&main->pmUsers(), "Send Private Note", true},
        {&main->pmUserCommonAction(), "Audio Test", false},
        {&main->pmUserCommonAction(), "Breakout rooms", false},
        {&main->pmUserCommonAction(), "Presentations", false},
        {&main->pmUserCommonAction(), "Save text messages to file", true},
        {&main->pmUserCommonAction(), "Undock the Attendees && Messages", true},
        {&main->pmTextChat(), "Select All", true},
        {&main->pmTextChat(), "Copy", true},
        {&main->pmTextChat(), "Increase Font Size", true},
        {&main->pmTextChat(), "Decrease Font Size", true},
        {&main->pmTextChat(), "Clear text messages", true},
        {&main->pmTextChat(), "Save to File", true},
    };
    // ASSERT rather than EXPECT on the lookup, since a missing caption leaves nothing to check and
    // the streamed caption names which one.
    for (const Case& c : cases) {
        QAction* item = Item(*c.menu, c.caption);
        ASSERT_NE(item, nullptr) << c.caption;
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.caption;
    }
    // Every item of the three menus is 40 pixels high.
    for (QMenu* menu : {&main->pmUsers(), &main->pmUserCommonAction(), &main->pmTextChat()}) {
        menu->ensurePolished();
        menu->adjustSize();
        EXPECT_EQ(menu->actionGeometry(menu->actions().front()).height(), 40) << menu->actions().front()->text().toStdString();
    }
}

// Starting at 4, four decreases give 4, 2, 0, -2, -4, so no lower bound is applied when stepping;
// one increase then gives -2.
TEST_F(ClassroomWindow, ChatFontSizeStepsByTwoWithoutLimitAndIsSaved) {
    dm.Settings.glb_ChatFontSize = 4;
    for (int i = 0; i < 4; ++i) Item(main->pmTextChat(), "Decrease Font Size")->trigger();
    EXPECT_EQ(dm.Settings.glb_ChatFontSize, -4);
    Item(main->pmTextChat(), "Increase Font Size")->trigger();
    EXPECT_EQ(dm.Settings.glb_ChatFontSize, -2);

    // Stored as it is; reading the settings back raises it to their minimum.
    auto store = OpenSettingsFile();
    ASSERT_TRUE(store->fileName().startsWith(home_.path())); // never the real settings
    QFile file(store->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is searched as raw text instead of being read back through QSettings, which by the
    // comment above would return the raised value.
    EXPECT_TRUE(file.readAll().contains("ChatFontSize=-2"));
}

// Save to File writes an RTF transcript into Documents under the temporary HOME and confirms with
// one box. The answerer exists before trigger, so the box is answered while trigger is still
// blocked in the box's loop; the file is found by pattern since the rest of its name is not fixed
// here.
TEST_F(ClassroomWindow, SavingTheChatWritesRichTextAndSaysSo) {
    main->Messages().setPlainText("kept line");
    ModalAnswerer answerer;
    Item(main->pmTextChat(), "Save to File")->trigger();
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], kTextMessagesSaved);
    const QStringList files = QDir(home_.path() + "/Documents").entryList({"KoviraTextMessages_*.rtf"});
    ASSERT_EQ(files.size(), 1);
    QFile file(home_.path() + "/Documents/" + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    // RTF files begin with the "{\rtf1" group header.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("kept line"));
}

TEST_F(ClassroomWindow, SavingWhereNothingCanBeWrittenSaysNothing) {
    // The documents folder is a file: the transcript cannot be written.
    QFile blocker(home_.path() + "/Documents");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModalAnswerer answerer;
    // SaveTextMessages is called directly; the 50 ms wait gives the answerer several 10 ms ticks
    // to catch any box the failed save might open, and none must appear.
    main->SaveTextMessages();
    QTest::qWait(50);
    EXPECT_TRUE(answerer.texts.empty());
}

// Two session notes from Ann to UID 0 raise the counter to 2, shown padded as " 2 ". Clicking the
// notes button opens the notes window, hides both counter and button, and resets the pblNotesCount
// field to 0, while the notes keep their text.
TEST_F(ClassroomWindow, NotesCounterShowsUntilTheNotesWindowOpens) {
    AddAttendee(kOther, "Ann");
    TextMessage note;
    note.fromID = kOther;
    note.toID = 0;
    note.messageType = kMessageTypeSessionNote;
    for (const char* text : {"first", "second"}) {
        note.text = text;
        main->Chat().DisplayTextMessage(note, "", false);
    }
    EXPECT_FALSE(main->lblNotesCount().isHidden());
    EXPECT_FALSE(main->btnSessionNotes().isHidden());
    EXPECT_EQ(main->lblNotesCount().text(), " 2 ");

    QTest::mouseClick(&main->btnSessionNotes(), Qt::LeftButton);
    EXPECT_TRUE(main->SessionNotes().isVisible());
    EXPECT_TRUE(main->lblNotesCount().isHidden());
    EXPECT_TRUE(main->btnSessionNotes().isHidden());
    EXPECT_EQ(main->Chat().pblNotesCount, 0);
    EXPECT_TRUE(main->SessionNotes().notes().toPlainText().contains("second"));
    main->SessionNotes().close();
}

TEST_F(ClassroomWindow, AddingANoteWhileNotesAreDisabledAsksNothing) {
    // The model field and the posted message are both set, as in the chat status test; with status
    // 1 the private note item is disabled.
    main->Chat().pblNotesStatus = 1;
    Post(wm::NotesStatus, 1, 0);
    EXPECT_FALSE(Item(main->pmUsers(), "Send Private Note")->isEnabled());
    ModalAnswerer answerer;
    // The signal is emitted directly, the way the notes window's own button would emit it.
    emit main->SessionNotes().addNoteClicked();
    QTest::qWait(50);
    EXPECT_TRUE(answerer.texts.empty());
    // Checks that no modal widget is left as well, since a box without a "message" label would be
    // answered without adding to texts.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Back to status 0 re-enables the item, showing the state follows each NotesStatus message
    // both ways.
    main->Chat().pblNotesStatus = 0;
    Post(wm::NotesStatus, 0, 0);
    EXPECT_TRUE(Item(main->pmUsers(), "Send Private Note")->isEnabled());
}

// Each chat status decides whether Send Private Message is enabled and which permission item in
// the common menu is checked; the expected captions spell out what each status allows.
TEST_F(ClassroomWindow, ChatStatusDecidesPrivateMessagesAndTheCheckedPermission) {
    struct Case {
        int32_t status;
        bool privateEnabled;
        const char* checked;
    };
    const Case cases[] = {
        {1, false, "Allow only public messages (Private chat is disabled)"},
        {0, true, "Allow chat messages (both private and public)"},
        {3, false, "Disable both public and private chat messages"},
    };
    for (const Case& c : cases) {
        main->Chat().pblChatStatus = c.status;
        Post(wm::ChatStatus, c.status, 0);
        EXPECT_EQ(Item(main->pmUsers(), "Send Private Message")->isEnabled(), c.privateEnabled) << c.status;
        EXPECT_TRUE(Item(main->pmUserCommonAction(), c.checked)->isChecked()) << c.status;
    }
    // A status the program does not know leaves everything as it was.
    main->Chat().pblChatStatus = 7;
    Post(wm::ChatStatus, 7, 0);
    EXPECT_TRUE(Item(main->pmUserCommonAction(), cases[2].checked)->isChecked());

    // A room entry shows the chat disabled until the room's own status comes,
    // whatever the room before allowed.
    main->Chat().pblChatStatus = 0;
    Post(wm::ChatStatus, 0, 0);
    Post(wm::ChatStatus, 3, 0);
    EXPECT_FALSE(Item(main->pmUsers(), "Send Private Message")->isEnabled());
    EXPECT_TRUE(Item(main->pmUserCommonAction(), cases[2].checked)->isChecked());
}

// Undocking moves the attendee and chat column into a separate stay-on-top holder window 290
// pixels wide; closing that window must dock the column back at its old place and width.
TEST_F(ClassroomWindow, UndockedColumnComesBackWhenItsWindowCloses) {
    main->show();
    QWidget* column = main->lvUsers().parentWidget();
    while (column->parentWidget() && column->parentWidget() != main->centralWidget()) column = column->parentWidget();
    ASSERT_TRUE(main->UsersAndChatDocked());

    Item(main->pmUserCommonAction(), "Undock the Attendees && Messages")->trigger();
    EXPECT_FALSE(main->UsersAndChatDocked());
    EXPECT_TRUE(main->UserAndChatHolder().isVisible());
    EXPECT_EQ(main->UserAndChatHolder().windowTitle(), "Kovira LMS Attendees & Chat");
    EXPECT_TRUE(main->UserAndChatHolder().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(main->lvUsers().isVisible());
    EXPECT_EQ(main->UserAndChatHolder().width(), 290);

    main->UserAndChatHolder().close();
    EXPECT_TRUE(main->UsersAndChatDocked());
    EXPECT_FALSE(main->UserAndChatHolder().isVisible());
    EXPECT_EQ(column->parentWidget(), main->centralWidget());
    EXPECT_TRUE(main->lvUsers().isVisible());
    // Docked between the toolbar and the main area.
    EXPECT_EQ(main->centralWidget()->layout()->indexOf(column), 1);
    EXPECT_EQ(column->width(), 290);

    // Undocking again works, and closing the window while undocked is safe.
    main->UndockUsersAndChat();
    EXPECT_FALSE(main->UsersAndChatDocked());
    // The window is destroyed while undocked; TearDown's later reset then finds main already null
    // and does nothing.
    main.reset();
}

// The menus read the own user type and the selected row when they are about to show. A participant
// gets the grant items hidden and the everyone items disabled; a moderator sees them, and the
// per-user ones are enabled only with a row selected.
TEST_F(ClassroomWindow, RightsMenusFollowTheOwnRightsAndTheSelectedAttendee) {
    AddAttendee(kOwn, "Me");
    AddAttendee(kOther, "Ann");
    AddAttendee(9, "Bob", kUserTypeModerator);
    const QStringList grants = {"Enable the Microphone", "Disable the Microphone", "Allow Whiteboard Control",
                                "Deprive Whiteboard Control"};
    const QStringList everyone = {"Give Microphone Access to Everyone", "Take Microphone Access From Everyone"};
    // The menus decide as they open; closing them at once keeps the test free of a popup loop.
    auto open = [](QMenu& menu) { emit menu.aboutToShow(); };
    // The toggle is taken by position, the fifth action, because its caption changes from case to
    // case and cannot be found by text.
    QAction* toggle = main->pmUsers().actions()[4];

    struct Case {
        int32_t ownType;
        uint32_t selected;
        bool moderator;
        const char* toggleCaption;
    };
    // The toggle caption follows the selected attendee: a participant gives Promote, the moderator
    // Bob gives Demote, and no selection gives the neutral caption.
    for (const Case c : {Case{0, kOther, false, "Promote the user to Moderator"},
                         Case{kUserTypeModerator, kOther, true, "Promote the user to Moderator"},
                         Case{kUserTypeModerator, 9, true, "Demote the user to Participant"},
                         Case{kUserTypeModerator, 0, true, "Toggle Moderator Status"}}) {
        dm.ClientRec.UserTypeID = c.ownType;
        // A selected UID of 0 means no selection, so Select gets nullptr.
        main->lvUsers().Select(c.selected ? main->lvUsers().ItemByUID(c.selected) : nullptr);
        open(main->pmUsers());
        open(main->pmUserCommonAction());
        for (const QString& caption : grants) {
            QAction* item = Item(main->pmUsers(), caption);
            ASSERT_TRUE(item) << caption.toStdString();
            EXPECT_EQ(item->isVisible(), c.moderator) << caption.toStdString();
            EXPECT_EQ(item->isEnabled(), c.moderator && c.selected != 0) << caption.toStdString();
        }
        for (const QString& caption : everyone)
            EXPECT_EQ(Item(main->pmUserCommonAction(), caption)->isEnabled(), c.moderator) << caption.toStdString();
        EXPECT_EQ(toggle->text(), c.toggleCaption) << c.ownType << " " << c.selected;
        EXPECT_EQ(toggle->isEnabled(), c.moderator && c.selected != 0);
    }
}

// Speaking marks the row msSpeaking and moves it to the front of RowsInOrder. When speaking ends,
// the row falls back to the right its owner holds: participant Bob to msForbidden, the moderator
// self to msGranted. Both the row and the model's microphone field are checked.
TEST_F(ClassroomWindow, SpeakerMovesToTheTopAndFallsBackToItsRight) {
    AddAttendee(kOwn, "Me", kUserTypeModerator);
    AddAttendee(kOther, "Ann");
    AddAttendee(9, "Bob");
    ASSERT_EQ(main->lvUsers().GetCount(), 3);

    // wParam is the UID and lParam is 1 to start speaking, 0 to stop.
    Post(wm::SpeakingChanged, 9, 1);
    EXPECT_EQ(main->lvUsers().ItemByUID(9)->MicrophoneStatus(), msSpeaking);
    EXPECT_EQ(main->lvUsers().RowsInOrder().front()->UID(), 9u);

    struct Case {
        uint32_t uid;
        uint8_t after;
    };
    // A participant without the microphone right goes back to forbidden, a moderator to granted.
    for (const Case c : {Case{9, msForbidden}, Case{kOwn, msGranted}}) {
        Post(wm::SpeakingChanged, c.uid, 1);
        Post(wm::SpeakingChanged, c.uid, 0);
        EXPECT_EQ(main->lvUsers().ItemByUID(c.uid)->MicrophoneStatus(), c.after) << c.uid;
        EXPECT_EQ(dm.Attendees.Find(c.uid)->microphone, c.after) << c.uid;
    }
    // An unknown UID neither adds a row nor fails.
    Post(wm::SpeakingChanged, 4242, 1); // unknown: ignored
    EXPECT_EQ(main->lvUsers().GetCount(), 3);
}

// A camera notice sets the row's camera status and writes a System line. The name carries markup
// that must appear literally in the plain text, so the name is not interpreted as HTML; a notice
// for an unknown UID writes nothing.
TEST_F(ClassroomWindow, CameraNoticesMarkTheRowAndWriteSystemLines) {
    AddAttendee(kOther, "Ann <b>x</b>");
    Post(wm::VideoOnOff, kOther, 1);
    EXPECT_EQ(main->lvUsers().ItemByUID(kOther)->CameraStatus(), csBroadcast);
    EXPECT_TRUE(main->Messages().toPlainText().contains(
        "System Ann <b>x</b> started a webcam. To watch the user's video stream click on the small camera image next "
        "to the person's name."));
    Post(wm::VideoOnOff, kOther, 0);
    EXPECT_EQ(main->lvUsers().ItemByUID(kOther)->CameraStatus(), csNone);
    EXPECT_TRUE(main->Messages().toPlainText().contains("System Ann <b>x</b> - webcam stopped."));

    const QString before = main->Messages().toPlainText();
    Post(wm::VideoOnOff, 4242, 1);
    EXPECT_EQ(main->Messages().toPlainText(), before);
}

// The settings window is modal, so a timer acts inside its loop: it ticks both chat options and
// clicks Close, after which trigger returns. The beep flag is on at once, and the hidden enter and
// exit notices include camera notices, since the next one adds no line.
TEST_F(ClassroomWindow, ChatChoicesOfTheSettingsWindowTakeEffectAtOnce) {
    AddAttendee(kOther, "Ann");
    QTimer settingsUser;
    settingsUser.callOnTimeout([&] {
        auto* window = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
        if (!window) return;
        window->findChild<QCheckBox*>("hideEnterExitNotices")->setChecked(true);
        window->findChild<QCheckBox*>("beepOnMessage")->setChecked(true);
        window->findChild<QPushButton*>("btnClose")->click();
    });
    settingsUser.start(10);
    Item(main->pmUserCommonAction(), "Settings && Connection")->trigger();
    settingsUser.stop();

    EXPECT_TRUE(main->Chat().glb_BeepOnNewMessage);
    const QString before = main->Messages().toPlainText();
    Post(wm::VideoOnOff, kOther, 1);
    EXPECT_EQ(main->Messages().toPlainText(), before);
}

// After the board view has been switched away from the whiteboard, closing the browser selects the
// Whiteboard button again and deselects Web Browser.
TEST_F(ClassroomWindow, ClosingTheBrowserBringsTheWhiteboardBack) {
    main->SetBoardView(1);
    ASSERT_FALSE(Button("Whiteboard").Selected());
    Post(wm::CloseBrowser, kOther, 0);
    EXPECT_TRUE(Button("Whiteboard").Selected());
    EXPECT_FALSE(Button("Web Browser").Selected());
}

// Counts the close requests a widget gets.
class CloseWatcher : public QObject {
public:
    // Counts every QEvent::Close the watched object receives, whether or not the close is then
    // accepted.
    int closes = 0;

protected:
    // Returns false so the event still reaches the window and the close goes ahead normally.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) ++closes;
        return false;
    }
};

// A known sender gives a notice naming them with dm.pblKickReason as the reason; an unknown sender
// or 0 gives the administrator wording; while a recording plays nothing is shown or closed. Each
// shown notice is followed by exactly one close event.
TEST_F(ClassroomWindow, RemovalSaysWhoRemovedTheUserAndClosesWithoutAsking) {
    AddAttendee(kOwn, "Me");
    AddAttendee(kOther, "Ann Teacher", kUserTypeModerator);
    dm.pblKickReason = "Too noisy";
    struct Case {
        uint32_t sender;
        int browserMode;
        const char* message; // none: nothing shown, nothing closed
    };
    const Case cases[] = {
        {kOther, 0, "You've just been removed from the session by Ann Teacher\r\nReason: Too noisy"},
        {4242, 0, "Your session was terminated by an administrator\r\nwith the following message:\r\nToo noisy"},
        {0, 0, "Your session was terminated by an administrator\r\nwith the following message:\r\nToo noisy"},
        {kOther, 1, nullptr}, // playing a recording
    };
    for (const Case& c : cases) {
        dm.InSession = true; // a close that asked would show "Leave this live session?"
        dm.ABrowserMode = c.browserMode;
        // A fresh watcher and answerer for each case; the watcher is removed before it goes out of
        // scope at the end of the iteration.
        CloseWatcher watcher;
        main->installEventFilter(&watcher);
        ModalAnswerer answerer;
        Post(wm::Kicked, c.sender, 0);
        // The wait gives the answerer several ticks and lets any events queued by the handler run
        // before the counts are read.
        QTest::qWait(50);
        main->removeEventFilter(&watcher);
        if (!c.message) {
            EXPECT_TRUE(answerer.texts.empty());
            EXPECT_EQ(watcher.closes, 0);
            continue;
        }
        // Exactly one text, the removal notice; a close that asked first would have made it two.
        ASSERT_EQ(answerer.texts.size(), 1u) << c.sender;
        EXPECT_EQ(answerer.texts[0], c.message);
        EXPECT_EQ(watcher.closes, 1) << c.sender;
    }
}

// Title parts are joined by " | " and the attendee count is appended only from two attendees on:
// one attendee gives no count, two give "2 Attendees".
TEST_F(ClassroomWindow, CaptionCountsAttendeesFromTwoOn) {
    dm.ClientRec.FullName.SetText("Me");
    dm.RoomHdr.ID = 1001;
    dm.RoomHdr.Name.SetText("Demo classroom");
    dm.RemoteHost = "127.0.0.1";
    dm.RemotePort = 4000;
    AddAttendee(kOwn, "Me");
    EXPECT_EQ(main->windowTitle(), "Kovira LMS | Me | [1001] Demo classroom | 127.0.0.1:4000");
    AddAttendee(kOther, "Ann");
    EXPECT_EQ(main->windowTitle(), "Kovira LMS | Me | [1001] Demo classroom | 127.0.0.1:4000 | 2 Attendees");
}

TEST_F(ClassroomWindow, HiddenSystemLinesStillTellOfALostConnection) {
    main.reset();
    dm.Settings.glb_HideSystemMessagesInChat = true; // taken when the window is made
    main = std::make_unique<TfKoviraMain>(dm, ui, TDM::SessionInputs{});
    AddAttendee(kOther, "Ann");
    // With system lines hidden the camera notice leaves the chat empty.
    Post(wm::VideoOnOff, kOther, 1);
    EXPECT_EQ(main->Messages().toPlainText(), "");
    // A lost connection is still written and the status stored in dm.pblCOnnectionStatus.
    Post(wm::ConnectionStatus, kReaderEnded, 0);
    EXPECT_EQ(main->Messages().toPlainText().trimmed(),
              "System Your connection was lost. Please, try to reconnect using the Reconnect button. [Code:1]");
    EXPECT_EQ(dm.pblCOnnectionStatus, kReaderEnded);
}

// RefreshAttendees with wParam 0 and the UID in lParam clears that row's hand number to 0; any
// other wParam leaves it at 3.
TEST_F(ClassroomWindow, ClearedMotionTakesTheHandNumberAway) {
    AddAttendee(kOther, "Ann");
    main->lvUsers().ItemByUID(kOther)->SetMotionIndex(3);
    Post(wm::RefreshAttendees, 100, kOther); // not a cleared motion
    EXPECT_EQ(main->lvUsers().ItemByUID(kOther)->MotionIndex(), 3);
    Post(wm::RefreshAttendees, 0, kOther);
    EXPECT_EQ(main->lvUsers().ItemByUID(kOther)->MotionIndex(), 0);
}

// Only a moderator clicking another attendee's speaking mark outside browser mode 1 is asked; the
// own microphone, a participant's click and browser mode 1 ask nothing.
TEST_F(ClassroomWindow, OnlyAModeratorIsAskedBeforeTakingASpeakersMicrophone) {
    AddAttendee(kOwn, "Me");
    AddAttendee(kOther, "Ann");
    struct Case {
        int32_t ownType;
        uint32_t clicked;
        int32_t player;
        bool asked;
    };
    const Case cases[] = {
        {kUserTypeModerator, kOther, 0, true},
        {kUserTypeModerator, kOwn, 0, false}, // the own microphone: nothing to ask
        {0, kOther, 0, false},                // participants switch nobody's microphone
        {kUserTypeModerator, kOther, 1, false},
    };
    for (const Case& c : cases) {
        dm.ClientRec.UserTypeID = c.ownType;
        dm.ABrowserMode = c.player;
        TUserNode* node = main->lvUsers().ItemByUID(c.clicked);
        // The row is marked speaking first, so the click meets the case that asks before taking
        // the microphone.
        node->SetMicrophoneStatus(msSpeaking);
        // Escape declines the question, leaving the rights as they were for the next case.
        ModalAnswerer answerer(Qt::Key_Escape);
        main->lvUsers().OnMikeImageClick(node);
        // &c - cases is the case's index, streamed so a failure names the case.
        ASSERT_EQ(answerer.texts.size(), c.asked ? 1u : 0u) << &c - cases;
        if (c.asked) {
            EXPECT_EQ(answerer.texts[0], "This participant is currently using the microphone. \r\nDo you want to "
                                         "disable his/her microphone?");
        }
    }
}

// wParam is the recorder state and lParam an error code. While the start button is hidden no state
// changes anything, not even the failure state with code 57. Once shown, state 4 toggles pausing
// with a blinking timer, and state 2 clears selection, pause button and timer.
TEST_F(ClassroomWindow, RecorderButtonsFollowTheRecordersState) {
    auto& recorder = Button("Start/stop recording");
    auto& pause = Button("Pause/Resume Recording");
    RecorderControls& controls = main->Recorder();
    ModalAnswerer answerer;

    // Someone else's recording, in a window that may not record: nothing shows.
    ASSERT_TRUE(recorder.isHidden());
    // These three states arrive in order while the button is still hidden.
    for (const int state : {0, 4, 1})
        Post(wm::RecorderState, state, 57);
    EXPECT_FALSE(recorder.Selected());
    EXPECT_TRUE(pause.isHidden());
    EXPECT_FALSE(controls.tmrRecPaused.isActive());
    EXPECT_TRUE(answerer.texts.empty());

    recorder.show(); // a moderator of a room that records
    // State 0 with the button visible selects it and brings the pause button out.
    Post(wm::RecorderState, 0, 0);
    EXPECT_TRUE(recorder.Selected());
    EXPECT_FALSE(pause.isHidden());

    Post(wm::RecorderState, 4, 0); // paused: blinks
    EXPECT_TRUE(pause.Selected());
    EXPECT_TRUE(controls.tmrRecPaused.isActive());
    pause.hide(); // the hidden half of a blink
    Post(wm::RecorderState, 4, 0); // resumed
    EXPECT_FALSE(pause.Selected());
    EXPECT_FALSE(controls.tmrRecPaused.isActive());
    // Resuming shows the pause button again even when a blink had left it hidden.
    EXPECT_FALSE(pause.isHidden());

    Post(wm::RecorderState, 4, 0);
    Post(wm::RecorderState, 2, 0); // stopped while paused
    EXPECT_FALSE(recorder.Selected());
    EXPECT_TRUE(pause.isHidden());
    EXPECT_FALSE(pause.Selected());
    EXPECT_FALSE(controls.tmrRecPaused.isActive());

    // The failure text carries the error code from lParam and the recorder stays unselected.
    Post(wm::RecorderState, 1, 57);
    EXPECT_FALSE(recorder.Selected());
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_TRUE(answerer.texts[0].startsWith("The recording has failed to start! 57\r\nError description is: \r\n"));
}

// ArmReminder starts the reminder only when all four hold: own type moderator, the reminder
// setting on, AllowRecordings 1 and browser mode 0; each other case changes exactly one of them.
TEST_F(ClassroomWindow, RecordingReminderRunsOnlyForModeratorsOfRecordedRooms) {
    struct Case {
        int32_t userType;
        bool wanted;
        uint8_t allowRecordings;
        int32_t player;
        bool armed;
    };
    const Case cases[] = {
        {kUserTypeModerator, true, 1, 0, true},  {0, true, 1, 0, false}, {kUserTypeModerator, false, 1, 0, false},
        {kUserTypeModerator, true, 0, 0, false}, {kUserTypeModerator, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        // Stopped before each case, so a timer left running by the previous case cannot count as
        // armed.
        main->Recorder().tmrRecReminder.stop();
        dm.ClientRec.UserTypeID = c.userType;
        dm.Settings.glb_ShowRecordingReminder = c.wanted;
        dm.RoomHdr.AllowRecordings = c.allowRecordings;
        dm.ABrowserMode = c.player;
        main->Recorder().ArmReminder();
        EXPECT_EQ(main->Recorder().tmrRecReminder.isActive(), c.armed) << &c - cases;
        // The 20000 ms interval is set whether or not the timer was started.
        EXPECT_EQ(main->Recorder().tmrRecReminder.interval(), 20000);
    }
}

TEST_F(ClassroomWindow, ReminderAsksOnceAndStopsItself) {
    dm.ClientRec.UserTypeID = kUserTypeModerator;
    dm.Settings.glb_ShowRecordingReminder = true;
    dm.RoomHdr.AllowRecordings = 1;
    // A 1 ms interval lets many ticks pass within the 300 ms wait, so a reminder that kept running
    // would ask again and again.
    main->Recorder().tmrRecReminder.setInterval(1);
    main->Recorder().ArmReminder();
    // Escape declines starting the recording, so the question alone is tested.
    ModalAnswerer answerer(Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_FALSE(main->Recorder().tmrRecReminder.isActive());
    ASSERT_EQ(answerer.texts.size(), 1u); // asked once, not every tick
    EXPECT_EQ(answerer.texts[0], "This is a reminder to record your live session if you have not already done so.\r\n\r\n"
                                 "Would you like to start recording?");

    // Starting the recorder by hand first: no reminder any more.
    main->Recorder().ArmReminder();
    // Starting the recorder by hand stops the armed reminder.
    main->Recorder().RecorderClicked();
    EXPECT_FALSE(main->Recorder().tmrRecReminder.isActive());
}

// The window is shown first so the button positions come from a real layout. The player layout
// hides the session buttons and chat input, drops the attendee list's user menu, and stacks the
// remaining view buttons 48 pixels apart from the top, leaving Exit visible.
TEST_F(ClassroomWindow, PlayerLayoutHidesWhatTalksToASession) {
    main->show();
    main->HideNonPlayerItems();
    for (const char* hint : {"Mic On - Off", "Live Video", "Start/stop recording", "Pause/Resume Recording", "Polling", "Menu"})
        EXPECT_TRUE(Button(hint).isHidden()) << hint;
    EXPECT_TRUE(main->ChatInput().isHidden());
    EXPECT_EQ(main->lvUsers().UserMenu(), nullptr);
    EXPECT_EQ(Button("Whiteboard").y(), 0);
    EXPECT_EQ(Button("Screen Sharing").y(), 48);
    EXPECT_EQ(Button("Web Browser").y(), 96);
    EXPECT_FALSE(Button("Exit").isHidden());
}

} // namespace
} // namespace kovira
