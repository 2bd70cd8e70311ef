#pragma once

// Chooses the stream's paper, orientation, resolution and quality for a page
// that CUPS rendered: the page size and resolution come from the raster
// header, the quality from the job's "KoviraQuality" option or the PPD's
// default for it.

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

// The "*DefaultKoviraQuality:" choice of a PPD's text; empty when it has none.
std::string_view DefaultQualityChoice(std::string_view ppdText);

} // namespace kovira::docprinter
