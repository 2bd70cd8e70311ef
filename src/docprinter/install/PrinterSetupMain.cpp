// kovira-printer-setup: installs or removes the document printer, and reads or
// sets the user's default printer.
//   kovira-printer-setup [--server ADDRESS] [--serverbin FOLDER] install|uninstall|status
//   kovira-printer-setup [--server ADDRESS] get-default | set-default NAME
#include "docprinter/install/PrinterInstall.h"

#include <cstdio>
#include <string>
#include <string_view>

using namespace kovira::docprinter;

namespace {

// Prints the usage line on standard error and returns 2, the exit status for a command line with
// no usable action.
int Usage() {
    std::fprintf(stderr,
                 "usage: kovira-printer-setup [--server ADDRESS] [--serverbin FOLDER] "
                 "install | uninstall | status | get-default | set-default NAME\n");
    return 2;
}

// Success goes to standard output with status 0, and failure goes to standard error with status 1.
int Report(const SetupResult& result) {
    std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    InstallTarget target;
    int i = 1;
    // Options are read in pairs while a value can follow them, and the first argument that is not
    // a known option becomes the action. With "--server H status", server becomes H and the action
    // is "status"; a lone trailing "--server" is taken as the action and ends in Usage.
    for (; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--server")
            target.server = argv[i + 1];
        else if (option == "--serverbin")
            target.serverBin = argv[i + 1];
        else
            break;
    }
    if (i >= argc) return Usage();
    const std::string_view action = argv[i];
    if (action == "install") return Report(InstallPrinter(FindInstallSources(ProgramFolder()), target));
    if (action == "uninstall") return Report(UninstallPrinter(target));
    // "status" prints its answer on standard output either way and exits 0 only when the printer
    // is installed.
    if (action == "status") {
        const bool installed = IsPrinterInstalled(target);
        std::printf("%s\n", installed ? "installed" : "not installed");
        return installed ? 0 : 1;
    }
    if (action == "get-default") {
        std::printf("%s\n", GetDefaultPrinter(target).c_str());
        return 0;
    }
    // set-default needs a name after it; without one it ends in Usage, as any unknown action does.
    if (action == "set-default" && i + 1 < argc) return Report(SetDefaultPrinter(argv[i + 1], target));
    return Usage();
}
