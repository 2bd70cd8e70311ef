/*
 * Installs and removes the document printer: the backend and filter are copied into CUPS's program
 * folder and swapped in by rename, then lpadmin, run as a child program, adds or deletes the
 * queue. Queue lookups and the default printer go through libcups destinations. Install and
 * uninstall need an effective uid of 0, and every outcome comes back as a SetupResult with a
 * message for the user. Each function that talks to CUPS directs libcups or lpadmin to the
 * target's server, or the default one when that is empty.
 */
#include "docprinter/install/PrinterInstall.h"

#include "docprinter/install/RunProgram.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovira::docprinter {

namespace fs = std::filesystem;

namespace {

std::string ServerBin(const InstallTarget& target) {
    // KOVIRA_CUPS_SERVERBIN is the build-time folder used when the target names none.
    return target.serverBin.empty() ? std::string(KOVIRA_CUPS_SERVERBIN) : target.serverBin;
}

std::string BackendPath(const InstallTarget& target) { return ServerBin(target) + "/backend/" + kBackendName; }
std::string FilterPath(const InstallTarget& target) { return ServerBin(target) + "/filter/" + kFilterName; }

// libcups calls go to the chosen server.
void UseServer(const InstallTarget& target) { cupsSetServer(target.server.empty() ? nullptr : target.server.c_str()); }

std::vector<std::string> Lpadmin(const InstallTarget& target) {
    std::vector<std::string> arguments{"lpadmin"};
    // lpadmin's -h picks the server; without it lpadmin uses its own default.
    if (!target.server.empty()) arguments.insert(arguments.end(), {"-h", target.server});
    return arguments;
}

std::string NotRoot() {
    return "Installing or removing the document printer needs administrator rights: run it as root "
           "(for example with sudo).";
}

// Copies `from` to `to` as a root-owned file of `mode`, replacing it in one
// step so CUPS never runs a half-written program.
std::string InstallFile(const std::string& from, const std::string& to, mode_t mode) {
    // The temporary sits beside the target so the rename stays in one folder and replaces the file
    // in one step.
    const std::string temporary = to + ".new";
    std::error_code error;
    // Any leftover temporary is removed first, ignoring errors.
    fs::remove(temporary, error);
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error))
        return "cannot copy " + from + " to " + temporary + ": " + error.message();
    // Owner root:root and mode are set on the temporary, before it appears under the real name; on
    // failure it is removed.
    if (::chown(temporary.c_str(), 0, 0) != 0 || ::chmod(temporary.c_str(), mode) != 0) {
        const std::string reason = std::strerror(errno);
        fs::remove(temporary, error);
        return "cannot set the owner and mode of " + to + ": " + reason;
    }
    fs::rename(temporary, to, error);
    if (error) {
        fs::remove(temporary, error);
        return "cannot install " + to + ": " + error.message();
    }
    return {};
}

std::string MissingSource(const InstallSources& sources) {
    // Each of the three files must be named and be a regular file; the first failure is reported,
    // an empty name as "(not found)".
    for (const std::string* file : {&sources.backend, &sources.filter, &sources.ppd})
        if (file->empty() || !fs::is_regular_file(*file))
            return "a file of the document printer is missing: " + (file->empty() ? std::string("(not found)") : *file);
    return {};
}

std::string FirstExisting(const std::vector<std::string>& candidates) {
    for (const auto& candidate : candidates)
        if (fs::is_regular_file(candidate)) return candidate;
    return {};
}

// Uses the last line lpadmin printed as the reason.
std::string LastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

} // namespace

