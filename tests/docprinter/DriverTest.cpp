// The driver side: the stream rastertokovira writes (golden bytes from the
// command table, and read back by the backend's own renderer), and how it
// picks paper, resolution and quality for a page.
#include "docprinter/driver/BoxDownscaler.h"
#include "docprinter/driver/PageSetupMatch.h"
#include "docprinter/driver/PageStreamWriter.h"
#include "docprinter/monitor/PageRenderer.h"

#include "PrinterTestSupport.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kovira::docprinter;
using namespace kovira::test;

// Row 0 is all white and writes nothing. Row 2 is trimmed of its white ends, so only the two
// coloured pixels go out, as one 6-byte run starting at x 1. The second page has no rows and
// writes only its setup and page commands.
TEST(PageStreamWriter, WritesTheCommandsOfAPage) {
    PageStreamWriter writer;
    writer.BeginJob();
    writer.BeginPage({kPaperA4, false, kResolution300, 2});
    const auto white = Fill(4 * 3, 0xFF);
    writer.Row(0, white.data(), 4);
    const auto row = Hex("FFFFFF FF0000 00FF00 FFFFFF");
    writer.Row(2, row.data(), 4);
    writer.EndPage();
    writer.BeginPage({3, true, 4, 4});
    writer.EndPage();
    EXPECT_EQ(ToHex(writer.Bytes()), ToHex(Hex("71 "                  // reset
                                               "25 42 83 72 "         // A4 portrait, 300 dpi, quality 80, page
                                               "92 04 00 91 02 00 "   // y 2 and x 1 in 1/600 inch
                                               "93 06 00 FF0000 00FF00 "
                                               "73 "
                                               "28 45 85 72 73")));   // A3 landscape, 60 dpi, quality 100
}

// Whatever the driver writes, the backend reads back pixel for pixel.
TEST(PageStreamWriter, TheBackendReadsBackEveryPixel) {
    const PageSetup setup{kPaperA4, true, 4, 0}; // A4 landscape at 60 dpi: 701 x 496
    const PageGeometry geometry = ComputePageGeometry(setup.paper, setup.resolution, setup.landscape);
    std::vector<std::vector<uint8_t>> rows;
    PageStreamWriter writer;
    writer.BeginJob();
    writer.BeginPage(setup);
    for (int y = 0; y < geometry.height; ++y) {
        // Each row starts white, so any pixel the pattern skips is expected to come back white.
        std::vector<uint8_t> row(static_cast<size_t>(geometry.width) * 3, 0xFF);
        // The start (y % 7), the trimmed end (y % 11) and the step (1 + y % 5) vary from row to
        // row, giving runs with gaps and ragged edges. Each pixel's value comes from x and y, so a
        // misplaced pixel shows.
        for (int x = y % 7; x < geometry.width - y % 11; x += 1 + y % 5) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
        }
        writer.Row(y, row.data(), geometry.width);
        rows.push_back(std::move(row));
    }
    CollectingSink sink;
    PageRenderer renderer(sink, {});
    renderer.StartDocument(1, "round trip");
    renderer.Write(writer.Bytes()); // the page is still open: its buffer is the page
    ASSERT_TRUE(renderer.State().pageOpen);
    const PageImage& page = renderer.Page();
    ASSERT_EQ(page.Stride(), 704);
    ASSERT_EQ(page.Height(), geometry.height);
    for (int y = 0; y < geometry.height; ++y) {
        // Each row is compared only over its written width, so the padding between 701 and the
        // 704-byte stride is not checked.
        const std::vector<uint8_t> stored(page.Row(y), page.Row(y) + rows[y].size());
        ASSERT_EQ(stored, rows[y]) << "row " << y;
    }
}

