#pragma once

// The line every page carries at its bottom: blue bold text on white, drawn
// once at build time into data/docprinter/stamp.pgm (a grey coverage map) and
// built into the program, so the backend needs no fonts.

#include "docprinter/monitor/PageImage.h"

namespace kovira::docprinter {

inline constexpr char kStampText[] =
    "This page was printed with Kovira Live Document Loader. www.kovira-live.example";

// The stamp's rectangle is copied whole (white included) to column 2, row
// height - 15 of the page, clipped to the page.
void StampBottomMessage(PageImage& page);

// Size of the built-in stamp in pixels.
int StampWidth();
int StampHeight();

} // namespace kovira::docprinter