std::string ProgramFolder() {
    std::error_code error;
    // /proc/self/exe links to the running binary; if it cannot be read, the current folder "." is
    // used.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

InstallSources FindInstallSources(const std::string& programFolder) {
    const fs::path here(programFolder);
    // The prefix is the program folder's parent: for /usr/bin the PPD is looked for under
    // /usr/share/kovira-live/docprinter. A backend or filter next to the program wins over the
    // installed one.
    const fs::path prefix = here.parent_path();
    InstallSources sources;
    sources.backend = FirstExisting({(here / kBackendName).string(), (prefix / "lib/kovira-live" / kBackendName).string()});
    sources.filter = FirstExisting({(here / kFilterName).string(), (prefix / "lib/kovira-live" / kFilterName).string()});
    sources.ppd = FirstExisting({(prefix / "share/kovira-live/docprinter" / kPpdName).string()});
    return sources;
}

SetupResult InstallPrinter(const InstallSources& sources, const InstallTarget& target) {
    // Checked before any file is touched, since the chown to root in InstallFile needs it anyway.
    if (::geteuid() != 0) return {false, NotRoot()};
    if (std::string missing = MissingSource(sources); !missing.empty()) return {false, missing};
    // The backend goes in first; if the filter then fails, the new backend stays in place.
    if (std::string error = InstallFile(sources.backend, BackendPath(target), 0700); !error.empty())
        return {false, error};
    if (std::string error = InstallFile(sources.filter, FilterPath(target), 0755); !error.empty())
        return {false, error};
    std::vector<std::string> arguments = Lpadmin(target);
    // -E enables the queue and lets it accept jobs, -v gives the backend's URI, -P the PPD and -D
    // the description; the queue is not shared.
    arguments.insert(arguments.end(), {"-p", kQueueName, "-E", "-v", kDeviceUri, "-P", sources.ppd, "-D",
                                       kPrinterDescription, "-o", "printer-is-shared=false"});
    const ProgramResult added = RunProgram(arguments);
    if (added.exitCode != 0)
        return {false, "The print server did not add the printer: " + LastLine(added.output)};
    return {true, std::string("The printer \"") + kPrinterDescription + "\" is installed as queue " + kQueueName + "."};
}

SetupResult UninstallPrinter(const InstallTarget& target) {
    if (::geteuid() != 0) return {false, NotRoot()};
    std::string problems;
    // The queue is deleted only if libcups sees it, so a second uninstall does not report an
    // lpadmin failure.
    if (IsPrinterInstalled(target)) {
        std::vector<std::string> arguments = Lpadmin(target);
        arguments.insert(arguments.end(), {"-x", kQueueName});
        const ProgramResult removed = RunProgram(arguments);
        if (removed.exitCode != 0) problems = "The print server did not remove the printer: " + LastLine(removed.output);
    }
    std::error_code error;
    for (const std::string& file : {BackendPath(target), FilterPath(target)})
        if (!fs::remove(file, error) && error) problems += (problems.empty() ? "" : " ") + ("cannot remove " + file);
    if (!problems.empty()) return {false, problems};
    return {true, std::string("The printer \"") + kPrinterDescription + "\" is removed."};
}

bool IsPrinterInstalled(const InstallTarget& target) {
    UseServer(target);
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool found = cupsGetDest(kQueueName, nullptr, count, dests) != nullptr;
    cupsFreeDests(count, dests);
    return found;
}

std::string GetDefaultPrinter(const InstallTarget& target) {
    UseServer(target);
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::string name;
    for (int i = 0; i < count; ++i)
        if (dests[i].is_default && !dests[i].instance) name = dests[i].name;
    cupsFreeDests(count, dests);
    return name;
}

SetupResult SetDefaultPrinter(const std::string& name, const InstallTarget& target) {
    UseServer(target);
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The name must exist before anything is changed.
    if (!cupsGetDest(name.c_str(), nullptr, count, dests)) {
        cupsFreeDests(count, dests);
        return {false, "There is no printer named \"" + name + "\"."};
    }
    // Marks only the named plain destination as default and clears the flag on all others before
    // the list is saved.
    for (int i = 0; i < count; ++i) dests[i].is_default = name == dests[i].name && !dests[i].instance;
    const int saved = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests);
    cupsFreeDests(count, dests);
    if (saved != 0) return {false, "The default printer could not be saved: " + std::string(cupsLastErrorString())};
    return {true, "\"" + name + "\" is now the default printer."};
}

} // namespace kovira::docprinter
