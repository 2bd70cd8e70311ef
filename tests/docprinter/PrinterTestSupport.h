#pragma once

// Helpers shared by the document printer tests: a temporary folder, a notice
// collector, JPEG decoding and ImageMagick's view of a file.

#include "docprinter/monitor/Notice.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kovira::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct SentNotice {
    std::string host;
    uint32_t port = 0;
    docprinter::NoticeBytes bytes{};

    uint32_t Kind() const;
    int32_t PageCount() const;
    std::string DocumentName() const;
    std::string Path() const;
};

class CollectingSink : public docprinter::NoticeSink {
public:
    void Send(std::string_view host, uint32_t port, const docprinter::NoticeBytes& bytes) override {
        sent.push_back({std::string(host), port, bytes});
    }
    std::vector<uint32_t> Kinds() const;
    std::vector<SentNotice> sent;
};

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // The pixel at (x, y) as {red, green, blue}.
    std::vector<int> At(int x, int y) const;
};
DecodedJpeg ReadJpeg(const std::string& path);

// Output of ImageMagick's `identify -format FORMAT FILE`.
std::string Identify(const std::string& format, const std::string& file);

// Whether two colours differ by at most `tolerance` in every channel.
bool Near(const std::vector<int>& colour, const std::vector<int>& expected, int tolerance = 24);

} // namespace kovira::test
