// kovira-live: the classroom client.
#include "ArgumentHiding.h"
#include "ConsoleSessionUi.h"
#include "HeadlessClient.h"
#include "RecordingDownload.h"
#include "docprinter/install/PrinterInstall.h"
#include "session/StartupParameters.h"
#include "session/TDM.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/main/TfKoviraMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kProductPage = "https://kovira.live";

// A successful result's message goes to standard output with exit code 0, and a failed one to
// standard error with 1.
int PrinterSetup(bool install) {
    using namespace kovira::docprinter;
    const SetupResult result =
        install ? InstallPrinter(FindInstallSources(ProgramFolder())) : UninstallPrinter();
    std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: kovira-live [--headless] JOIN-LINK | LAUNCH-FILE\n"
                 "       kovira-live --install-printer | --uninstall-printer\n");
}

} // namespace

int main(int argc, char** argv) {
    // The printer options count only as the sole argument; "--install-printer x" falls through to
    // the normal start.
    if (argc == 2 && std::strcmp(argv[1], "--install-printer") == 0) return PrinterSetup(true);
    if (argc == 2 && std::strcmp(argv[1], "--uninstall-printer") == 0) return PrinterSetup(false);

    int first = 1;
    // --headless is recognised only as the first argument, and the link or file is the next one;
    // with none, raw is empty.
    const bool headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
    if (headless) ++first;
    const std::string raw = first < argc ? argv[first] : "";

    QCoreApplication::setOrganizationName("KOVIRA DADUREREVOZUZU");
    QCoreApplication::setApplicationName("Kovira Live 8.2");
    // Without windows no display is needed.
    std::unique_ptr<QCoreApplication> app;
    if (headless) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    // In headless mode the application is a plain QCoreApplication, so this cast gives null; gui
    // is then used to skip opening the product page.
    QGuiApplication* gui = qobject_cast<QGuiApplication*>(app.get());
    kovira::ui::SetApplicationTitle("Kovira Live Virtual Classroom");

    std::string pure;
    kovira::StartInputs inputs;
    // The argument is percent-decoded before parsing; ParseParamStr returns the start option and
    // fills pure and inputs.
    const int32_t option = kovira::ParseParamStr(kovira::PercentDecode(raw), pure, inputs);
    // Only a join link is overwritten, and only after it was copied into raw and parsed, so the
    // session still has its contents.
    if (option == kovira::soJoinLink) HideArgument(argv[first]);

    kovira::ConsoleSessionUi consoleUi;
    kovira::QtSessionUi windowUi;
    // TDM keeps a reference to one of the two UIs; both live until main returns.
    kovira::TDM dm(headless ? static_cast<kovira::SessionUi&>(consoleUi) : windowUi);
    dm.StartParameter = raw;
    dm.DataModuleCreate(QCoreApplication::applicationFilePath(), raw);
    dm.pblStartOption = option;
    dm.LoadProxyPassword();

    // With nothing recognised, the usage is printed and the program ends with 0.
    if (option == kovira::soNone) {
        // Nothing to join or play: the product's page tells what to do.
        if (gui) QDesktopServices::openUrl(QUrl(kProductPage));
        Usage();
        return 0;
    }
    // A recording file ends at once with exit code 2.
    if (option == kovira::soRecording) {
        std::fprintf(stderr, "Playing recorded sessions is not available in this version yet.\n");
        return 2;
    }
    // A stream link runs the download in the event loop, and its exit code becomes the program's.
    if (option == kovira::soStreamLink) {
        dm.ABrowserMode = 1;
        kovira::RecordingDownload download(dm);
        download.Start(pure);
        return app->exec();
    }
    const kovira::TDM::SessionInputs session = kovira::SessionInputsFrom(inputs);
    if (!headless) {
        kovira::TfKoviraMain window(dm, windowUi, session);
        window.showMaximized();
        const int code = app->exec();
        // ProgramEnd runs after the event loop ends, whatever exit code it returned.
        dm.ProgramEnd();
        return code;
    }
    kovira::HeadlessClient client(dm);
    client.Start(session);
    // SIGINT and SIGTERM end the event loop with 0, so ProgramEnd below still runs.
    std::signal(SIGINT, [](int) { QCoreApplication::exit(0); });
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
    const int code = app->exec();
    dm.ProgramEnd();
    return code;
}
