// What the session module prepares when the program starts, and the settings.
#include "TDM.h"

#include "protocol/VersionExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <strings.h>

namespace kovira {

void TDM::DataModuleCreate(const QString& programPath, const std::string& firstParameter) {
    pblCOnnectionStatus = -1;
    Folders = PrepareFolders(programPath);
    ApplicationPath = Folders.ApplicationPath.toStdString();
    ABrowserMode = strcasecmp(firstParameter.c_str(), "PLAY") == 0 ? 1 : 0;
    if (auto store = OpenSettingsFile()) {
        store->setValue("Version", kClientVersion);
        store->setValue("VersionDate", kClientVersionDate);
        store->setValue("InstallPath", programPath);
    }
    LoadSettings();
    RegisterFileTypes(programPath, DataHome());
}

namespace {
// A keyring that answers at all answers within this; one that does not must
// not hold up the start or the end of the program for long.
constexpr std::chrono::milliseconds kKeyringWait{5000};
} // namespace

void TDM::LoadProxyPassword() {
    if (!ProxyPasswords) ProxyPasswords = std::make_unique<ProxyPasswordStore>();
    if (!Settings.Proxy.useProxy || !Settings.Proxy.authenticate) return;
    QObject::connect(ProxyPasswords.get(), &ProxyPasswordStore::Loaded, ProxyPasswords.get(),
                     [this](const QString& password) { Settings.Proxy.password = password.toStdString(); });
    ProxyPasswords->Load();
    ProxyPasswords->WaitForJobs(kKeyringWait);
}

void TDM::ProgramEnd() {
    SaveSettings();
    // A password changed in the settings window is still on its way to the keyring.
    if (ProxyPasswords) ProxyPasswords->WaitForJobs(kKeyringWait);
    if (!Folders.TempPath.isEmpty()) {
        QDir temp(Folders.TempPath);
        for (const QString& name : temp.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QFileInfo entry(temp.filePath(name));
            if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
            else QFile::remove(entry.filePath());
        }
    }
    Shutdown();
}

void TDM::LoadSettings() {
    if (auto store = OpenSettingsFile()) GetRegistrySettings(*store, Settings);
    SetConnectionSpeed(glb_ConnectionSpeedBytePerSec, false);
}

void TDM::SaveSettings() {
    if (auto store = OpenSettingsFile()) SetRegistrySettings(*store, Settings);
}

} // namespace kovira
