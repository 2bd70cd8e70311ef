#pragma once

// Registration of the recording and launch-file types and the join and
// stream link schemes with the desktop (freedesktop files under the
// user's data folder), and the per-user folders the program works in.

#include <QString>

namespace kovira {

struct ProgramFolders {
    QString ApplicationPath; // the program's folder, with a trailing slash
    QString TempPath;        // .../KoviraTemp/
    QString RealImagesPath;  // .../UserImages/
    QString WbTemplatesPath; // ApplicationPath + "WbTemplates/"
};

// Creates the per-user folders (mode 0700) when missing.
ProgramFolders PrepareFolders(const QString& programPath);

// Writes the desktop entries and the MIME description under dataHome
// (normally $XDG_DATA_HOME) for the program at programPath, and asks the
// desktop's tools to pick them up without waiting for them. Returns whether
// the open commands were written; failures are otherwise ignored.
bool RegisterFileTypes(const QString& programPath, const QString& dataHome);

// The user's data folder: $XDG_DATA_HOME or ~/.local/share.
QString DataHome();

} // namespace kovira
