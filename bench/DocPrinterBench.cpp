// The document printer's backend: pages per second from the page-command
// stream to a JPEG file, A4 at 300 dpi (2496 x 3507 pixels), with a page
// that looks like printed text (45 lines of glyph-like strokes) and a red
// picture, as rastertokovira writes it.
#include "docprinter/driver/PageStreamWriter.h"
#include "docprinter/monitor/JpegFile.h"
#include "docprinter/monitor/PageRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kovira::docprinter;

namespace {

class NoNotices : public NoticeSink {
public:
    void Send(std::string_view, uint32_t, const NoticeBytes&) override {}
};

// One page's stream, without the job's reset.
std::vector<uint8_t> TextPageStream(int quality) {
    const PageSetup setup{kPaperA4, false, kResolution300, quality};
    const PageGeometry page = ComputePageGeometry(setup.paper, setup.resolution, setup.landscape);
    PageStreamWriter writer;
    writer.BeginPage(setup);
    uint32_t seed = 12345;
    std::vector<uint8_t> row(static_cast<size_t>(page.width) * 3);
    for (int y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0xFF);
        const bool textLine = y > 300 && y < page.height - 300 && (y % 66) < 28;
        for (int x = 300; textLine && x < page.width - 300; ++x) {
            seed = seed * 1103515245 + 12345;
            if ((seed >> 16) % 3 == 0) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0x10;
        }
        for (int x = 1600; y > 400 && y < 1000 && x < 2100; ++x) {
            row[3 * x] = 0xE0;
            row[3 * x + 1] = 0x20;
            row[3 * x + 2] = 0x20;
        }
        writer.Row(y, row.data(), page.width);
    }
    writer.EndPage();
    return std::move(writer.Bytes());
}

std::string BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "kovira-docprinter-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Stream in, JPEG file out: everything the backend does for a page.
void BM_PagesToJpegFiles(benchmark::State& state) {
    const auto stream = TextPageStream(static_cast<int>(state.range(0)));
    NoNotices notices;
    PageRenderer renderer(notices, {});
    renderer.Settings() = {BenchFolder(), "Bench_", "", 0};
    renderer.StartDocument(1, "bench");
    renderer.Write(std::vector<uint8_t>{0x71});
    for (auto _ : state) renderer.Write(stream);
    renderer.EndDocument();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_PagesToJpegFiles)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The stream alone into the page buffer (the page is never ended).
void BM_StreamIntoPage(benchmark::State& state) {
    auto stream = TextPageStream(2);
    stream.pop_back(); // no page end: nothing is encoded
    NoNotices notices;
    PageRenderer renderer(notices, {});
    renderer.StartDocument(1, "bench");
    for (auto _ : state) renderer.Write(stream);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_StreamIntoPage)->Unit(benchmark::kMillisecond);

// The JPEG encoding and file write of a finished page alone.
void BM_EncodePage(benchmark::State& state) {
    auto stream = TextPageStream(2);
    stream.pop_back();
    NoNotices notices;
    PageRenderer renderer(notices, {});
    renderer.StartDocument(1, "bench");
    renderer.Write(stream);
    const std::string path = BenchFolder() + "/encoded.jpg";
    for (auto _ : state) benchmark::DoNotOptimize(WriteJpegFile(path, renderer.Page(), 80));
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_EncodePage)->Unit(benchmark::kMillisecond);

} // namespace
