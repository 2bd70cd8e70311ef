/*
 * Builds and runs the settings dialog. BuildFrame lays out a column of checkable page buttons
 * beside a stacked set of pages. FormShow then loads the stored settings into the window's own
 * copy and fills the controls from it. While the window is open, the proxy and keyring signals
 * keep the proxy fields' enabled state and the keyring note up to date. Every way of closing goes
 * through done, which runs StoreSettings once: it copies the controls into the settings, passes
 * speaker-count, voice and device changes to the host, writes the settings file and saves a
 * changed proxy password. RunSettingsWindow wraps this whole round trip and returns the resulting
 * settings.
 */
#include "SettingsWindow.h"
#include "SettingsTabPictures.h"

#include "session/ProxyPasswordStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>

namespace kovira {
namespace {

// StoreChoices compares the host's own user type ID with this value: only at or above it can the
// recording reminder stay on.
constexpr int32_t ModeratorUserType = 1000;

// 0x8080FF in the blue-green-red order of colour values.
const QColor EmptyListColor(0xFF, 0x80, 0x80);

// Shows the wait cursor for as long as an instance lives. The destructor restores it even when the
// scope is left by an exception, and copying is deleted so each override is pushed and popped
// once.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Paints an empty device list in EmptyListColor; a list with any entry is left untouched. It is
// called after the items are added, so it sees the final count.
void MarkEmpty(QComboBox* list) {
    if (list->count() > 0) return;
    QPalette palette = list->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, EmptyListColor);
    list->setPalette(palette);
    list->setAutoFillBackground(true);
}

// The device of the stored name wherever it is listed now; else the stored
// index, or the first device when that names none.
int SelectDevice(QComboBox* list, int32_t index, const std::string& name) {
    // An empty stored name is never looked up, so only a non-empty name that is listed can replace
    // the stored index.
    const int named = name.empty() ? -1 : list->findText(QString::fromStdString(name), Qt::MatchExactly);
    if (named >= 0) index = named;
    // Example: stored index 2 with the name found at row 0 selects row 0; name absent and index 5
    // in a three-row list selects row 0.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
    // Returns the row actually chosen, which is -1 on an empty list. FillDeviceLists records it so
    // StoreSettings can tell whether the user changed devices.
    return list->currentIndex();
}

// Width 320 maps to row 1 and 640 to row 2; any other width maps to row 0. StoreSettings maps rows
// back through {160, 320, 640}, so an unknown stored width is saved as 160 on close.
int VideoSizeIndex(int32_t width) {
    if (width == 320) return 1;
    if (width == 640) return 2;
    return 0;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TfrmSettings::TfrmSettings(const SessionSettings& settings, QSettings& store, DeviceListProvider& devices,
                           SettingsWindowHost& host, ProxyPasswordStore* passwords, QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), devices_(devices), host_(host),
      passwords_(passwords) {
    BuildFrame();
    // FormShow fills the controls that BuildFrame created, so it must run after it.
    FormShow();
    if (passwords_)
        connect(passwords_, &ProxyPasswordStore::StateChanged, this, [this] { UpdateKeyringNote(); });
    UpdateKeyringNote();
    ShowSettingsTab(ConnectionTab);
}

void TfrmSettings::BuildFrame() {
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* buttons = new QVBoxLayout;
    tabButtons_ = new QButtonGroup(this);
    const std::pair<const char*, const char*> tabs[] = {
        {"btnSettings_Connection", "Connection"}, {"btnSettings_Audio", "Audio"},
        {"btnSettings_Video", "Video"},           {"btnSettings_Notification", "Other"},
        {"btnSettings_Recording", "Recording"},
    };
    // The bound matches the five entries of tabs. Each button's id in the group is its page index,
    // which ShowSettingsTab relies on.
    for (int tag = 0; tag < 5; ++tag) {
        auto* button = new QToolButton(this);
        button->setObjectName(tabs[tag].first);
        button->setText(tabs[tag].second);
        button->setIcon(SettingsTabPicture(tag));
        button->setIconSize(QSize(32, 32));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(96, 64);
        tabButtons_->addButton(button, tag);
        buttons->addWidget(button);
    }
    // A clicked button passes its id straight to ShowSettingsTab, which shows the page with that
    // index.
    connect(tabButtons_, &QButtonGroup::idClicked, this, &TfrmSettings::ShowSettingsTab);
    buttons->addStretch();
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    // Accepting ends in done, so Close also stores the settings.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pages");
    BuildSettingsPages(*pages_, controls_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(pages_, 1);

    // These connections need controls_, which exists only after BuildSettingsPages has filled it.
    connect(controls_.proxyKind, &QComboBox::currentIndexChanged, this, [this] { UpdateProxyControls(); });
    connect(controls_.proxyAuthentication, &QCheckBox::clicked, this, [this] { UpdateProxyControls(); });
    connect(controls_.restartAudio, &QPushButton::clicked, this, &TfrmSettings::RestartAudio);

    adjustSize();
    // The window is fixed at its natural size but never smaller than 640×480. It is then centred
    // on the primary screen when there is one.
    setFixedSize(sizeHint().expandedTo(QSize(640, 480)));
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// An index outside the page stack is ignored. Each button is checked or unchecked explicitly, so
// only the shown page's button stays down. Showing the Connection page also refreshes which proxy
// fields are enabled.
void TfrmSettings::ShowSettingsTab(int ATab) {
    if (ATab < 0 || ATab >= pages_->count()) return;
    pages_->setCurrentIndex(ATab);
    for (QAbstractButton* button : tabButtons_->buttons())
        button->setChecked(tabButtons_->id(button) == ATab);
    if (ATab == ConnectionTab) UpdateProxyControls();
}

int TfrmSettings::CurrentTab() const {
    return pages_->currentIndex();
}

void TfrmSettings::EnumCameras(QStringList& S) const {
    S = devices_.Cameras();
}

// Any failure leaves the controls not yet filled as they are.
void TfrmSettings::FormShow() {
    // The wait cursor stays until the method returns, whether or not filling throws.
    BusyCursor busy;
    GetRegistrySettings(store_, settings_);
    // The password as opened is kept so that StoreSettings writes to the keyring only when the
    // password differs on close.
    openingPassword_ = settings_.Proxy.password;
    try {
        // The talkers list has one row per speaker count starting at one, so count N selects row
        // N-1. The idle host reports 0, which asks for row -1 and leaves no row selected.
        controls_.talkers->setCurrentIndex(host_.MikesCount() - 1);
        FillDeviceLists();
        FillFromSettings();
        FillCameraList();
        controls_.videoSize->setCurrentIndex(VideoSizeIndex(settings_.glb_VideoFrame_Width));
        controls_.disableTouch->setChecked(settings_.DisableTouchInput);
    } catch (const std::exception&) {
    }
}

void TfrmSettings::FillDeviceLists() {
    controls_.playbackDevice->addItems(devices_.AudioOutputDevices());
    controls_.inputDevice->addItems(devices_.AudioInputDevices());
    MarkEmpty(controls_.playbackDevice);
    MarkEmpty(controls_.inputDevice);
    // The selected rows are remembered so that StoreSettings reconnects audio only when either
    // device changed.
    pblCurrentAudioOutDevID =
        SelectDevice(controls_.playbackDevice, settings_.glb_AudioOutDeviceID, settings_.glb_AudioOutDeviceName);
    pblCurrentAudioInDevID =
        SelectDevice(controls_.inputDevice, settings_.glb_AudioInDeviceID, settings_.glb_AudioInDeviceName);
}

void TfrmSettings::FillFromSettings() {
    const SessionSettings& s = settings_;
    SettingsControls& c = controls_;
    c.audioCatchup->setChecked(s.glb_UseAudioCatchup);
    c.beepOnEnter->setChecked(s.glb_BeepOnUserConnect);
    c.beepOnLeave->setChecked(s.glb_BeepOnUserDisconnect);
    c.hideEnterExitNotices->setChecked(s.glb_HideSystemMessagesInChat);
    c.beepOnMessage->setChecked(s.glb_BeepOnNewMessage);
    c.beepOnMotions->setChecked(s.glb_BeepOnMotions);
    c.showTips->setChecked(s.glb_ShowModeratorTips);
    c.recordingReminder->setChecked(s.glb_ShowRecordingReminder);
    c.recorderName->setText(Text(s.glb_RecordingUserName));
    // A kind the list does not have shows as a direct connection.
    c.proxyKind->setCurrentIndex(s.Proxy.kind >= 0 && s.Proxy.kind < c.proxyKind->count() ? s.Proxy.kind : 0);
    c.proxyHost->setText(Text(s.Proxy.host));
    c.proxyPort->setText(QString::number(s.Proxy.port));
    c.proxyAuthentication->setChecked(s.Proxy.authenticate);
    c.proxyUserName->setText(Text(s.Proxy.userName));
    c.proxyPassword->setText(Text(s.Proxy.password));
    // A stored speed below NormalConnectionSpeed shows as slow. StoreSettings writes back only
    // SlowConnectionSpeed or NormalConnectionSpeed, so any other stored value is replaced on
    // close.
    c.slowConnection->setChecked(s.glb_ConnectionSpeedBytePerSec < NormalConnectionSpeed);
    c.automaticMicVolume->setChecked(s.glb_AGC);
    // Runs after the proxy kind and the authentication box are set, so the enabled state matches
    // them.
    UpdateProxyControls();
}

void TfrmSettings::FillCameraList() {
    host_.StopOwnCamera();
    QStringList cameras;
    EnumCameras(cameras);
    controls_.camera->addItems(cameras);
    const int found = cameras.indexOf(Text(settings_.glb_CameraName));
    // A stored camera name that is not listed falls back to row 0; with no cameras the list stays
    // empty.
    controls_.camera->setCurrentIndex(found >= 0 ? found : 0);
}

void TfrmSettings::UpdateProxyControls() {
    // Row 0 of the proxy kind list is the direct connection. Any later row enables host, port and
    // authentication, and the user name and password are enabled only when authentication is also
    // ticked.
    const bool throughProxy = controls_.proxyKind->currentIndex() > 0;
    const bool withAccount = throughProxy && controls_.proxyAuthentication->isChecked();
    controls_.proxyHost->setEnabled(throughProxy);
    controls_.proxyPort->setEnabled(throughProxy);
    controls_.proxyAuthentication->setEnabled(throughProxy);
    controls_.proxyUserName->setEnabled(withAccount);
    controls_.proxyPassword->setEnabled(withAccount);
}

void TfrmSettings::UpdateKeyringNote() {
    // The note shows only when a password store exists and reports its keyring as missing. It is
    // re-evaluated on each StateChanged.
    controls_.keyringMissing->setVisible(passwords_ &&
                                         passwords_->State() == ProxyPasswordStore::Keyring::Missing);
}

void TfrmSettings::RestartAudio() {
    // The user is asked first. The idle host's Confirm returns false, so outside a session nothing
    // is reconnected.
    if (host_.Confirm("Audio will be reset and reconnecred.")) host_.ReconnectAudio();
}

// stored_ makes the settings be stored only once, even if done is reached again. A std::exception
// thrown while storing is swallowed, so the dialog still closes.
void TfrmSettings::done(int result) {
    if (!stored_) {
        stored_ = true;
        try {
            StoreSettings();
        } catch (const std::exception&) {
        }
    }
    QDialog::done(result);
}

void TfrmSettings::StoreSettings() {
    const int talkers = controls_.talkers->currentIndex();
    // A room whose count the list cannot show keeps it.
    if (talkers >= 0 && talkers + 1 != host_.MikesCount()) host_.SetNumberOfMikes(talkers + 1);
    // Both the index and the name are stored, so SelectDevice can find the device by name next
    // time even if its position has moved.
    settings_.glb_AudioOutDeviceID = controls_.playbackDevice->currentIndex();
    settings_.glb_AudioInDeviceID = controls_.inputDevice->currentIndex();
    settings_.glb_AudioOutDeviceName = controls_.playbackDevice->currentText().toStdString();
    settings_.glb_AudioInDeviceName = controls_.inputDevice->currentText().toStdString();
    StoreProxy();
    StoreChoices();
    // This runs after StoreChoices, so the host receives the gain-control, catch-up and denoise
    // values just copied into settings_.
    host_.ApplyVoiceSettings(settings_);
    // The rows are compared with those chosen at opening, so reselecting the original devices
    // causes no reconnect.
    if (settings_.glb_AudioOutDeviceID != pblCurrentAudioOutDevID ||
        settings_.glb_AudioInDeviceID != pblCurrentAudioInDevID)
        host_.ReconnectAudio();
    settings_.glb_CameraName = controls_.camera->currentText().toStdString();
    settings_.glb_VideoFrame_Width =
        std::array{160, 320, 640}[std::max(controls_.videoSize->currentIndex(), 0)];
    settings_.glb_ConnectionSpeedBytePerSec =
        controls_.slowConnection->isChecked() ? SlowConnectionSpeed : NormalConnectionSpeed;
    settings_.DisableTouchInput = controls_.disableTouch->isChecked();
    SetRegistrySettings(store_, settings_);
    // The file is written before the keyring. The opening password is then updated, so a second
    // StoreSettings call does not save the same password again.
    if (passwords_ && settings_.Proxy.password != openingPassword_) {
        passwords_->Save(Text(settings_.Proxy.password));
        openingPassword_ = settings_.Proxy.password;
    }
}

// A port text that is not a port number keeps the port as it was; the rest
// is stored all the same.
void TfrmSettings::StoreProxy() {
    ProxySettings& proxy = settings_.Proxy;
    // No selection (-1) stores kind 0, a direct connection; useProxy follows from the kind.
    proxy.kind = std::max(controls_.proxyKind->currentIndex(), 0);
    proxy.useProxy = proxy.kind > 0;
    proxy.host = controls_.proxyHost->text().toStdString();
    bool isNumber = false;
    // Surrounding spaces are ignored: " 8080 " stores 8080, while "80a" or "70000" leaves the old
    // port.
    const int port = controls_.proxyPort->text().trimmed().toInt(&isNumber);
    if (isNumber && port >= 0 && port <= 65535) proxy.port = static_cast<uint16_t>(port);
    proxy.authenticate = controls_.proxyAuthentication->isChecked();
    proxy.userName = controls_.proxyUserName->text().toStdString();
    proxy.password = controls_.proxyPassword->text().toStdString();
}

void TfrmSettings::StoreChoices() {
    SessionSettings& s = settings_;
    const SettingsControls& c = controls_;
    s.glb_RecordingUserName = c.recorderName->text().toStdString();
    // With the idle host's user type of 0, the reminder is always stored off.
    s.glb_ShowRecordingReminder =
        c.recordingReminder->isChecked() && host_.OwnUserTypeID() >= ModeratorUserType;
    host_.RefreshPenWidth();
    s.glb_BeepOnUserConnect = c.beepOnEnter->isChecked();
    s.glb_BeepOnUserDisconnect = c.beepOnLeave->isChecked();
    s.glb_HideSystemMessagesInChat = c.hideEnterExitNotices->isChecked();
    s.glb_BeepOnNewMessage = c.beepOnMessage->isChecked();
    s.glb_BeepOnMotions = c.beepOnMotions->isChecked();
    s.glb_ShowModeratorTips = c.showTips->isChecked();
    s.glb_AGC = c.automaticMicVolume->isChecked();
    // Noise suppression is always stored on; no control changes it.
    s.glb_Denoise = true;
    s.glb_UseAudioCatchup = c.audioCatchup->isChecked();
}

// The constructor opens the window on the Connection page; an invalid tab here keeps that page.
// The window runs modally, and the settings returned are those stored in done.
SessionSettings RunSettingsWindow(int tab, const SessionSettings& current, QSettings& store,
                                  DeviceListProvider& devices, SettingsWindowHost& host,
                                  ProxyPasswordStore* passwords, QWidget* parent) {
    TfrmSettings window(current, store, devices, host, passwords, parent);
    window.ShowSettingsTab(tab);
    window.exec();
    return window.Settings();
}

} // namespace kovira
