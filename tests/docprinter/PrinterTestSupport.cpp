/*
 * Implements the shared test helpers. TempFolder creates a scratch directory and deletes it when
 * the object goes away. SentNotice accessors read fields out of a captured notice's raw bytes at
 * offsets taken from notice_offset, and CollectingSink stores each notice sent to it as a
 * SentNotice. ReadJpeg decodes a JPEG file into a packed RGB buffer that DecodedJpeg::At indexes.
 * Identify wraps the ImageMagick identify tool, and Near compares colours channel by channel.
 */
#include "PrinterTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "docprinter/install/RunProgram.h"

#include <jpeglib.h>
#include <unistd.h>

namespace kovira::test {

// mkdtemp replaces the trailing XXXXXX in place and creates the directory, so the pattern string
// itself becomes the path. A failure throws, so no test runs without its folder.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovira-docprinter.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The error_code overload keeps remove_all from throwing out of the destructor if the folder is
// already gone or cannot be removed.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// The value is read little-endian: bytes 01 02 00 00 at the offset give 0x00000201 = 513.
uint32_t UInt32At(const docprinter::NoticeBytes& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// A text field is a one-byte length followed by that many bytes, so it holds at most 255
// characters.
std::string TextAt(const docprinter::NoticeBytes& bytes, size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), bytes[offset]);
}

} // namespace

uint32_t SentNotice::Kind() const { return UInt32At(bytes, docprinter::notice_offset::kKind); }
// The unsigned field is reinterpreted as signed, so 0xFFFFFFFF reads as -1.
int32_t SentNotice::PageCount() const {
    return static_cast<int32_t>(UInt32At(bytes, docprinter::notice_offset::kPageCount));
}
std::string SentNotice::DocumentName() const { return TextAt(bytes, docprinter::notice_offset::kDocumentName); }
std::string SentNotice::Path() const { return TextAt(bytes, docprinter::notice_offset::kPath); }

std::vector<uint32_t> CollectingSink::Kinds() const {
    std::vector<uint32_t> kinds;
    for (const auto& notice : sent) kinds.push_back(notice.Kind());
    return kinds;
}

// Pixels are stored row by row, three bytes each; for width 4, pixel (1, 2) starts at (2*4+1)*3 =
// 27.
std::vector<int> DecodedJpeg::At(int x, int y) const {
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
}

DecodedJpeg ReadJpeg(const std::string& path) {
    DecodedJpeg image;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an image of width and height 0 with no pixels.
    if (!file) return image;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Requesting RGB output makes libjpeg convert the input colour space, so every pixel is three
    // bytes, matching the buffer size below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    while (info.output_scanline < info.output_height) {
        // Each call decodes one scanline straight into its place in rgb, and output_scanline
        // advances by the rows read.
        JSAMPROW row = image.rgb.data() + static_cast<size_t>(info.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

// Only the output field of RunProgram's result is returned.
std::string Identify(const std::string& format, const std::string& file) {
    return docprinter::RunProgram({"identify", "-format", format, file}).output;
}

// Colours with different channel counts never match. With the default tolerance of 24, {200,30,30}
// and {220,10,40} differ by 20, 20 and 10, so they are near.
bool Near(const std::vector<int>& colour, const std::vector<int>& expected, int tolerance) {
    if (colour.size() != expected.size()) return false;
    for (size_t i = 0; i < colour.size(); ++i)
        if (std::abs(colour[i] - expected[i]) > tolerance) return false;
    return true;
}

} // namespace kovira::test
