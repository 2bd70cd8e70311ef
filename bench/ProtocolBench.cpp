// Costs on the paths every command takes: building a command, reading
// records and counted strings from a payload, and encoding chat texts.
#include "protocol/Command.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/Records.h"
#include "protocol/TextMessage.h"

#include <benchmark/benchmark.h>

using namespace kovira;

// Times building one whole command stream for payloads of 0, 1 KiB and 64 KiB, so the fixed cost
// of the header can be told apart from the cost of copying the payload.
static void BM_BuildCommandStream(benchmark::State& state) {
    std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        TCommand header = FillCommand(cmd::XSendObjectCommand, 1, 1);
        header.DataSize = static_cast<int32_t>(payload.size());
        auto stream = BuildCommandStream(header, payload.data(), payload.size());
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
    // The byte count adds 22 to each payload, so the 1024 argument reports 1046 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * (state.range(0) + 22));
}
BENCHMARK(BM_BuildCommandStream)->Arg(0)->Arg(1024)->Arg(64 * 1024);

// The payload is zero-filled, and its first 761 bytes are skipped before any record is read.
static void BM_ReadAttendeeList(benchmark::State& state) {
    // A GetClientIDs reply for a room of N attendees.
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> payload(761 * (count + 1));
    for (auto _ : state) {
        MemoryStream stream(payload);
        stream.Skip(761);
        // Reading stops once fewer than sizeof(TClientInfo) bytes remain, so a partial record at
        // the end is never read; the item count still reports N per iteration.
        while (stream.Remaining() >= sizeof(TClientInfo)) {
            auto info = ReadRecord<TClientInfo>(stream);
            NormalizeClientInfo(info);
            benchmark::DoNotOptimize(info.FullName.Text());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAttendeeList)->Arg(30)->Arg(500);

// The hundred identical strings are written once, outside the timed loop, so only ReadUTF8String
// is measured.
static void BM_CountedStrings(benchmark::State& state) {
    MemoryStream source;
    for (int i = 0; i < 100; ++i) WriteUTF8String(source, "a board object caption of moderate length");
    const auto bytes = source.Bytes();
    for (auto _ : state) {
        MemoryStream stream(bytes);
        while (stream.Remaining() > 0) benchmark::DoNotOptimize(ReadUTF8String(stream));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CountedStrings);

static void BM_TextMessageRoundTrip(benchmark::State& state) {
    // Two hundred ASCII characters and two non-ASCII ones, so both encoding and decoding have to
    // handle multi-byte UTF-8.
    const TextMessage message{1, 0, 1, kMessageTypeChat, std::string(200, 'x') + " \u00e9\u20ac"};
    for (auto _ : state) {
        MemoryStream stream(EncodeTextMessage(message));
        benchmark::DoNotOptimize(DecodeTextMessage(stream).text);
    }
}
BENCHMARK(BM_TextMessageRoundTrip);
