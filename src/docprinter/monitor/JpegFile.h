#pragma once

// Writes a page as a baseline JPEG file with libjpeg (default settings, the
// quality given), the full stride wide.

#include "docprinter/monitor/PageImage.h"

#include <string>

namespace kovira::docprinter {

// Creates the file anew (an existing one is replaced; a symbolic link is not
// followed and anything but a regular file is refused). On any failure the
// partial file is removed and the reason is returned; an empty string means
// success.
std::string WriteJpegFile(const std::string& path, const PageImage& page, int quality);

} // namespace kovira::docprinter
