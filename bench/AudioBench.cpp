// The per-frame cost of live audio on one core: what the capture thread does
// with each 20 ms frame (echo cancelling, preprocessing, encoding), and what
// a player does with each received frame (decoding), for every codec.
#include "audio/CodecTable.h"
#include "audio/MemoryAudio.h"
#include "audio/SpeexLibrary.h"
#include "audio/TACMIn.h"
#include "audio/TACMOut.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace kovira;

std::vector<int16_t> Voice(size_t samples, int rate) {
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<int16_t>(5000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 1330 * t));
    }
    return out;
}

// One captured frame through the whole capture path: echo cancelling (at
// 16 kHz, against a 4096-sample tail), denoise, AGC, encoding, packing.
void BM_CaptureFrame(benchmark::State& state) {
    const auto codec = static_cast<int32_t>(state.range(0));
    MemoryAudioBackend backend;
    auto device = backend.CreateIn();
    auto* in = static_cast<MemoryAudioIn*>(device.get());
    TACMIn capture(std::move(device), codec, true, true, 200, nullptr);
    capture.SetVAD(false);
    size_t bytes = 0;
    capture.OnBufferFull = [&](TACMIn&, const uint8_t*, size_t size, bool) { bytes += size; };
    const int rate = CodecSampleRate(codec);
    SpeexEchoState* echo = Speex().echo_state_init(rate / 50, 4096);
    Speex().echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, const_cast<int*>(&rate));
    {
        std::lock_guard guard(EchoLock());
        LastPlayedFrame() = Voice(static_cast<size_t>(rate / 50), rate);
    }
    capture.SetEchoCanceller(echo);
    capture.Open({});
    capture.SetMute(false);
    const auto frame = Voice(static_cast<size_t>(capture.FrameSize()), rate);
    for (auto _ : state) {
        capture.ProcessCapturedBuffer(frame.data(), frame.size());
        benchmark::ClobberMemory();
    }
    capture.SetEchoCanceller(nullptr);
    Speex().echo_state_destroy(echo);
    (void)in;
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}

// One received 200 ms packet (ten frames) decoded and queued.
void BM_DecodePacket(benchmark::State& state) {
    const auto codec = static_cast<int32_t>(state.range(0));
    MemoryAudioBackend encoderBackend;
    auto inDevice = encoderBackend.CreateIn();
    auto* in = static_cast<MemoryAudioIn*>(inDevice.get());
    TACMIn capture(std::move(inDevice), codec, false, false, 200, nullptr);
    std::vector<uint8_t> packet;
    capture.OnBufferFull = [&](TACMIn&, const uint8_t* data, size_t size, bool) { packet.assign(data, data + size); };
    capture.SetVAD(false);
    capture.Open({});
    capture.SetMute(false);
    in->Feed(Voice(static_cast<size_t>(CodecSampleRate(codec) / 5), CodecSampleRate(codec)));
    encoderBackend.AdvanceMs(200);

    MemoryAudioBackend backend;
    auto device = backend.CreateOut();
    auto* out = static_cast<MemoryAudioOut*>(device.get());
    TACMOut player(std::move(device), codec, 5, 5, 200, nullptr);
    player.Open({});
    for (auto _ : state) {
        player.Play(packet.data(), packet.size(), false, 1);
        state.PauseTiming();
        out->Advance(1000000); // play them out so the queue never fills
        state.ResumeTiming();
    }
    state.counters["frames_per_packet"] = 10;
}

BENCHMARK(BM_CaptureFrame)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodePacket)->DenseRange(1, 9)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
