#pragma once

// Writes the page-command stream the backend reads: a reset once per job,
// then per page its paper, resolution and quality, the rows that are not
// plain white as pixel runs, and the page end. White is what a page starts
// as, so white rows and white row ends are left out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovira::docprinter {

struct PageSetup {
    int paper = 2;      // index into kPapers
    bool landscape = false;
    int resolution = 1; // index into kResolutionDpi
    int quality = 2;    // index into kJpegQualities
};

class PageStreamWriter {
public:
    void BeginJob();
    void BeginPage(const PageSetup& setup);
    // One row of the page, `width` pixels of red, green, blue; rows below the
    // page or beyond what a position can address are left out.
    void Row(int y, const uint8_t* rgb, int width);
    void EndPage();

    // The bytes written so far; the caller sends and clears them.
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    void Command(uint8_t command);
    void Parameter(uint8_t command, int value);

    std::vector<uint8_t> bytes_;
    PageSetup setup_;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
};

} // namespace kovira::docprinter
