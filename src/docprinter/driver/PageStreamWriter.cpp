/*
 * Builds the stream in memory as one-byte commands and parameters of a command byte plus a 16-bit
 * value, low byte first. BeginPage stores the setup and page size that Row clips against, so each
 * page's rows must follow its BeginPage.
 */
#include "docprinter/driver/PageStreamWriter.h"

#include "docprinter/stream/PageCommands.h"

#include <algorithm>

namespace kovira::docprinter {

namespace {

// A run's length is 16 bits: 21845 pixels. The widest page (A3 landscape at
// 600 dpi) is 9924 pixels, so a row always fits one run.
static_assert(ComputePageGeometry(3, 0, true).width * 3 <= 65535);

bool IsWhite(const uint8_t* pixel) { return pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF; }

} // namespace

void PageStreamWriter::Command(uint8_t command) { bytes_.push_back(command); }

void PageStreamWriter::Parameter(uint8_t command, int value) {
    bytes_.insert(bytes_.end(), {command, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)});
}

void PageStreamWriter::BeginJob() { Command(cmd::kReset); }

void PageStreamWriter::BeginPage(const PageSetup& setup) {
    setup_ = setup;
    const PageGeometry page = ComputePageGeometry(setup.paper, setup.resolution, setup.landscape);
    pageWidth_ = page.width;
    pageHeight_ = page.height;
    // Two paper commands per paper, the landscape one right after the portrait.
    Command(static_cast<uint8_t>(cmd::kPaperFirst + setup.paper * 2 + (setup.landscape ? 1 : 0)));
    Command(static_cast<uint8_t>(cmd::kResolutionFirst + setup.resolution));
    Command(static_cast<uint8_t>(cmd::kQualityFirst + setup.quality));
    Command(cmd::kPageStart);
}

void PageStreamWriter::Row(int y, const uint8_t* rgb, int width) {
    width = std::min(width, pageWidth_);
    if (y < 0 || y >= pageHeight_ || width <= 0) return;
    int first = 0;
    while (first < width && IsWhite(rgb + 3 * first)) ++first;
    if (first == width) return;
    int end = width;
    while (IsWhite(rgb + 3 * (end - 1))) --end;

    Parameter(cmd::kSetY, PixelsToStreamUnits(y, setup_.resolution));
    Parameter(cmd::kSetX, PixelsToStreamUnits(first, setup_.resolution));
    // The run length counts bytes, three per pixel; positions are converted to stream units at the
    // page's resolution.
    Parameter(cmd::kPixelRun, (end - first) * 3);
    bytes_.insert(bytes_.end(), rgb + 3 * first, rgb + 3 * end);
}

void PageStreamWriter::EndPage() { Command(cmd::kPageEnd); }

} // namespace kovira::docprinter
