#pragma once

// Chooses the stream's paper, orientation, resolution and quality for a page
// that CUPS rendered: the page size and resolution come from the raster
// header, the quality from the job's "KoviraQuality" option or the PPD's
// default for it. The job's "Resolution" is checked against the raster's too:
// Ghostscript's raster filter renders a 100 dpi request at 300 dpi (it reads
// 100 x 100 as "no resolution set"), so such pages are scaled down here.

#include "docprinter/driver/PageStreamWriter.h"

#include <string_view>

namespace kovira::docprinter {

// The paper nearest to a page of width x height points (1/72 inch); a page
// wider than high is that paper in landscape.
void MatchPaper(double widthPoints, double heightPoints, PageSetup& setup);

// The nearest resolution of the table.
int MatchResolution(unsigned dpi);

// "50", "70", "80", "90" or "100" to a quality index; -1 for anything else.
int QualityIndex(std::string_view choice);

// "100dpi" or "100x100dpi" to 100; 0 for anything else.
unsigned ParseDpi(std::string_view choice);

// By how much a page rendered at rasterDpi must shrink to be at wantedDpi:
// the whole factor between them, else 1.
int DownscaleFactor(unsigned rasterDpi, unsigned wantedDpi);

// The "*Default<option>:" choice of a PPD's text; empty when it has none.
std::string_view PpdDefaultChoice(std::string_view ppdText, std::string_view option);

} // namespace kovira::docprinter