TEST(PageSetupMatch, PicksTheNearestPaperAndResolution) {
    struct PaperCase {
        double width, height;
        int paper;
        bool landscape;
    };
    // Swapped width and height pick the same paper in landscape. 600 × 850 matches no size exactly
    // and goes to the nearest one, the same as 595 × 842.
    const PaperCase papers[] = {
        {595, 842, 2, false}, {842, 595, 2, true},  {612, 792, 0, false}, {612, 1008, 1, false},
        {842, 1191, 3, false}, {1191, 842, 3, true}, {600, 850, 2, false},
    };
    for (const auto& c : papers) {
        PageSetup setup;
        MatchPaper(c.width, c.height, setup);
        EXPECT_EQ(setup.paper, c.paper) << c.width << " x " << c.height;
        EXPECT_EQ(setup.landscape, c.landscape) << c.width << " x " << c.height;
    }
    // Resolutions map to indices from 600 down; 72 and 1200 fall outside the list and go to its
    // nearest ends, 4 and 0.
    EXPECT_EQ(MatchResolution(600), 0);
    EXPECT_EQ(MatchResolution(300), 1);
    EXPECT_EQ(MatchResolution(200), 2);
    EXPECT_EQ(MatchResolution(100), 3);
    EXPECT_EQ(MatchResolution(72), 4);
    EXPECT_EQ(MatchResolution(1200), 0);
}

TEST(PageSetupMatch, ReadsChoicesAndScaleFactors) {
    // A value that is not one of the choices gives -1 rather than the nearest index.
    EXPECT_EQ(QualityIndex("50"), 0);
    EXPECT_EQ(QualityIndex("100"), 4);
    EXPECT_EQ(QualityIndex("85"), -1);
    // A number counts only before the dpi suffix; "300x300dpi" reads as 300, and a bare "300"
    // gives 0.
    EXPECT_EQ(ParseDpi("100dpi"), 100u);
    EXPECT_EQ(ParseDpi("300x300dpi"), 300u);
    EXPECT_EQ(ParseDpi("300"), 0u);
    // The factor is the whole quotient and never below 1: 300 to 200 gives 1, and a target of 0 or
    // an upscale also gives 1.
    EXPECT_EQ(DownscaleFactor(300, 100), 3);
    EXPECT_EQ(DownscaleFactor(600, 300), 2);
    EXPECT_EQ(DownscaleFactor(300, 200), 1);
    EXPECT_EQ(DownscaleFactor(300, 0), 1);
    EXPECT_EQ(DownscaleFactor(100, 300), 1);
    // The defaults of the PPD we ship.
    std::ifstream in(KOVIRA_PPD_PATH);
    // The whole shipped PPD is read into one string for PpdDefaultChoice to search.
    const std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(PpdDefaultChoice(ppd, "KoviraQuality"), "80");
    EXPECT_EQ(PpdDefaultChoice(ppd, "Resolution"), "300dpi");
    // An option the PPD lacks gives an empty string.
    EXPECT_EQ(PpdDefaultChoice(ppd, "Missing"), "");
}

TEST(BoxDownscaler, AveragesEachBlock) {
    BoxDownscaler scaler(2, 5); // the fifth column is a partial block: dropped
    EXPECT_EQ(scaler.Width(), 2);
    const auto first = Hex("000000 FFFFFF 0A1420 0A1420 777777");
    const auto second = Hex("FFFFFF 000000 141E28 141E29 777777");
    // AddRow returns true only once two rows, one block's height, have been added.
    EXPECT_FALSE(scaler.AddRow(first.data()));
    ASSERT_TRUE(scaler.AddRow(second.data()));
    // Each block averages four pixels and rounds to nearest. In the first block 00, FF, FF and 00
    // average 127.5, which rounds to 0x80. In the second block, blue 0x20, 0x20, 0x28, 0x29 is 32,
    // 32, 40, 41, averaging 36.25, which becomes 0x24.
    EXPECT_EQ(ToHex({scaler.Row(), scaler.Row() + 6}), ToHex(Hex("808080 0F1924")));
}
