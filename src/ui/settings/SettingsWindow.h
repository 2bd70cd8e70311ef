#pragma once

// The settings window: five pages chosen by a column of buttons. It reads
// the settings file when it opens, edits a copy of the session's settings,
// and writes the file (and a changed proxy password to the keyring) when it
// closes, however it is closed.

#include "DeviceListProvider.h"
#include "SettingsPages.h"
#include "SettingsWindowHost.h"
#include "session/Settings.h"

#include <QDialog>

class QButtonGroup;
class QSettings;
class QStackedWidget;

namespace kovira {

class ProxyPasswordStore;

class TfrmSettings : public QDialog {
    Q_OBJECT

  public:
    // The tags of the page buttons.
    enum Tab { ConnectionTab = 0, AudioTab = 1, VideoTab = 2, OtherTab = 3, RecordingTab = 4 };

    // `passwords` may be null: the password is then kept in the settings only.
    TfrmSettings(const SessionSettings& settings, QSettings& store, DeviceListProvider& devices,
                 SettingsWindowHost& host, ProxyPasswordStore* passwords = nullptr,
                 QWidget* parent = nullptr);

    void ShowSettingsTab(int ATab);
    int CurrentTab() const;
    // The controls into the settings, then the settings into the file.
    void StoreSettings();
    void EnumCameras(QStringList& S) const;

    const SessionSettings& Settings() const { return settings_; }
    const SettingsControls& Controls() const { return controls_; }

    // The device indexes selected when the window opened.
    int pblCurrentAudioOutDevID = -1;
    int pblCurrentAudioInDevID = -1;

  protected:
    void done(int result) override;

  private:
    void BuildFrame();
    void FormShow();
    void FillDeviceLists();
    void FillFromSettings();
    void FillCameraList();
    void UpdateProxyControls();
    void UpdateKeyringNote();
    void RestartAudio();
    void StoreProxy();
    void StoreChoices();

    SessionSettings settings_;
    std::string openingPassword_;
    QSettings& store_;
    DeviceListProvider& devices_;
    SettingsWindowHost& host_;
    ProxyPasswordStore* passwords_;
    QStackedWidget* pages_ = nullptr;
    QButtonGroup* tabButtons_ = nullptr;
    SettingsControls controls_;
    bool stored_ = false;
};

// Opens the window modally on `tab` over `current` and returns the settings
// as the window closed with them (and wrote them).
SessionSettings RunSettingsWindow(int tab, const SessionSettings& current, QSettings& store,
                                  DeviceListProvider& devices, SettingsWindowHost& host,
                                  ProxyPasswordStore* passwords, QWidget* parent = nullptr);

} // namespace kovira
