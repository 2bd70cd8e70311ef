/*
 * Small matchers and parsers that turn raster header values, job option strings and PPD text into
 * indexes of the stream's tables and a scale factor.
 */
#include "docprinter/driver/PageSetupMatch.h"

#include "docprinter/stream/PageCommands.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kovira::docprinter {

void MatchPaper(double widthPoints, double heightPoints, PageSetup& setup) {
    setup.landscape = widthPoints > heightPoints;
    // Points become 1/1200 inch, the unit kPapers' sizes are compared in: 595 points is about
    // 9917.
    const double shortSide = (setup.landscape ? heightPoints : widthPoints) * 1200.0 / 72.0;
    const double longSide = (setup.landscape ? widthPoints : heightPoints) * 1200.0 / 72.0;
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < kPapers.size(); ++i) {
        // The distance is the sum of both sides' differences; the strict < keeps the earlier paper
        // on a tie.
        const double distance = std::abs(kPapers[i].width - shortSide) + std::abs(kPapers[i].height - longSide);
        if (distance < best) {
            best = distance;
            setup.paper = static_cast<int>(i);
        }
    }
}

int MatchResolution(unsigned dpi) {
    int best = kResolution300;
    unsigned bestDistance = std::numeric_limits<unsigned>::max();
    for (size_t i = 0; i < kResolutionDpi.size(); ++i) {
        const auto tableDpi = static_cast<unsigned>(kResolutionDpi[i]);
        // Subtracts the smaller from the larger, since unsigned subtraction would wrap.
        const unsigned distance = dpi > tableDpi ? dpi - tableDpi : tableDpi - dpi;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int QualityIndex(std::string_view choice) {
    for (size_t i = 0; i < kJpegQualities.size(); ++i)
        if (choice == std::to_string(kJpegQualities[i])) return static_cast<int>(i);
    return -1;
}

unsigned ParseDpi(std::string_view choice) {
    unsigned dpi = 0;
    size_t i = 0;
    while (i < choice.size() && choice[i] >= '0' && choice[i] <= '9' && dpi < 100000) dpi = dpi * 10 + (choice[i++] - '0');
    // The second number is skipped unchecked: "300x600dpi" gives 300.
    if (i < choice.size() && choice[i] == 'x') {
        ++i;
        while (i < choice.size() && choice[i] >= '0' && choice[i] <= '9') ++i;
    }
    return choice.substr(i) == "dpi" ? dpi : 0;
}

int DownscaleFactor(unsigned rasterDpi, unsigned wantedDpi) {
    // Only an exact multiple scales: raster 300 with 100 wanted gives 3, with 200 wanted gives 1,
    // as does an unknown wanted 0.
    if (wantedDpi == 0 || rasterDpi <= wantedDpi || rasterDpi % wantedDpi != 0) return 1;
    return static_cast<int>(rasterDpi / wantedDpi);
}

std::string_view PpdDefaultChoice(std::string_view ppdText, std::string_view option) {
    const std::string key = "*Default" + std::string(option) + ":";
    const size_t at = ppdText.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view rest = ppdText.substr(at + key.size());
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    rest = rest.substr(start);
    // The choice ends at whitespace, so "*DefaultResolution: 300dpi" gives "300dpi"; the result
    // points into ppdText, which must outlive it.
    return rest.substr(0, rest.find_first_of(" \t\r\n"));
}

} // namespace kovira::docprinter
