// kovira-docloader: the CUPS backend behind the document printer. CUPS runs
// it once per job with "job-id user title copies options [file]" and the
// driver's page-command stream on standard input (or in the file).
#include "docprinter/monitor/JobUser.h"
#include "docprinter/monitor/MonitorLog.h"
#include "docprinter/monitor/PageRenderer.h"
#include "docprinter/monitor/UdpNoticeSender.h"

#include <cups/backend.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace kovira::docprinter;

namespace {

// Lines go to the monitor's own log (when it exists) and to the CUPS error log.
struct Diagnostics {
    MonitorLog file{kDefaultLogPath};
    void operator()(const std::string& message) const {
        file.Write(message);
        std::fprintf(stderr, "DEBUG: %s\n", message.c_str());
    }
};

int Refuse(const Diagnostics& log, const std::string& reason) {
    log("job refused: " + reason);
    std::fprintf(stderr, "ERROR: %s\n", reason.c_str());
    return CUPS_BACKEND_CANCEL;
}

uint32_t JobId(const char* text) {
    uint32_t id = 0;
    const std::string_view view(text);
    std::from_chars(view.data(), view.data() + view.size(), id);
    return id;
}

void Render(int input, PageRenderer& renderer, const Diagnostics& log) {
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) log("reading the job failed");
            return;
        }
        renderer.Write({buffer.data(), static_cast<size_t>(got)});
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        // Device discovery (lpinfo -v).
        std::printf("direct kovira-docloader:/ \"Kovira Document Loader\" \"Kovira Live 6 Document Loader (x64)\"\n");
        return CUPS_BACKEND_OK;
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return CUPS_BACKEND_FAILED;
    }
    const Diagnostics log;
    // The spooled file belongs to the print system: open it while still root.
    const int input = argc == 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
    if (input < 0) return Refuse(log, std::string("cannot open the job file ") + argv[6]);

    JobUser user;
    if (std::string error = FindJobUser(argv[2], user); !error.empty()) return Refuse(log, error);
    if (std::string error = BecomeJobUser(user); !error.empty()) return Refuse(log, error);
    if (::chdir(user.home.c_str()) != 0) (void)::chdir("/");

    UdpNoticeSender notices([&log](const std::string& message) { log(message); });
    PageRenderer renderer(notices, [&log](const std::string& message) { log(message); });
    renderer.Settings().exportFolder = DefaultExportFolder(user.home);
    LoadMonitorSettings(SettingsFilePath(user.home + "/.config"), renderer.Settings(),
                        [&log](const std::string& message) { log(message); });

    const uint32_t jobId = JobId(argv[1]);
    log("job " + std::to_string(jobId) + " of " + user.name + ": " + argv[3]);
    renderer.StartDocument(jobId, argv[3]);
    Render(input, renderer, log);
    renderer.EndDocument();
    log("job " + std::to_string(jobId) + " done: " + std::to_string(renderer.State().pageCount) + " pages");
    return CUPS_BACKEND_OK;
}
