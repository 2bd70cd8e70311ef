// The backend's renderer fed with page-command streams: the JPEG pages it
// writes (read back with ImageMagick and libjpeg) and the notices it sends.
#include "docprinter/monitor/PageRenderer.h"

#include "docprinter/monitor/BottomStamp.h"
#include "PrinterTestSupport.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace kovira::docprinter;
using namespace kovira::test;

namespace {

class PageRendererTest : public ::testing::Test {
protected:
    PageRendererTest() : renderer(sink, [this](const std::string& line) { log += line + "\n"; }) {
        renderer.Settings().exportFolder = Folder();
        renderer.Settings().fileNamePattern = "Slide_";
        renderer.Settings().host = "127.0.0.1";
        renderer.Settings().port = 27777;
    }

    std::string Folder() const { return temp.Str() + "/pages"; }
    std::string PageFile(int number) const { return Folder() + "/Slide_" + std::to_string(number) + ".jpg"; }

    // One whole job.
    void Print(const std::vector<uint8_t>& stream, std::string_view title = "Report.pdf") {
        renderer.StartDocument(42, title);
        renderer.Write(stream);
        renderer.EndDocument();
    }

    std::vector<std::string> WrittenFiles() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(Folder())) return names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder temp;
    CollectingSink sink;
    std::string log;
    PageRenderer renderer;
};

// A block of `size` x `size` pixels of one colour at a pixel position, at 300 dpi.
std::vector<uint8_t> Block300(int x, int y, int size, std::vector<uint8_t> rgb) {
    std::vector<uint8_t> stream;
    for (int row = 0; row < size; ++row) {
        const int yUnits = (y + row) * 2;
        const int xUnits = x * 2;
        const int length = size * 3;
        stream.insert(stream.end(), {0x92, uint8_t(yUnits), uint8_t(yUnits >> 8), 0x91, uint8_t(xUnits),
                                     uint8_t(xUnits >> 8), 0x93, uint8_t(length), uint8_t(length >> 8)});
        for (int i = 0; i < size; ++i) stream.insert(stream.end(), rgb.begin(), rgb.end());
    }
    return stream;
}

const std::vector<int> kWhite{255, 255, 255};
const std::vector<int> kRed{255, 0, 0};

} // namespace

// The reference stream: reset, 200 dpi, A4 portrait, quality 80, one page
// with a red and a green pixel at its top-left corner.
TEST_F(PageRendererTest, ReferenceStreamGivesOneA4PageAt200Dpi) {
    Print(Hex("71 43 25 83 72 92 00 00 91 00 00 93 06 00 FF 00 00 00 FF 00 73"));

    EXPECT_EQ(Identify("%w %h %Q %m", PageFile(1)), "1664 2338 80 JPEG");
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"Slide_1.jpg"});

    ASSERT_EQ(sink.Kinds(), (std::vector<uint32_t>{2, 4, 5, 3}));
    const auto& started = sink.sent[0];
    EXPECT_EQ(started.host, "127.0.0.1");
    EXPECT_EQ(started.port, 27777u);
    EXPECT_EQ(started.DocumentName(), "Report.pdf");
    EXPECT_EQ(started.PageCount(), 0);
    EXPECT_EQ(started.Path(), Folder());
    EXPECT_EQ(sink.sent[1].PageCount(), 1);
    EXPECT_EQ(sink.sent[1].DocumentName(), "");
    EXPECT_EQ(sink.sent[2].PageCount(), 1);
    EXPECT_EQ(sink.sent[2].Path(), PageFile(1));
    EXPECT_EQ(sink.sent[3].PageCount(), 1);
    EXPECT_EQ(sink.sent[3].DocumentName(), "");
    for (const auto& notice : sink.sent) {
        const auto jobId = static_cast<uint32_t>(notice.bytes[0] | notice.bytes[1] << 8);
        EXPECT_EQ(jobId, 42u);
    }
}

