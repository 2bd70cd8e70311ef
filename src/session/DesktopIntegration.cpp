/*
 * Makes the program known to a freedesktop desktop and sets up its per-user folders.
 * RegisterFileTypes writes two desktop entries and a MIME description under the given data folder,
 * then hands the desktop's database and default-handler tools to a detached thread. One entry
 * takes recordings and launch files as paths; a hidden one takes the two link schemes as
 * addresses. PrepareFolders derives the program and template folders from the program's path and
 * creates owner-only work folders under the user's data location.
 */
#include "DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

#include <thread>
#include <utility>
#include <vector>

namespace kovira {

namespace {

// These file names are also the handler names passed to xdg-mime, so each must match the entry
// written under that name.
constexpr const char* kFilesEntry = "kovira-live.desktop";
constexpr const char* kLinksEntry = "kovira-live-links.desktop";

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier entry in place; false covers both an open and a commit failure.
bool WriteFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

// Desktop entries quote arguments with double quotes, escaping four
// characters inside; then the value's own escaping doubles backslashes.
QString QuoteExec(const QString& path) {
    // Escaping happens before the doubling, so a backslash in the path ends up as four: a\b
    // becomes a\\b, then a\\\\b, inside double quotes.
    QString quoted;
    for (const QChar c : path) {
        if (c == '\\' || c == '"' || c == '`' || c == '$') quoted += '\\';
        quoted += c;
    }
    quoted.replace("\\", "\\\\");
    return "\"" + quoted + "\"";
}

// The field code follows the quoted program path unquoted, so the desktop substitutes it; hidden
// entries get NoDisplay so they stay out of menus.
QByteArray DesktopEntry(const QString& programPath, const QString& name, const QString& mimeTypes,
                        const QString& fieldCode, bool hidden) {
    QString entry = "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Name=" + name + "\n"
                    "Comment=Kovira Live Virtual Classroom\n"
                    "Exec=" + QuoteExec(programPath) + " " + fieldCode + "\n"
                    "Icon=kovira-live\n"
                    "Terminal=false\n"
                    "Categories=Education;\n"
                    "MimeType=" + mimeTypes + "\n";
    if (hidden) entry += "NoDisplay=true\n";
    return entry.toUtf8();
}

const char* const kMimeXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-kovira-8-session">
    <comment>Kovira Live 8 Recorded Session</comment>
    <glob pattern="*.kv8"/>
  </mime-type>
  <mime-type type="application/x-kovira-8-live">
    <comment>Kovira Live 8 Session Launch File</comment>
    <glob pattern="*.kovira8"/>
  </mime-type>
</mime-info>
)";

// The desktop's tools run one after another (two of them edit the same
// file) on a thread of their own, so the program never waits for them.
// The environment is taken now, as the caller has it.
void RunInBackground(std::vector<std::pair<QString, QStringList>> commands) {
    std::thread([commands = std::move(commands), environment = QProcessEnvironment::systemEnvironment()] {
        // A tool that is not on PATH is skipped without stopping the rest; each one gets at most
        // ten seconds before the next starts.
        for (const auto& [program, arguments] : commands)
            if (!QStandardPaths::findExecutable(program).isEmpty()) {
                QProcess process;
                process.setProcessEnvironment(environment);
                process.start(program, arguments);
                process.waitForFinished(10000);
            }
    }).detach();
}

} // namespace

QString DataHome() {
    // A set but empty variable counts the same as an unset one.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    return configured.isEmpty() ? QDir::homePath() + "/.local/share" : configured;
}

ProgramFolders PrepareFolders(const QString& programPath) {
    ProgramFolders folders;
    // absolutePath is the folder holding the program, so /opt/kv/kovira gives /opt/kv/.
    folders.ApplicationPath = QFileInfo(programPath).absolutePath() + "/";
    folders.WbTemplatesPath = folders.ApplicationPath + "WbTemplates/";
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Documents is used only when no generic data location is known.
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString own = base + "/KOVIRA DADUREREVOZUZU/Kovira Live 8.2/";
    // When this folder cannot be created, the temporary and image paths stay empty in the result.
    if (!QDir().mkpath(own)) return folders;
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Failures to create or restrict these two subfolders are ignored; their paths are set
    // regardless.
    for (auto [field, name] : {std::pair{&folders.TempPath, "KoviraTemp/"}, std::pair{&folders.RealImagesPath, "UserImages/"}}) {
        *field = own + name;
        QDir().mkpath(*field);
        QFile::setPermissions(*field, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folders;
}

bool RegisterFileTypes(const QString& programPath, const QString& dataHome) {
    const QString applications = dataHome + "/applications";
    const QString mimePackages = dataHome + "/mime/packages";
    QDir().mkpath(applications);
    QDir().mkpath(mimePackages);
    // Files arrive as paths (%f); links as addresses (%u), which a file
    // entry would otherwise receive as file:// addresses.
    bool written = WriteFile(applications + "/" + kFilesEntry,
                             DesktopEntry(programPath, "Kovira Live",
                                          "application/x-kovira-8-session;application/x-kovira-8-live;", "%f", false));
    // WriteFile comes first in the expression, so the second entry is still written when the first
    // failed.
    written = WriteFile(applications + "/" + kLinksEntry,
                        DesktopEntry(programPath, "Kovira Live Links",
                                     "x-scheme-handler/kov8join;x-scheme-handler/kov8url;", "%u", true)) &&
              written;
    // The MIME description's write result is not part of the return value.
    WriteFile(mimePackages + "/kovira-live.xml", kMimeXml);

    // The MIME and desktop databases are rebuilt before the defaults are set.
    RunInBackground({
        {"update-mime-database", {dataHome + "/mime"}},
        {"update-desktop-database", {applications}},
        {"xdg-mime", {"default", kLinksEntry, "x-scheme-handler/kov8join", "x-scheme-handler/kov8url"}},
        {"xdg-mime", {"default", kFilesEntry, "application/x-kovira-8-session", "application/x-kovira-8-live"}},
    });
    return written;
}

} // namespace kovira
