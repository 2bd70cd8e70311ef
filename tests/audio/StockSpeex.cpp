/*
 * Reference Speex encoding and decoding called straight on libspeex, plus measurements for
 * comparing two recordings. The encoder packs several frames into one SpeexBits stream as a single
 * packet, and the decoder reads frames back from one buffer until a frame fails or maxFrames is
 * reached. TestTone gives a sine with a 3 Hz tremolo. EnvelopeCorrelation turns both signals into
 * 20 ms RMS envelopes and tries each lag up to the limit for the best Pearson correlation, which
 * stays meaningful after a lossy codec and a delay. Energy is the mean square of the samples.
 */
#include "StockSpeex.h"

#include <speex/speex.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kovira::test {

std::vector<uint8_t> StockEncodePacket(int speexModeId, int quality, const std::vector<int16_t>& samples,
                                       int frames) {
    void* state = speex_encoder_init(speex_lib_get_mode(speexModeId));
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    int frameSize = 0;
    // The frame size is asked of the encoder instead of assumed; for wideband it is 320 samples
    // (20 ms at 16 kHz).
    speex_encoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frameSize);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> frame(static_cast<size_t>(frameSize));
    for (int f = 0; f < frames; ++f) {
        // Missing samples are zero-padded and extra ones ignored: with frames 2, frame size 320
        // and 500 samples, positions 500 to 639 of the second frame are zeros.
        for (int i = 0; i < frameSize; ++i) {
            const size_t at = static_cast<size_t>(f * frameSize + i);
            frame[static_cast<size_t>(i)] = at < samples.size() ? samples[at] : 0;
        }
        // The bits are never reset between frames, so every frame is appended to the same stream,
        // and the packet is their concatenation rounded up to whole bytes.
        speex_encode_int(state, frame.data(), &bits);
    }
    std::vector<uint8_t> packet(static_cast<size_t>(speex_bits_nbytes(&bits)));
    speex_bits_write(&bits, reinterpret_cast<char*>(packet.data()), static_cast<int>(packet.size()));
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    return packet;
}

std::vector<int16_t> StockDecodePacket(int speexModeId, const uint8_t* data, size_t size, int maxFrames) {
    void* state = speex_decoder_init(speex_lib_get_mode(speexModeId));
    int frameSize = 0;
    speex_decoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frameSize);
    SpeexBits bits;
    speex_bits_init(&bits);
    speex_bits_read_from(&bits, reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<int16_t> out;
    std::vector<int16_t> frame(static_cast<size_t>(frameSize));
    for (int f = 0; f < maxFrames; ++f) {
        // A non-zero return (end of stream or a corrupt frame) stops decoding, and the frames
        // decoded before it are kept.
        if (speex_decode_int(state, &bits, frame.data()) != 0) break;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(state);
    return out;
}

std::vector<int16_t> TestTone(int sampleRate, int milliseconds, double frequency, int amplitude) {
    // The multiply comes before the divide so whole samples are not lost: 16000 Hz and 100 ms give
    // 1600 samples.
    const size_t count = static_cast<size_t>(sampleRate) * static_cast<size_t>(milliseconds) / 1000;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The envelope swings between 0.1 and 1.0 three times a second. The level never reaches
        // zero but differs clearly from one 20 ms frame to the next, and peaks stay at the
        // amplitude, so 8000 fits in int16.
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 3.0 * t);
        out[i] = static_cast<int16_t>(amplitude * envelope * std::sin(2 * M_PI * frequency * t));
    }
    return out;
}

namespace {
std::vector<double> Envelope(const std::vector<int16_t>& samples, int sampleRate) {
    // Each envelope point covers rate / 50 samples (320 at 16 kHz), and a trailing partial frame
    // is dropped.
    const size_t frame = static_cast<size_t>(sampleRate / 50);
    std::vector<double> out;
    for (size_t at = 0; at + frame <= samples.size(); at += frame) {
        double sum = 0;
        // Samples are squared as doubles so a frame's sum cannot overflow an integer.
        for (size_t i = at; i < at + frame; ++i) sum += double(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / frame));
    }
    return out;
}

double Pearson(const std::vector<double>& a, const std::vector<double>& b, size_t lag) {
    // Only overlapping points are compared: n is the length of a, or of b minus the lag, whichever
    // is smaller, and 0 when the lag reaches past b. Fewer than 5 points count as no correlation.
    const size_t n = std::min(a.size(), b.size() > lag ? b.size() - lag : 0);
    if (n < 5) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i + lag];
    ma /= n;
    mb /= n;
    double num = 0, da = 0, db = 0;
    for (size_t i = 0; i < n; ++i) {
        num += (a[i] - ma) * (b[i + lag] - mb);
        da += (a[i] - ma) * (a[i] - ma);
        db += (b[i + lag] - mb) * (b[i + lag] - mb);
    }
    // A flat envelope has zero variance; returning 0 avoids dividing by zero.
    return da > 0 && db > 0 ? num / std::sqrt(da * db) : 0;
}
} // namespace

double EnvelopeCorrelation(const std::vector<int16_t>& reference, const std::vector<int16_t>& heard, int sampleRate,
                           int maxLagFrames, int* bestLagFrames) {
    const std::vector<double> a = Envelope(reference, sampleRate);
    const std::vector<double> b = Envelope(heard, sampleRate);
    // Starting at -1 lets the first lag win. Because the comparison is strict, the earliest of
    // several equal lags is the one reported.
    double best = -1;
    for (int lag = 0; lag <= maxLagFrames; ++lag) {
        const double r = Pearson(a, b, static_cast<size_t>(lag));
        if (r > best) {
            best = r;
            if (bestLagFrames != nullptr) *bestLagFrames = lag;
        }
    }
    return best;
}

double Energy(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    // An empty signal gives 0 instead of dividing by zero.
    return samples.empty() ? 0 : sum / samples.size();
}

} // namespace kovira::test
