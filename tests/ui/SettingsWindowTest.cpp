/*
 * Tests the settings window TfrmSettings through a fixture that owns a temporary INI QSettings
 * file, a fixed device list, a recording host and an optional proxy-password store. A test seeds
 * the file with Store, opens the window and drives controls found by object name. It then closes
 * the window with accept, reject or the Close button. Three outputs are checked: the
 * SessionSettings the window returns, the calls recorded on RecordingHost, and what
 * GetRegistrySettings reads back or FileText finds in the raw file. Open replaces any earlier
 * window, so one test can open twice.
 */
#include "ui/settings/SettingsWindow.h"

#include "session/ProxyPasswordStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kovira {
namespace {

// Records what the window asked of the session.
class RecordingHost : public SettingsWindowHost {
  public:
    // Reported as the room's mike count: 3 selects the "Up to 3" talkers entry, and 9 lies outside
    // the list.
    int32_t mikes = 2;
    // Reported as the user's own type. With 1000 the recording reminder survives closing; with the
    // default 0 a click on it is dropped.
    int32_t userType = 0;
    // Returned by Confirm, so a test can decline a question.
    bool answer = true;
    // Each count the window sent; empty means no SetNumberOfMikes call was made.
    std::vector<int32_t> mikesSent;
    std::vector<QString> questions;
    int reconnects = 0;
    int cameraStops = 0;
    int penRefreshes = 0;
    // A copy of each settings value given to ApplyVoiceSettings.
    std::vector<SessionSettings> voiceUpdates;

    int32_t MikesCount() const override { return mikes; }
    int32_t OwnUserTypeID() const override { return userType; }
    void SetNumberOfMikes(int32_t count) override { mikesSent.push_back(count); }
    void StopOwnCamera() override { ++cameraStops; }
    void RefreshPenWidth() override { ++penRefreshes; }
    void ApplyVoiceSettings(const SessionSettings& settings) override { voiceUpdates.push_back(settings); }
    void ReconnectAudio() override { ++reconnects; }
    // Each question is recorded so tests can check its wording and how often it was asked.
    bool Confirm(const QString& question) override {
        questions.push_back(question);
        return answer;
    }
};

// Member order matters. dir_ comes before store_, so the directory exists when store_ is built on
// a path inside it. window_ is declared last and so is destroyed first, before the host, store and
// password store it holds references to.
class SettingsWindow : public ::testing::Test {
  protected:
    SettingsWindow() : store_(dir_.filePath("settings.conf"), QSettings::IniFormat) {
        devices_.outputs = {"Speakers", "Headphones"};
        devices_.inputs = {"Built-in Mic", "USB Mic", "Line In"};
        devices_.cameras = {"Front Camera", "USB <b>Cam</b>"};
    }

    // sync writes the value to the file at once, before any window reads the store.
    void Store(const char* name, const QVariant& value) {
        store_.setValue(name, value);
        store_.sync();
    }

    // The new window is built before the unique_ptr drops the previous one. passwords_ stays null
    // unless a test creates it, so most windows get no password store.
    TfrmSettings& Open(const SessionSettings& settings = {}) {
        window_ = std::make_unique<TfrmSettings>(settings, store_, devices_, host_, passwords_.get());
        return *window_;
    }

