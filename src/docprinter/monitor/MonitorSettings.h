#pragma once

// The four values the client leaves for the printer before it asks the user
// to print: where pages go, how they are named, and where notices are sent.
// They live in the job user's own settings file, which the client writes with
// QSettings (organisation "KOVIRA DADUREREVOZUZU").

#include <cstdint>
#include <functional>
#include <string>

namespace kovira::docprinter {

inline constexpr char kSettingsOrganization[] = "KOVIRA DADUREREVOZUZU";
inline constexpr char kSettingsApplication[] = "Kovira Live 6 Document Loader";
inline constexpr size_t kMaxSettingText = 500;

struct MonitorSettings {
    std::string exportFolder;
    std::string fileNamePattern;
    std::string host;
    uint32_t port = 0;
};

// "<configHome>/KOVIRA DADUREREVOZUZU/Kovira Live 6 Document Loader.conf"
std::string SettingsFilePath(const std::string& configHome);

// The folder pages go to when the settings name none: "<home>/KoviraTemp/".
std::string DefaultExportFolder(const std::string& home);

using SettingsLogger = std::function<void(const std::string&)>;

// Reads "CurrentExportFolder", "FileNamePattern", "Host" and "Port" in that
// order. The pattern is emptied first; a value that is missing, unreadable or
// refused keeps what `settings` held and is logged. Refused: texts over 500
// bytes or holding a NUL byte, an empty folder, a pattern with "/" or "..",
// a port that is not a number.
void LoadMonitorSettings(const std::string& path, MonitorSettings& settings, const SettingsLogger& log);

} // namespace kovira::docprinter
