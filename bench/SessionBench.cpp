// The session connection's two hot paths: commands from the socket through
// the reader to a handler on the main thread, and the writer's pacing.
#include "protocol/CommandIds.h"
#include "session/ReaderThread.h"
#include "session/WriterThread.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace kovira;

namespace {

std::vector<uint8_t> Commands(size_t count, size_t payloadSize) {
    TCommand header{};
    header.CommandID = cmd::TextMessage;
    header.DataSize = static_cast<int32_t>(payloadSize);
    std::vector<uint8_t> one(sizeof header + payloadSize, 0x41);
    std::memcpy(one.data(), &header, sizeof header);
    std::vector<uint8_t> all;
    all.reserve(one.size() * count);
    for (size_t i = 0; i < count; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
}

// Commands per second from a loopback socket to a main-thread handler.
void BM_DispatchToMainThread(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    constexpr size_t kBatch = 20000;
    const auto bytes = Commands(kBatch, payload);
    for (auto _ : state) {
        auto [client, server] = TcpSocket::Pair();
        size_t handled = 0;
        QEventLoop loop;
        TReaderThread counted(client, [&](CommandFrame&) {
            if (++handled == kBatch) loop.quit();
        }, nullptr);
        std::thread producer([&, socket = &server] { socket->WriteAll(bytes.data(), bytes.size()); });
        counted.Start();
        loop.exec();
        producer.join();
        counted.Stop();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}
BENCHMARK(BM_DispatchToMainThread)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rate the writer actually achieves at the normal connection setting.
void BM_WriterPacingRate(benchmark::State& state) {
    constexpr int32_t kRate = 1743531;
    // Thirty slices: three seconds at this rate.
    const std::vector<uint8_t> buffer(static_cast<size_t>(kRate / 10) * 30, 0x5A);
    for (auto _ : state) {
        size_t sent = 0;
        TVCRWriterThread writer(
            [&](const uint8_t*, size_t size) {
                sent += size;
                return true;
            },
            nullptr);
        writer.SetBytesPerSecond(kRate);
        const auto started = std::chrono::steady_clock::now();
        writer.SendStream(buffer);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.counters["bytes_per_second"] = static_cast<double>(sent) / seconds;
        state.counters["deviation_percent"] = (static_cast<double>(sent) / seconds / kRate - 1.0) * 100.0;
    }
}
BENCHMARK(BM_WriterPacingRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