    // EXPECT reports the missing name but still returns the pointer as found.
    template <typename Widget> Widget* Find(const char* name) {
        auto* widget = window_->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Reads the raw file after a sync, so tests can look for keys or prove a password never
    // reached the disk; an unreadable file yields an empty string.
    std::string FileText() {
        store_.sync();
        QFile file(store_.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir dir_;
    QSettings store_;
    FixedDeviceList devices_;
    RecordingHost host_;
    std::unique_ptr<ProxyPasswordStore> passwords_;
    std::unique_ptr<TfrmSettings> window_;
};

TEST_F(SettingsWindow, EachButtonBringsItsPageWithItsHeading) {
    TfrmSettings& window = Open();
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.CurrentTab(), TfrmSettings::ConnectionTab);
    // The array index is the tab tag compared with CurrentTab().
    const std::pair<const char*, const char*> tabs[] = {
        {"btnSettings_Connection", "Internet Connection Settings"},
        {"btnSettings_Audio", "Audio and Sound Settings"},
        {"btnSettings_Video", "Web Camera"},
        {"btnSettings_Notification", "Other Settings"},
        {"btnSettings_Recording", "Session Recording"},
    };
    window.show();
    // Going from 4 down to 0 makes the first click leave the initial Connection tab, so each click
    // really changes the page.
    for (int tag = 4; tag >= 0; --tag) {
        EXPECT_FALSE(Find<QToolButton>(tabs[tag].first)->icon().isNull()) << tabs[tag].first;
        Find<QToolButton>(tabs[tag].first)->click();
        EXPECT_EQ(window.CurrentTab(), tag);
        auto* pages = Find<QStackedWidget>("pages");
        EXPECT_EQ(pages->currentWidget()->findChild<QLabel*>("heading")->text(), tabs[tag].second);
        // After each click exactly one tab button is checked: the clicked one.
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(Find<QToolButton>(tabs[other].first)->isChecked(), other == tag) << tabs[other].first;
    }
}

TEST_F(SettingsWindow, ControlsCarryTheirTexts) {
    Open();
    const std::pair<const char*, const char*> checkBoxes[] = {
        {"proxyAuthentication", "Does your Proxy Server require extra authentication?"},
        {"slowConnection", "My Internet Connection is Slow"},
        {"audioCatchup", "Speed up my audio to catch up when my connection is slow"},
        {"automaticMicVolume", "I am away from my microphone (Automatic Mic Volume)"},
        {"beepOnEnter", "Beep when a user enters the session"},
        {"beepOnLeave", "Beep when a user leaves the session"},
        {"hideEnterExitNotices", "Hide enter/exit notifications from chat"},
        {"beepOnMessage", "Beep on new text chat messages"},
        {"beepOnMotions", "Beep on users' motions and activities"},
        {"disableTouch", "Disable finger touch input when using stylus"},
        {"showTips", "Show tips on startup"},
        {"recordingReminder", "Show a reminder to start a recording each time I enter the session."},
    };
    for (const auto& [name, text] : checkBoxes)
        EXPECT_EQ(Find<QCheckBox>(name)->text(), text);
    EXPECT_EQ(Find<QCheckBox>("disableTouch")->toolTip(),
              "For touch screen displays disables touch actions for drawing and only allows pen inpit.");
    EXPECT_EQ(Find<QPushButton>("restartAudio")->text(), "Restart Audio");

    // Collects a combo box's item texts in order for comparison with the expected list.
    const auto items = [&](const char* name) {
        QStringList list;
        auto* box = Find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    EXPECT_EQ(items("proxyKind"),
              QStringList({"Direct connection (No Proxy Server)", "Through SOCKS4 Proxy",
                           "Through SOCKS4A Proxy", "Through SOCKS5 Proxy", "Through HTTPS Proxy"}));
    EXPECT_EQ(items("talkers"), QStringList({"1 Talker - Class Mode", "Up to 2 - Conversation Mode",
                                             "Up to 3", "Up to 4", "Up to 5"}));
    EXPECT_EQ(items("videoSize"), QStringList({"Small", "Medium", "Large"}));
    EXPECT_EQ(Find<QLineEdit>("proxyPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QLabel>("recordingNote")->text().contains("named \"Session Recorder\" but you can"));
    EXPECT_TRUE(Find<QLabel>("proxyNote")->text().startsWith("A Proxy server allows networks"));
}

TEST_F(SettingsWindow, ProxyFieldsFollowTheKindAndTheAuthenticationBox) {
    Open();
    auto* kind = Find<QComboBox>("proxyKind");
    auto* authentication = Find<QCheckBox>("proxyAuthentication");
    window_->show();
    // Builds one character per control, '1' when enabled. For example "11001" means host and port
    // are on, user and password are off, and the authentication box is on.
    const auto enabled = [&] {
        std::string state;
        for (const char* name : {"proxyHost", "proxyPort", "proxyUserName", "proxyPassword"})
            state += Find<QLineEdit>(name)->isEnabled() ? '1' : '0';
        return state + (authentication->isEnabled() ? '1' : '0');
    };
    EXPECT_EQ(enabled(), "00000"); // host, port, user, password, authentication box
    // Index 3 is a SOCKS5 entry: host, port and the authentication box turn on, while the user and
    // password fields wait for the box.
    kind->setCurrentIndex(3);
    EXPECT_EQ(enabled(), "11001");
    authentication->click();
    EXPECT_EQ(enabled(), "11111");
    // Changing to HTTPS (index 4) keeps everything on because the box is still checked.
    kind->setCurrentIndex(4);
    EXPECT_EQ(enabled(), "11111");
    authentication->click();
    EXPECT_EQ(enabled(), "11001");
    // The box is checked again before choosing Direct, to show that Direct disables every field
    // even with authentication checked.
    authentication->click();
    kind->setCurrentIndex(0);
    EXPECT_EQ(enabled(), "00000");
}

TEST_F(SettingsWindow, OpeningShowsWhatTheFileHolds) {
    // SocksVersion 2 together with UseProxy 1 shows as proxyKind index 2, the SOCKS4A entry.
    Store("SocksVersion", 2);
    Store("UseProxy", 1);
    Store("ProxyHost", "proxy.corp");
    Store("ProxyPort", 3128);
    Store("ProxyAuthentication", 1);
    Store("ProxyUserName", "alice");
    // This stored speed shows as slowConnection checked.
    Store("ConnectionSpeedBytesPerSec", 1000000);
    Store("AGC", 1);
    Store("AudioOutDeviceID", 1);
    Store("AudioInDeviceID", 7); // no such device: the first is taken
    Store("DefaultVideoCamera", "USB <b>Cam</b>");
    // A width of 640 shows as "Large"; the later tests store 640 for index 2 and 160 for index 0.
    Store("VideoFrame_Width", 640);
    Store("DisableTouchInput", 0);
    Store("RecorderUserName", "Robbie");
    // The password is not read from the file; it comes from the settings passed to the window.
    SessionSettings held;
    held.Proxy.password = "from the keyring";
    host_.mikes = 3;
    TfrmSettings& window = Open(held);

    EXPECT_EQ(Find<QComboBox>("proxyKind")->currentIndex(), 2);
    EXPECT_EQ(Find<QLineEdit>("proxyHost")->text(), "proxy.corp");
    EXPECT_EQ(Find<QLineEdit>("proxyPort")->text(), "3128");
    EXPECT_TRUE(Find<QCheckBox>("proxyAuthentication")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("proxyUserName")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("proxyPassword")->text(), "from the keyring");
    EXPECT_TRUE(Find<QCheckBox>("slowConnection")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("automaticMicVolume")->isChecked());
    EXPECT_EQ(Find<QComboBox>("talkers")->currentIndex(), 2);
    EXPECT_EQ(Find<QComboBox>("playbackDevice")->currentIndex(), 1);
    // A stored input ID of 7 with only three inputs falls back to index 0, and
    // pblCurrentAudioInDevID follows it.
    EXPECT_EQ(Find<QComboBox>("inputDevice")->currentIndex(), 0);
    EXPECT_EQ(window.pblCurrentAudioOutDevID, 1);
    EXPECT_EQ(window.pblCurrentAudioInDevID, 0);
    EXPECT_EQ(Find<QComboBox>("camera")->currentText(), "USB <b>Cam</b>");
    EXPECT_EQ(Find<QComboBox>("videoSize")->currentText(), "Large");
    EXPECT_FALSE(Find<QCheckBox>("disableTouch")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("showTips")->isChecked()); // missing means on
    EXPECT_EQ(Find<QLineEdit>("recorderName")->text(), "Robbie");
    // Opening the window stops the user's own camera exactly once.
    EXPECT_EQ(host_.cameraStops, 1);
}

TEST_F(SettingsWindow, AStoredDeviceNameWinsOverItsOldPosition) {
    // The microphone was third when it was chosen; a device has gone since.
    Store("AudioInDeviceID", 2);
    // The name match wins: "USB Mic" is at index 1 although ID 2 was stored.
    Store("AudioInDeviceName", "USB Mic");
    Store("AudioOutDeviceID", 1);
    Store("AudioOutDeviceName", "Unplugged Headset"); // gone: the stored position holds
    Open();
    EXPECT_EQ(Find<QComboBox>("inputDevice")->currentText(), "USB Mic");
    EXPECT_EQ(Find<QComboBox>("playbackDevice")->currentIndex(), 1);

    // Closing rewrites both inputs from the visible choices: input ID 1 with its name, and the
    // output name taken from position 1.
    window_->accept();
    SessionSettings read;
    GetRegistrySettings(store_, read);
    EXPECT_EQ(read.glb_AudioInDeviceID, 1);
    EXPECT_EQ(read.glb_AudioInDeviceName, "USB Mic");
    EXPECT_EQ(read.glb_AudioOutDeviceName, "Headphones");
    EXPECT_EQ(host_.reconnects, 0); // the same devices as before
}

TEST_F(SettingsWindow, AnEmptyDeviceListTurnsLightRed) {
    devices_.outputs.clear();
    devices_.cameras.clear();
    Open();
    // This colour is the same value as QColor(255, 128, 128).
    const QColor lightRed(0xFF, 0x80, 0x80);
    EXPECT_EQ(Find<QComboBox>("playbackDevice")->palette().color(QPalette::Button), lightRed);
    // Inputs are still listed, so that box keeps its normal colour.
    EXPECT_NE(Find<QComboBox>("inputDevice")->palette().color(QPalette::Button), lightRed);
    // -1 marks that no output device is selected.
    EXPECT_EQ(window_->pblCurrentAudioOutDevID, -1);

    // Closing with no devices stores no device; the next reading takes the first.
    window_->accept();
    SessionSettings read;
    GetRegistrySettings(store_, read);
    // With no device stored, reading gives output 0 and the camera name "Default".
    EXPECT_EQ(read.glb_AudioOutDeviceID, 0);
    EXPECT_EQ(read.glb_CameraName, "Default");
    EXPECT_EQ(host_.reconnects, 0);
}

TEST_F(SettingsWindow, ClosingStoresTheControlsAndWritesTheFile) {
    // A user type of 1000 keeps the recording reminder when the window closes.
    host_.userType = 1000;
    Open();
    Find<QComboBox>("proxyKind")->setCurrentIndex(4);
    // A comma and a space in the host test that the value survives the INI round trip unchanged.
    Find<QLineEdit>("proxyHost")->setText("gate, way");
    Find<QLineEdit>("proxyPort")->setText("8080");
    Find<QCheckBox>("proxyAuthentication")->click();
    Find<QLineEdit>("proxyUserName")->setText("bob");
    Find<QLineEdit>("proxyPassword")->setText("hunter2");
    Find<QCheckBox>("slowConnection")->click();
    Find<QComboBox>("talkers")->setCurrentIndex(4);
    Find<QComboBox>("inputDevice")->setCurrentIndex(2);
    Find<QCheckBox>("automaticMicVolume")->click();
    Find<QCheckBox>("audioCatchup")->click();
    Find<QComboBox>("camera")->setCurrentIndex(1);
    Find<QComboBox>("videoSize")->setCurrentIndex(0);
    Find<QCheckBox>("beepOnMotions")->click();
    Find<QCheckBox>("showTips")->click();
    Find<QCheckBox>("disableTouch")->click();
    Find<QCheckBox>("recordingReminder")->click();
    // A blank robot name is written as given but reads back as the default (see expected below).
    Find<QLineEdit>("recorderName")->setText("  ");
    Find<QPushButton>("btnClose")->click();

    EXPECT_FALSE(window_->isVisible());
    const SessionSettings& s = window_->Settings();
    // proxyKind index 4 becomes pkHttpConnect with the typed host, port, user and password.
    EXPECT_EQ(s.Proxy, (ProxySettings{true, pkHttpConnect, "gate, way", 8080, true, "bob", "hunter2"}));
    EXPECT_EQ(s.glb_ConnectionSpeedBytePerSec, SlowConnectionSpeed);
    EXPECT_EQ(s.glb_AudioInDeviceID, 2);
    EXPECT_TRUE(s.glb_AGC);
    EXPECT_TRUE(s.glb_UseAudioCatchup);
    EXPECT_EQ(s.glb_CameraName, "USB <b>Cam</b>");
    EXPECT_EQ(s.glb_VideoFrame_Width, 160);
    EXPECT_TRUE(s.glb_BeepOnMotions);
    EXPECT_FALSE(s.glb_ShowModeratorTips);
    // A single click leaves this false, so the box opened checked.
    EXPECT_FALSE(s.DisableTouchInput);
    EXPECT_TRUE(s.glb_ShowRecordingReminder);
    // Talkers index 4 sends 5, and only once.
    EXPECT_EQ(host_.mikesSent, std::vector<int32_t>{5});
    EXPECT_EQ(host_.reconnects, 1); // the microphone changed
    EXPECT_EQ(host_.penRefreshes, 1);
    // Voice settings are applied once and carry the new AGC value.
    ASSERT_EQ(host_.voiceUpdates.size(), 1u);
    EXPECT_TRUE(host_.voiceUpdates[0].glb_AGC);

    // What was written reads back as what the window returned, but for the
    // blank robot name, which takes the default on reading.
    SessionSettings read;
    // The password is preset before reading because the file does not hold it, as the last check
    // confirms.
    read.Proxy.password = "hunter2";
    GetRegistrySettings(store_, read);
    SessionSettings expected = s;
    expected.glb_RecordingUserName = "Session Recorder (Robot)";
    EXPECT_EQ(read, expected);
    EXPECT_EQ(FileText().find("hunter2"), std::string::npos);
}

TEST_F(SettingsWindow, UnchangedChoicesAskNothingOfTheSession) {
    Open();
    // Rejecting still writes the file; the speed key holds the value for a connection that is not
    // slow.
    window_->reject(); // closing the frame stores too
    EXPECT_TRUE(host_.mikesSent.empty());
    EXPECT_EQ(host_.reconnects, 0);
    EXPECT_NE(FileText().find("ConnectionSpeedBytesPerSec=5242880"), std::string::npos);
}

TEST_F(SettingsWindow, AParticipantGetsNoRecordingReminderAndARoomOutsideTheListKeepsItsCount) {
    // Nine is outside the talkers range of 1 to 5, so closing sends no count.
    host_.mikes = 9;
    Open();
    Find<QCheckBox>("recordingReminder")->click();
    window_->accept();
    // With user type 0 the reminder stays off even after the click.
    EXPECT_FALSE(window_->Settings().glb_ShowRecordingReminder);
    EXPECT_TRUE(host_.mikesSent.empty());
}

TEST_F(SettingsWindow, APortThatIsNoNumberKeepsTheOldPortAndTheRestIsStored) {
    Store("ProxyPort", 3128);
    Open();
    // An unparsable port keeps 3128, while the other edits are still stored.
    Find<QLineEdit>("proxyPort")->setText("31x8");
    Find<QLineEdit>("proxyHost")->setText("other.host");
    Find<QCheckBox>("beepOnEnter")->click();
    Find<QComboBox>("videoSize")->setCurrentIndex(2);
    window_->accept();
    const SessionSettings& s = window_->Settings();
    EXPECT_EQ(s.Proxy.port, 3128);
    EXPECT_EQ(s.Proxy.host, "other.host");
    EXPECT_TRUE(s.glb_BeepOnUserConnect);
    EXPECT_EQ(s.glb_VideoFrame_Width, 640);

    // The second window reads back the 3128 kept by the first accept; 65536 is above the 16-bit
    // port range and is refused the same way.
    Open();
    Find<QLineEdit>("proxyPort")->setText("65536");
    window_->accept();
    EXPECT_EQ(window_->Settings().Proxy.port, 3128);
}

TEST_F(SettingsWindow, RestartAudioAsksFirst) {
    Open();
    // Declining the question must leave audio alone; only the second, accepted click reconnects.
    host_.answer = false;
    Find<QPushButton>("restartAudio")->click();
    EXPECT_EQ(host_.reconnects, 0);
    host_.answer = true;
    Find<QPushButton>("restartAudio")->click();
    EXPECT_EQ(host_.reconnects, 1);
    ASSERT_EQ(host_.questions.size(), 2u);
    EXPECT_EQ(host_.questions[0], "Audio will be reset and reconnecred.");
}

TEST_F(SettingsWindow, WithoutAKeyringTheWindowSaysThePasswordIsNotKept) {
    // A bus address nobody listens on: no keyring answers, and none is touched.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_.filePath("no-bus")).toUtf8().constData(), 1);
    passwords_ = std::make_unique<ProxyPasswordStore>(QStringLiteral("Kovira Live 8.2 ui test"));
    Open();
    window_->show();
    auto* note = Find<QLabel>("keyringMissing");
    // The note stays hidden until the store has learned the keyring state.
    EXPECT_FALSE(note->isVisible());

    // Load runs as a job; WaitForJobs waits at most 10 seconds for it to finish.
    passwords_->Load();
    EXPECT_TRUE(passwords_->WaitForJobs(std::chrono::seconds(10)));
    EXPECT_EQ(passwords_->State(), ProxyPasswordStore::Keyring::Missing);
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->text().isEmpty());

    Find<QLineEdit>("proxyPassword")->setText("not-in-any-file");
    window_->accept();
    // Accepting either starts a save job or finds the keyring already known to be missing.
    EXPECT_TRUE(passwords_->Busy() || passwords_->State() == ProxyPasswordStore::Keyring::Missing);
    EXPECT_TRUE(passwords_->WaitForJobs(std::chrono::seconds(10)));
    EXPECT_EQ(window_->Settings().Proxy.password, "not-in-any-file"); // kept while the program runs
    EXPECT_EQ(FileText().find("not-in-any-file"), std::string::npos);
}

TEST_F(SettingsWindow, RunSettingsWindowOpensOnTheAskedPageAndReturnsTheStoredSettings) {
    int shownTab = -1;
    // RunSettingsWindow runs a modal loop, so the timer fires inside it on the open window.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shownTab = window->CurrentTab();
        window->findChild<QCheckBox*>("slowConnection")->click();
        window->findChild<QPushButton*>("btnClose")->click();
    });
    const SessionSettings result =
        RunSettingsWindow(TfrmSettings::ConnectionTab, SessionSettings{}, store_, devices_, host_, nullptr);
    EXPECT_EQ(shownTab, TfrmSettings::ConnectionTab);
    EXPECT_EQ(result.glb_ConnectionSpeedBytePerSec, SlowConnectionSpeed);
    // The slow choice is written to the file as 656000, matching SlowConnectionSpeed in the
    // result.
    EXPECT_NE(FileText().find("ConnectionSpeedBytesPerSec=656000"), std::string::npos);
}

} // namespace
} // namespace kovira
