// Mouth-to-ear delay of live audio over loopback: speech goes into A's
// microphone (a PulseAudio pipe source), through A's capture and voice
// connection, the reference server, B's voice connection and player, and out
// of B's speaker (a pipe sink). The delay is the lag at which the heard
// envelope best matches the spoken one (20 ms steps); each iteration reports
// it as its time. The default codec (2) with the room's 200 ms packets.
#include "LiveAudioRig.h"
#include "StockSpeex.h"
#include "support/LocalServices.h"

#include <benchmark/benchmark.h>


namespace {

using namespace kovira;
using namespace std::chrono_literals;

void BM_MouthToEar(benchmark::State& state) {
    const std::string missing = test::LiveAudioRig::MissingTool();
    if (!missing.empty()) {
        state.SkipWithError((missing + " is not installed").c_str());
        return;
    }
    test::LiveAudioRig rig;
    if (const std::string failure = rig.Start(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const std::vector<int16_t> speech = rig.Speech();
    test::MicrophoneFeeder microphone(rig.Path("mic.fifo"));
    test::SpeakerRecorder speaker(rig.Path("spkB.raw"));
    test::AudioClient a(rig.backend, "MicA", "SpeakerA");
    test::AudioClient b(rig.backend, "MicA", "SpeakerB");
    if (speech.empty() || !microphone.Ok() || !speaker.Ok() || !a.Join(rig.links[0]) || !b.Join(rig.links[1])) {
        state.SkipWithError("the live audio rig did not come up");
        return;
    }
    a.audio.SwitchMicrophoneOn();
    test::PumpEventsUntil([&] { return a.audio.VoiceReaderThread()->ACMInActive(); });

    double correlation = 0;
    for (auto _ : state) {
        const size_t start = speaker.Size();
        microphone.Say(speech);
        test::PumpEventsUntil([&] { return microphone.Done(); }, 30s);
        test::PumpEventsUntil([] { return false; }, 2s); // the last packet and the playback queue
        int lag = 0;
        correlation = test::EnvelopeCorrelation(speech, speaker.From(start), test::kRigRate, 75, &lag);
        state.SetIterationTime(lag * 0.020);
    }
    state.counters["envelope_correlation"] = correlation;
    a.audio.SwitchMicrophoneOff();
}
BENCHMARK(BM_MouthToEar)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
