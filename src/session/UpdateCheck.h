#pragma once

// What follows the version exchange on the session connection: telling the
// user about newer versions and starting the updater.

#include <string>

namespace kovira {

// "Mar-01-2014" as "20140301"; "00000000" unless the text has exactly 11
// characters. An unknown month keeps its three letters in upper case.
std::string VersionDateDigits(const std::string& date);

// Whether a server's version text is a plain dotted version ("8.1", "8.1.2.30").
bool LooksLikeVersion(const std::string& text);

// The support site's download page for a version.
std::string DownloadPageAddress(const std::string& version, const std::string& date);

// Starts the updater from applicationDir/Launcher: -1 when it is not there,
// 0 when it started, 2147483647 when it could not be started. The start
// parameter reaches it through the environment, never its command line,
// since it may carry a password.
int StartUpdater(const std::string& applicationDir, const std::string& myVersion, const std::string& versionToGet,
                 const std::string& startParameter);

} // namespace kovira