// At 300 dpi a position of 600 (one inch) is pixel 300; colours survive
// encoding on blocks large enough for JPEG's colour subsampling.
TEST_F(PageRendererTest, PixelsLandWhereThePositionsSay) {
    auto stream = Hex("71 84 72");
    const auto block = Block300(300, 300, 32, {0xFF, 0x00, 0x00});
    stream.insert(stream.end(), block.begin(), block.end());
    stream.push_back(0x73);
    Print(stream);

    EXPECT_EQ(Identify("%w %h %Q", PageFile(1)), "2496 3507 90");
    const DecodedJpeg page = ReadJpeg(PageFile(1));
    EXPECT_TRUE(Near(page.At(316, 316), kRed));
    EXPECT_TRUE(Near(page.At(304, 304), kRed));
    EXPECT_TRUE(Near(page.At(290, 316), kWhite));
    EXPECT_TRUE(Near(page.At(340, 316), kWhite));
    EXPECT_TRUE(Near(page.At(316, 290), kWhite));
    EXPECT_TRUE(Near(page.At(2490, 1000), kWhite)); // the padding columns stay white
}

TEST_F(PageRendererTest, EveryPageCarriesTheBottomStamp) {
    Print(Hex("71 72 73"));
    const DecodedJpeg page = ReadJpeg(PageFile(1));
    ASSERT_EQ(page.height, 3507);
    const auto bluePixels = [&page](int top) {
        int count = 0;
        for (int y = top; y < top + StampHeight(); ++y)
            for (int x = 2; x < 2 + StampWidth(); ++x) {
                const auto colour = page.At(x, y);
                if (colour[2] > 180 && colour[0] < 140 && colour[1] < 140) ++count;
            }
        return count;
    };
    EXPECT_GT(bluePixels(page.height - 15), 200);
    EXPECT_EQ(bluePixels(page.height - 40), 0); // nothing above it
}

struct MalformedCase {
    const char* name;
    const char* stream;
    std::vector<std::string> files;
    std::vector<uint32_t> kinds;
};

// Streams no sound driver writes: none of them may crash, write outside the
// page, or leave a corrupt file.
TEST_F(PageRendererTest, MalformedStreams) {
    const MalformedCase cases[] = {
        {"a page end without a page start writes nothing", "71 73 73", {}, {2, 3}},
        {"a stream ending inside a page writes nothing", "71 72 93 06 00 FF 00", {}, {2, 4, 3}},
        {"a second page start drops the open page", "71 72 72 73", {"Slide_2.jpg"}, {2, 4, 4, 5, 3}},
        {"positions far off the page are clipped",
         "71 72 92 FF FF 91 FF FF 93 06 00 FF 00 00 00 FF 00 92 00 00 93 06 00 FF 00 00 00 FF 00 73",
         {"Slide_1.jpg"}, {2, 4, 5, 3}},
        {"pixel runs before any page are dropped", "71 93 06 00 FF 00 00 00 FF 00 72 73", {"Slide_1.jpg"},
         {2, 4, 5, 3}},
        {"unknown bytes are ignored", "71 00 FF 60 74 95 72 73", {"Slide_1.jpg"}, {2, 4, 5, 3}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Folder());
        sink.sent.clear();
        Print(Hex(c.stream));
        EXPECT_EQ(WrittenFiles(), c.files) << c.name;
        EXPECT_EQ(sink.Kinds(), c.kinds) << c.name;
        for (const auto& file : c.files) EXPECT_EQ(Identify("%w %h", Folder() + "/" + file), "2496 3507") << c.name;
    }
}

TEST_F(PageRendererTest, PixelRunsAreClippedAtTheRowsEnd) {
    // 40 red pixels from the last column of row 0 must not reach row 1.
    auto stream = Hex("71 72 92 00 00 91 7E 13 93 78 00"); // x = 4990 / 2 = 2495
    for (int i = 0; i < 40; ++i) stream.insert(stream.end(), {0xFF, 0x00, 0x00});
    stream.push_back(0x73);
    Print(stream);
    const DecodedJpeg page = ReadJpeg(PageFile(1));
    EXPECT_TRUE(Near(page.At(0, 1), kWhite));
    EXPECT_TRUE(Near(page.At(20, 2), kWhite));
}

