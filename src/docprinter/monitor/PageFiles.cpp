/*
 * Builds a page's file path from the export folder, the pattern and the page number. Also creates
 * the export folder with each missing parent, one slash-separated prefix at a time.
 */
#include "docprinter/monitor/PageFiles.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace kovira::docprinter {

std::string FolderWithSeparator(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::string PageFilePath(const std::string& folder, const std::string& pattern, int pageNumber) {
    // Folder "/tmp/out", pattern "page" and page 3 give "/tmp/out/page3.jpg".
    return FolderWithSeparator(folder) + pattern + std::to_string(pageNumber) + ".jpg";
}

std::string MakeFolders(const std::string& folder) {
    std::string path;
    size_t pos = 0;
    while (pos <= folder.size()) {
        const size_t slash = folder.find('/', pos);
        const size_t end = slash == std::string::npos ? folder.size() : slash;
        path = folder.substr(0, end);
        pos = end + 1;
        // A leading slash makes the first prefix empty, and mkdir is never called on it.
        if (path.empty()) continue; // the root
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot create " + path + ": " + std::strerror(errno);
    }
    struct stat info {};
    // A prefix that already exists as a file gets past mkdir through EEXIST, so this stat catches
    // it.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return folder + " is not a folder";
    return {};
}

} // namespace kovira::docprinter
