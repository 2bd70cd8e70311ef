#pragma once

// Puts the document printer into CUPS and takes it out again: the backend
// (root-owned, mode 0700, so CUPS runs it as root and it can become the job's
// user), the filter, and the queue "KoviraDocLoader" with its PPD. Also reads
// and sets the user's default printer. The client's --install-printer and
// --uninstall-printer, `make install` and the kovira-printer-setup tool all
// come here.

#include <string>

namespace kovira::docprinter {

inline constexpr char kQueueName[] = "KoviraDocLoader";
inline constexpr char kPrinterDescription[] = "Kovira Live 6 Document Loader (x64)";
inline constexpr char kDeviceUri[] = "kovira-docloader:/";
inline constexpr char kBackendName[] = "kovira-docloader";
inline constexpr char kFilterName[] = "rastertokovira";
inline constexpr char kPpdName[] = "KoviraDocLoader.ppd";

// The files to install.
struct InstallSources {
    std::string backend;
    std::string filter;
    std::string ppd;
};

// Where they go and which print server gets the queue.
struct InstallTarget {
    std::string serverBin;  // CUPS's program folder; empty: the one this build was made for
    std::string server;     // host[:port] or socket path; empty: the default server
};

struct SetupResult {
    bool ok = false;
    std::string message; // what was done, or why it failed, for the user
};

// Looks next to the program (build tree: build/bin and build/share) and in
// the installed layout (<prefix>/lib/kovira-live and <prefix>/share/kovira-live).
InstallSources FindInstallSources(const std::string& programFolder);
// The folder of the running program.
std::string ProgramFolder();

SetupResult InstallPrinter(const InstallSources& sources, const InstallTarget& target = {});
SetupResult UninstallPrinter(const InstallTarget& target = {});
bool IsPrinterInstalled(const InstallTarget& target = {});

// The current user's default printer (their lpoptions, else the server's);
// empty when there is none.
std::string GetDefaultPrinter(const InstallTarget& target = {});
// Makes `name` the current user's default printer.
SetupResult SetDefaultPrinter(const std::string& name, const InstallTarget& target = {});

} // namespace kovira::docprinter
