/*
 * Helpers used after the version exchange: they turn a version date into sortable digits, check a
 * server's version text, build the download page address and launch the updater from the Launcher
 * folder. The functions share no state. StartUpdater renames the launcher file and starts it under
 * the new name as a detached process.
 */
#include "UpdateCheck.h"

#include "protocol/ResultMessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <cctype>
#include <climits>
#include <regex>

namespace kovira {

std::string VersionDateDigits(const std::string& date) {
    // The fixed length keeps the three substr calls in range: month at 0, day at 4, year at 7.
    if (date.size() != 11) return "00000000";
    static const std::array<const char*, 12> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::string month = date.substr(0, 3);
    for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < months.size(); ++i)
        if (month == months[i]) month = (i < 9 ? "0" : "") + std::to_string(i + 1);
    // For "Mar-01-2014" this gives "2014" + "03" + "01". The separators are never checked.
    return date.substr(7, 4) + month + date.substr(4, 2);
}

bool LooksLikeVersion(const std::string& text) {
    // regex_match needs the whole text to match: one to four groups of one to five digits, so
    // "8.1.2.30.4" and "" both fail.
    static const std::regex version(R"(\d{1,5}(\.\d{1,5}){0,3})");
    return std::regex_match(text, version);
}

std::string DownloadPageAddress(const std::string& version, const std::string& date) {
    QUrl url(QString::fromStdString(std::string(kSupportWebAddress) + "/download"));
    QUrlQuery query;
    query.addQueryItem("topic", "plugindownload");
    query.addQueryItem("v", QString::fromStdString(version));
    query.addQueryItem("vd", QString::fromStdString(date));
    url.setQuery(query);
    // FullyEncoded percent-encodes the values, so a version or date containing spaces or
    // ampersands stays one query item.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

int StartUpdater(const std::string& applicationDir, const std::string& myVersion, const std::string& versionToGet,
                 const std::string& startParameter) {
    const QDir launcher(QString::fromStdString(applicationDir) + "/Launcher");
    const QString original = launcher.filePath("kovira-launcher");
    if (!QFile::exists(original)) return -1;
    const QString running = launcher.filePath("updating-kovira-live");
    // QFile::rename does not overwrite, so a file left by an earlier run is removed first.
    QFile::remove(running);
    // A failed rename leaves the launcher in place and reports the same INT_MAX as a failed start.
    if (!QFile::rename(original, running)) return INT_MAX;

    QProcess updater;
    updater.setProgram(running);
    // The version to fetch comes first, then the running one.
    updater.setArguments({QString::fromStdString(versionToGet), QString::fromStdString(myVersion)});
    updater.setWorkingDirectory(launcher.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KOVIRA_START_PARAMETER", QString::fromStdString(startParameter));
    updater.setProcessEnvironment(environment);
    // startDetached lets the updater outlive this QProcess, which goes out of scope here.
    return updater.startDetached() ? 0 : INT_MAX;
}

} // namespace kovira
