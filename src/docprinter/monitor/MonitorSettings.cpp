/*
 * Loads the monitor's four settings from the user's QSettings file into a MonitorSettings and logs
 * each outcome. Text and Number fetch single values from the parsed [General] map. Each logs and
 * returns nothing when its value is absent or refused, and LoadMonitorSettings applies only the
 * values they do return.
 */
#include "docprinter/monitor/MonitorSettings.h"

#include "docprinter/monitor/IniReader.h"

#include <charconv>
#include <map>
#include <optional>

namespace kovira::docprinter {

namespace {

using Values = std::map<std::string, std::string>;

std::optional<std::string> Text(const Values& values, const std::string& name, const SettingsLogger& log) {
    const auto found = values.find(name);
    if (found == values.end()) {
        log(name + " cannot be read: missing");
        return std::nullopt;
    }
    const std::string& text = found->second;
    // A text over kMaxSettingText bytes, or one holding a NUL byte, is refused.
    if (text.size() > kMaxSettingText || text.find('\0') != std::string::npos) {
        log(name + " cannot be read: too long or not plain text");
        return std::nullopt;
    }
    return text;
}

bool IsSafePattern(const std::string& pattern) {
    // Any "..", even inside a name such as "a..b", is refused, as is any '/'.
    return pattern.find('/') == std::string::npos && pattern.find("..") == std::string::npos;
}

std::optional<uint32_t> Number(const Values& values, const SettingsLogger& log) {
    const auto found = values.find("Port");
    uint32_t port = 0;
    if (found != values.end()) {
        const std::string& text = found->second;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        // The whole text must be unsigned decimal digits that fit 32 bits: "631" gives 631, while
        // "", " 631", "+631", "80x" and "-1" are refused.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return port;
    }
    log("Port cannot be read");
    return std::nullopt;
}

} // namespace

std::string SettingsFilePath(const std::string& configHome) {
    return configHome + "/" + kSettingsOrganization + "/" + kSettingsApplication + ".conf";
}

std::string DefaultExportFolder(const std::string& home) { return home + "/KoviraTemp/"; }

void LoadMonitorSettings(const std::string& path, MonitorSettings& settings, const SettingsLogger& log) {
    // Cleared first, so a missing file or a refused pattern leaves the pattern empty, while
    // folder, host and port keep their earlier values.
    settings.fileNamePattern.clear();
    const auto values = ReadIniGeneralSection(path);
    if (!values) {
        log("settings file cannot be read: " + path);
        return;
    }
    if (auto folder = Text(*values, "CurrentExportFolder", log)) {
        // An empty folder keeps the earlier value, which the caller may have set to the default
        // export folder.
        if (folder->empty())
            log("CurrentExportFolder is empty: kept " + settings.exportFolder);
        else
            settings.exportFolder = std::move(*folder);
    }
    if (auto pattern = Text(*values, "FileNamePattern", log)) {
        if (IsSafePattern(*pattern))
            settings.fileNamePattern = std::move(*pattern);
        else
            log("FileNamePattern refused: it must not contain \"/\" or \"..\"");
    }
    // Host is taken as read, an empty one included.
    if (auto host = Text(*values, "Host", log)) settings.host = std::move(*host);
    if (auto port = Number(*values, log)) settings.port = *port;
    // The final values are logged whether each came from the file or was kept.
    log("folder = " + settings.exportFolder);
    log("pattern = " + settings.fileNamePattern);
    log("host = " + settings.host);
    log("port = " + std::to_string(settings.port));
}

} // namespace kovira::docprinter