TEST_F(PageRendererTest, SizeChangesInsideAPageAreIgnored) {
    // Paper A3 at 600 dpi asked for inside the first page, landscape inside the second.
    Print(Hex("71 72 27 41 73 72 02 73"));
    EXPECT_EQ(Identify("%w %h", PageFile(1)), "2496 3507");
    EXPECT_EQ(Identify("%w %h", PageFile(2)), "2496 3507");
    // Between pages they count.
    Print(Hex("71 26 45 72 73"));
    EXPECT_EQ(Identify("%w %h", PageFile(1)), "704 496"); // A4 landscape at 60 dpi: 701 wide, padded to 704
}

TEST_F(PageRendererTest, PagesKeepCountingAcrossPagesUntilAReset) {
    Print(Hex("71 72 73 72 73 72 73"));
    EXPECT_EQ(WrittenFiles(), (std::vector<std::string>{"Slide_1.jpg", "Slide_2.jpg", "Slide_3.jpg"}));
    ASSERT_EQ(sink.Kinds(), (std::vector<uint32_t>{2, 4, 5, 4, 5, 4, 5, 3}));
    EXPECT_EQ(sink.sent.back().PageCount(), 3);
    // A reset inside a page does not restart the count.
    std::filesystem::remove_all(Folder());
    Print(Hex("71 72 71 73"));
    EXPECT_EQ(WrittenFiles(), std::vector<std::string>{"Slide_1.jpg"});
}

TEST_F(PageRendererTest, NoNoticesWithoutHostOrPort) {
    renderer.Settings().port = 0;
    Print(Hex("71 72 73"));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(std::filesystem::exists(PageFile(1)));
    renderer.Settings().port = 27777;
    renderer.Settings().host.clear();
    Print(Hex("71 72 73"));
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(PageRendererTest, APageThatCannotBeWrittenIsStillAnnounced) {
    // The folder's place is taken by a file.
    std::filesystem::create_directories(temp.Path());
    { std::ofstream(Folder()) << "not a folder"; }
    Print(Hex("71 72 73"));
    EXPECT_EQ(sink.Kinds(), (std::vector<uint32_t>{2, 4, 5, 3}));
    EXPECT_EQ(sink.sent[2].Path(), PageFile(1));
    EXPECT_NE(log.find("page not written"), std::string::npos) << log;
}

// A FIFO waiting where a page goes would stall the whole print queue.
TEST_F(PageRendererTest, APageNeverWritesIntoAFifo) {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(::mkfifo(PageFile(1).c_str(), 0600), 0);
    Print(Hex("71 72 73 72 73"));
    EXPECT_TRUE(std::filesystem::is_fifo(PageFile(1)));
    EXPECT_EQ(Identify("%w %h", PageFile(2)), "2496 3507");
    EXPECT_EQ(sink.Kinds(), (std::vector<uint32_t>{2, 4, 5, 4, 5, 3}));
}

TEST_F(PageRendererTest, PathsLongerThanTheNoticeCanCarryAreNotWritten) {
    renderer.Settings().fileNamePattern = std::string(250, 'p');
    Print(Hex("71 72 73"));
    EXPECT_TRUE(WrittenFiles().empty());
    ASSERT_EQ(sink.Kinds(), (std::vector<uint32_t>{2, 4, 5, 3}));
    EXPECT_EQ(sink.sent[2].Path().size(), 250u);
}

TEST_F(PageRendererTest, DocumentNamesAreCutOnCharacterBoundaries) {
    Print(Hex("71"), std::string(300, 'a'));
    EXPECT_EQ(sink.sent[0].DocumentName(), std::string(250, 'a'));
    // "é" is two bytes; byte 250 would split it.
    sink.sent.clear();
    Print(Hex("71"), std::string(249, 'a') + "\xC3\xA9" + "bbb");
    EXPECT_EQ(sink.sent[0].DocumentName(), std::string(249, 'a'));
}
