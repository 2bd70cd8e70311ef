// Whiteboard painting: one received stroke on a crowded board (painted onto
// the cached picture alone) against a full redraw, and object stream parsing.
#include "whiteboard/ActivePaintBox.h"
#include "whiteboard/wire/PaintObjectRecord.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace kovira;
using namespace kovira::whiteboard;

namespace {

// Every generated stroke is sized to fit this board, and 200 points is also the stroke's width in
// pixels.
constexpr int kWidth = 1280, kHeight = 960, kStrokePoints = 200;

// A smooth wave of 200 points somewhere on the board, different per seed.
std::vector<uint8_t> StrokeStream(int seed, int32_t objectID) {
    PaintObjectRecord r;
    r.objectID = objectID;
    r.userID = 5;
    r.typ = ptFreeHand;
    r.penWidth = 2 + seed % 4;
    // Only the low 24 bits of the product are kept, so the top byte of the colour is always zero.
    r.penColor = (seed * 2654435761u) & 0x00FFFFFF;
    r.text.clear();
    r.font = FontBlock{"Tahoma", 12, 1, 0, -16, 0};
    std::vector<WirePoint> points;
    // x0 is below 980, so x0 + 200 stays under 1280. y0 lies from 50 to 909, and the ±40 wave
    // keeps it inside 960. For seed 12345 this gives x0 = 885 and y0 = 595.
    const int x0 = (seed * 97) % (kWidth - 300), y0 = (seed * 61) % (kHeight - 100) + 50;
    for (int i = 0; i < kStrokePoints; ++i)
        points.push_back({x0 + i, y0 + int(40 * std::sin((i + seed) / 15.0))});
    // The bounding box spans the 200 points across and the wave's ±40 up and down.
    r.x = x0; r.x2 = x0 + kStrokePoints;
    r.y = y0 - 40; r.y2 = y0 + 40;
    r.handPoints = std::move(points);
    MemoryStream out;
    WritePaintObjectRecord(out, r);
    return out.TakeBytes();
}

std::unique_ptr<TActivePaintBox> CrowdedBoard(int objects) {
    auto board = std::make_unique<TActivePaintBox>(1, nullptr, 0, 5, kWidth, kHeight, "bench", QString(), false, 0);
    board->SetBoardLoaded(true);
    // The crowd uses object IDs 1 to N from user 5, and all of it is added while the board is not
    // painting.
    for (int i = 0; i < objects; ++i) {
        MemoryStream stream(StrokeStream(i, i + 1));
        board->ProcessObjectFromStream(&stream, 5, i + 1, false);
    }
    board->SetPaintingOff(false); // one full redraw builds the cache
    return board;
}

void BM_ReceiveOneStroke(benchmark::State& state) {
    auto board = CrowdedBoard(int(state.range(0)));
    const std::vector<uint8_t> bytes = StrokeStream(12345, 0);
    // Received strokes take IDs from one million upward, so they never clash with the crowd's IDs.
    // The board gains one object per iteration, which is why the iterations are fixed at 300.
    int32_t next = 1'000'000;
    for (auto _ : state) {
        MemoryStream stream(bytes);
        board->ProcessObjectFromStream(&stream, 9, next++, true);
    }
    // This is read after the loop, so the count includes the strokes that the iterations added.
    state.counters["objects"] = double(board->ObjectsCount());
}
BENCHMARK(BM_ReceiveOneStroke)->Arg(1000)->Arg(5000)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
    auto board = CrowdedBoard(int(state.range(0)));
    // This redraws the same crowd as above, for comparison with the cost of painting one stroke.
    for (auto _ : state) board->RedrawBoard();
}
BENCHMARK(BM_FullRedraw)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ParseObjectStream(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StrokeStream(7, 1);
    for (auto _ : state) {
        MemoryStream stream(bytes);
        // Only parsing is measured here, with no board involved.
        benchmark::DoNotOptimize(ReadPaintObjectRecord(stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseObjectStream);

} // namespace

int main(int argc, char** argv) {
    // QApplication needs a platform before it is constructed. Offscreen is set only when none is
    // given, so a platform chosen by the caller still wins.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application object exists before any benchmark creates a board, which is why this file
    // has its own main.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
