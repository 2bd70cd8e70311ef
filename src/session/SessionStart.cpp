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

void TDM::ProgramEnd() {
    SaveSettings();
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
