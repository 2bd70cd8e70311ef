#pragma once

// Where a page's JPEG goes: folder + pattern + page number + ".jpg".

#include <string>

namespace kovira::docprinter {

// The longest page path written. The notice carries the path in 250 bytes,
// and a page the client cannot be told about exactly is of no use to it.
inline constexpr size_t kMaxPagePath = 250;

std::string FolderWithSeparator(const std::string& folder);
std::string PageFilePath(const std::string& folder, const std::string& pattern, int pageNumber);

// Creates the folder with every missing parent (mode 0700). Empty on success,
// else the reason.
std::string MakeFolders(const std::string& folder);

} // namespace kovira::docprinter
