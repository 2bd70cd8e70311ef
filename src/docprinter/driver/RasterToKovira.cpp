// rastertokovira: the document printer's driver, a CUPS filter. CUPS hands it
// the job rendered as CUPS raster ("job-id user title copies options [file]");
// it writes the page-command stream that the kovira-docloader backend turns
// into JPEG pages.
#include "docprinter/driver/BoxDownscaler.h"
#include "docprinter/driver/PageSetupMatch.h"
#include "docprinter/driver/PageStreamWriter.h"
#include "docprinter/stream/PageCommands.h"

#include <cups/cups.h>
#include <cups/raster.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace kovira::docprinter;

namespace {

// Rows wider than this are not a page of ours (A3 at 600 dpi is 7014 pixels).
constexpr unsigned kMaxBytesPerLine = 1u << 20;

// Loops until every byte reaches stdout; an interrupted write is retried, while any other error or
// a write of zero bytes fails.
bool WriteAll(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool Flush(PageStreamWriter& writer) {
    const bool ok = WriteAll(writer.Bytes());
    // The buffer is cleared even when the write failed; callers stop on false.
    writer.Bytes().clear();
    return ok;
}

// What the job asked for: its own options first, else the PPD's defaults.
struct JobChoices {
    int quality = 2;          // index into the quality table; 80 unless chosen
    unsigned resolution = 0;  // dpi; 0 when unknown
};

JobChoices ReadJobChoices(const char* optionText) {
    cups_option_t* options = nullptr;
    // Job options come first; the file named by the PPD environment variable is read only when
    // quality or resolution is still missing or unparseable.
    const int count = cupsParseOptions(optionText, 0, &options);
    const char* quality = cupsGetOption("KoviraQuality", count, options);
    const char* resolution = cupsGetOption("Resolution", count, options);
    JobChoices choices;
    // An unknown quality such as "85" counts as unset, so the PPD default applies, then the fixed
    // default.
    int qualityIndex = quality ? QualityIndex(quality) : -1;
    choices.resolution = resolution ? ParseDpi(resolution) : 0;
    cupsFreeOptions(count, options);
    if (const char* ppd = std::getenv("PPD"); ppd && (qualityIndex < 0 || choices.resolution == 0)) {
        std::ifstream in(ppd, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (qualityIndex < 0) qualityIndex = QualityIndex(PpdDefaultChoice(text, "KoviraQuality"));
        if (choices.resolution == 0) choices.resolution = ParseDpi(PpdDefaultChoice(text, "Resolution"));
    }
    if (qualityIndex >= 0) choices.quality = qualityIndex;
    return choices;
}

// Chunky 8-bit RGB or grey; everything else is not what our PPD asks for.
int ChannelsOf(const cups_page_header2_t& header) {
    // The result is bytes per pixel; 0 rejects the page.
    if (header.cupsBitsPerColor != 8 || header.cupsColorOrder != CUPS_ORDER_CHUNKED) return 0;
    switch (header.cupsColorSpace) {
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
    case CUPS_CSPACE_ADOBERGB:
        return 3;
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
    // K is grey stored the other way round; ToRgb turns it.
    case CUPS_CSPACE_K:
        return 1;
    default:
        return 0;
    }
}

// Expands one line into 3 bytes per pixel; padding at the line's end is ignored.
void ToRgb(const cups_page_header2_t& header, int channels, const uint8_t* line, std::vector<uint8_t>& rgb) {
    const unsigned width = header.cupsWidth;
    if (channels == 3) {
        std::copy(line, line + static_cast<size_t>(width) * 3, rgb.begin());
        return;
    }
    const bool inverted = header.cupsColorSpace == CUPS_CSPACE_K;
    for (unsigned x = 0; x < width; ++x) {
        // For K a 0 means white: 255 - 0 gives 255.
        const uint8_t grey = inverted ? static_cast<uint8_t>(255 - line[x]) : line[x];
        rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = grey;
    }
}

bool IsUsable(const cups_page_header2_t& header, int channels) {
    // A zero resolution, an oversized line or a line shorter than cupsWidth pixels rejects the
    // page; the last would make ToRgb read past the line.
    return channels != 0 && header.cupsBytesPerLine <= kMaxBytesPerLine && header.HWResolution[0] > 0 &&
           header.cupsBytesPerLine >= static_cast<unsigned long long>(header.cupsWidth) * channels;
}

bool ConvertPage(cups_raster_t* raster, const cups_page_header2_t& header, const JobChoices& choices,
                 int pageNumber, PageStreamWriter& writer) {
    const int channels = ChannelsOf(header);
    if (!IsUsable(header, channels)) {
        std::fprintf(stderr, "ERROR: page %d is not 8-bit chunky RGB or grey raster\n", pageNumber);
        return false;
    }
    // Only the horizontal resolution is used: a 300 dpi raster for a job asking 100dpi gives
    // factor 3, and the page is then matched as 100 dpi.
    const int factor = DownscaleFactor(header.HWResolution[0], choices.resolution);
    PageSetup setup;
    // PageSize is in points.
    MatchPaper(header.PageSize[0], header.PageSize[1], setup);
    setup.resolution = MatchResolution(header.HWResolution[0] / static_cast<unsigned>(factor));
    setup.quality = choices.quality;
    std::fprintf(stderr, "INFO: Page %d: %s%s at %d dpi\n", pageNumber, kPapers[static_cast<size_t>(setup.paper)].name,
                 setup.landscape ? " landscape" : "", kResolutionDpi[static_cast<size_t>(setup.resolution)]);
    writer.BeginPage(setup);
    std::vector<uint8_t> line(header.cupsBytesPerLine);
    std::vector<uint8_t> rgb(static_cast<size_t>(header.cupsWidth) * 3);
    BoxDownscaler scaler(factor, static_cast<int>(header.cupsWidth));
    int outputRow = 0;
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
        if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
            return false;
        ToRgb(header, channels, line.data(), rgb);
        // Output rows appear only as the scaler completes them: with factor 3, raster rows 0 to 2
        // make output row 0, and leftover bottom rows are dropped.
        if (scaler.AddRow(rgb.data())) writer.Row(outputRow++, scaler.Row(), scaler.Width());
        // Flushing past 1 MiB keeps memory bounded on large pages.
        if (writer.Bytes().size() > (1u << 20) && !Flush(writer)) return false;
    }
    writer.EndPage();
    // Tells CUPS that one copy of this page was printed.
    std::fprintf(stderr, "PAGE: %d 1\n", pageNumber);
    // Each page is flushed at its end, so the job reset written by BeginJob goes out with the
    // first page.
    return Flush(writer);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    // Without a file argument the raster is read from stdin, descriptor 0, which is not closed
    // afterwards.
    const int input = argc == 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
    if (input < 0) {
        std::fprintf(stderr, "ERROR: cannot open %s\n", argv[6]);
        return 1;
    }
    cups_raster_t* raster = cupsRasterOpen(input, CUPS_RASTER_READ);
    if (!raster) {
        std::fprintf(stderr, "ERROR: the input is not CUPS raster\n");
        return 1;
    }
    // argv[5] is the job's option string.
    const JobChoices choices = ReadJobChoices(argv[5]);
    PageStreamWriter writer;
    writer.BeginJob();
    cups_page_header2_t header;
    int pages = 0;
    bool ok = true;
    while (ok && cupsRasterReadHeader2(raster, &header)) ok = ConvertPage(raster, header, choices, ++pages, writer);
    cupsRasterClose(raster);
    if (input != 0) ::close(input);
    if (pages == 0) std::fprintf(stderr, "INFO: the job has no pages\n");
    // A job without pages still succeeds, its reset left unsent.
    return ok ? 0 : 1;
}
