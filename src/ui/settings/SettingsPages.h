#pragma once

// The five pages of the settings window and the controls on them.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kovira {

struct SettingsControls {
    // Internet connection
    QComboBox* proxyKind = nullptr;
    QLineEdit* proxyHost = nullptr;
    QLineEdit* proxyPort = nullptr;
    QCheckBox* proxyAuthentication = nullptr;
    QLineEdit* proxyUserName = nullptr;
    QLineEdit* proxyPassword = nullptr;
    QLabel* keyringMissing = nullptr;
    QCheckBox* slowConnection = nullptr;
    // Audio and sound
    QComboBox* playbackDevice = nullptr;
    QCheckBox* audioCatchup = nullptr;
    QComboBox* inputDevice = nullptr;
    QCheckBox* automaticMicVolume = nullptr;
    QComboBox* talkers = nullptr;
    QPushButton* restartAudio = nullptr;
    // Web camera
    QComboBox* camera = nullptr;
    QComboBox* videoSize = nullptr;
    // Other settings
    QCheckBox* beepOnEnter = nullptr;
    QCheckBox* beepOnLeave = nullptr;
    QCheckBox* hideEnterExitNotices = nullptr;
    QCheckBox* beepOnMessage = nullptr;
    QCheckBox* beepOnMotions = nullptr;
    QCheckBox* disableTouch = nullptr;
    QCheckBox* showTips = nullptr;
    // Session recording
    QCheckBox* recordingReminder = nullptr;
    QLineEdit* recorderName = nullptr;
};

// Adds the pages in their tag order (0 connection … 4 recording).
void BuildSettingsPages(QStackedWidget& pages, SettingsControls& controls);

} // namespace kovira
