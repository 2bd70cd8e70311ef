/*
 * Decodes incoming Speex packets and plays each decoded frame as its own device buffer. Play feeds
 * one packet to the decoder and passes every frame to QueueFrame, which decides under cs_ whether
 * the frame is played whole, shortened by ShortenFrame or dropped, and WriteBuffer hands it to the
 * device. When the device reports a buffer played, BufferDone lowers currentBufCount_, ends
 * catch-up once the queue has drained, and stores the frame as the echo canceller's far-end
 * reference.
 */
#include "TACMOut.h"

#include "AudioError.h"
#include "CodecTable.h"
#include "session/WindowMessage.h"

#include <algorithm>

namespace kovira {
namespace {
constexpr size_t kCatchupStride = 13;
// Zero padding at the end of a packet is shorter than a byte; any real frame is longer.
constexpr int kMinFrameBits = 8;
} // namespace

std::vector<int16_t> ShortenFrame(const int16_t* samples, size_t count) {
    std::vector<int16_t> out;
    out.reserve(count);
    // E.g. 320 samples lose 24 (indices 12, 25, … 311) and keep 296, which play in 18.5 ms at 16
    // kHz instead of 20.
    for (size_t i = 0; i < count; ++i)
        if ((i + 1) % kCatchupStride != 0) out.push_back(samples[i]);
    return out;
}

TACMOut::TACMOut(std::unique_ptr<AudioOut> device, int32_t codecId, int numberOfBuffers, int numberOfCatchupBuffers,
                 int singlePacketLengthMS, QObject* callerHandle)
    : wave_(std::move(device)), callerHandle_(callerHandle) {
    if (!LoadSpeexLibrary()) return;
    const SpeexApi& sx = Speex();
    codecId = UsableCodec(codecId);
    // Packet counts become frame counts: 100 ms packets and 3 buffers give 15 frames.
    numBuffers_ = singlePacketLengthMS * numberOfBuffers / 20;
    numCatchupBuffers_ = singlePacketLengthMS * numberOfCatchupBuffers / 20;
    // Equal to numBuffers_ while no catch-up is running; catch-up lowers it to 1.
    restoreThreshold_ = numBuffers_;
    sampleRate_ = CodecSampleRate(codecId);
    sx.bits_init(&decbits_);
    decstate_ = sx.decoder_init(sx.lib_get_mode(CodecSpeexModeId(codecId)));
    sx.decoder_ctl(decstate_, SPEEX_GET_FRAME_SIZE, &decFrameSize_);
    SetEnhanced(true);
}

TACMOut::~TACMOut() {
    Close();
    if (decstate_ == nullptr) return;
    Speex().bits_destroy(&decbits_);
    Speex().decoder_destroy(decstate_);
}

void TACMOut::Open(const AudioDeviceRef& device) {
    if (decstate_ == nullptr) throw AudioError("Speex Library Failed to Load.");
    Close(); // a second Open must not leave the first device running
    device_ = device;
    {
        // BufferDone ignores buffers once inactive, so a count left over from an earlier session
        // is cleared here.
        std::lock_guard guard(cs_);
        currentBufCount_ = 0;
        restoreThreshold_ = numBuffers_;
    }
    wave_->Open(device, sampleRate_, [this](std::unique_ptr<PlayedBuffer> buffer) { BufferDone(std::move(buffer)); });
    active_ = true;
}

void TACMOut::Close() {
    // After this BufferDone ignores any buffer the device still reports.
    if (!active_.exchange(false)) return;
    wave_->Close();
}

int TACMOut::NumBuffers() {
    std::lock_guard guard(cs_);
    return numBuffers_;
}

int TACMOut::NumCatchupBuffers() {
    std::lock_guard guard(cs_);
    return numCatchupBuffers_;
}

int TACMOut::CurrentBufCount() {
    std::lock_guard guard(cs_);
    return currentBufCount_;
}

int TACMOut::RestoreThreshold() {
    std::lock_guard guard(cs_);
    return restoreThreshold_;
}

uint32_t TACMOut::UID() {
    std::lock_guard guard(cs_);
    return uid_;
}

void TACMOut::SetUID(uint32_t uid) {
    std::lock_guard guard(cs_);
    uid_ = uid;
}

void TACMOut::SetEnhanced(bool on) {
    // Without a decoder the enhanced_ flag is left unchanged as well.
    if (decstate_ == nullptr) return;
    enhanced_ = on;
    int value = on ? 1 : 0;
    Speex().decoder_ctl(decstate_, SPEEX_SET_ENH, &value);
}

void TACMOut::SetDeviceId(const AudioDeviceRef& device) {
    if (device.index != device_.index || device.name != device_.name) Open(device);
}

SpeexEchoState* TACMOut::EchoCanceller() {
    std::lock_guard guard(EchoLock());
    return echostate_;
}

void TACMOut::SetEchoCanceller(SpeexEchoState* state) {
    std::lock_guard guard(EchoLock());
    echostate_ = state;
}

void TACMOut::Play(const uint8_t* compressed, size_t size, bool useCatchup, uint32_t uid) {
    if (!active_ || size == 0 || compressed == nullptr) return;
    const SpeexApi& sx = Speex();
    // The sender encodes all frames of a packet into one bit stream; reading
    // it frame after frame recovers every frame whatever their sizes.
    sx.bits_read_from(&decbits_, reinterpret_cast<const char*>(compressed), static_cast<int>(size));
    std::vector<int16_t> frame(static_cast<size_t>(decFrameSize_));
    while (sx.bits_remaining(&decbits_) >= kMinFrameBits) {
        if (sx.decode_int(decstate_, &decbits_, frame.data()) != 0) break; // end of stream or corrupt
        // The same frame vector is reused for each decode; QueueFrame's paths copy the samples
        // before the next decode overwrites them.
        QueueFrame(frame.data(), frame.size(), useCatchup, uid);
    }
}

void TACMOut::QueueFrame(const int16_t* samples, size_t count, bool useCatchup, uint32_t uid) {
    std::unique_lock guard(cs_);
    const int c = currentBufCount_;
    // Worked case with numBuffers_ 15, numCatchupBuffers_ 15 and catch-up on: at c = 15 the first
    // branch fails, the second queues a shortened frame and sets restoreThreshold_ to 1. After
    // that every frame arriving at c from 2 to 29 is shortened, frames at 30 are dropped, and
    // whole frames resume only once BufferDone brings the count down to 1. Without catch-up any
    // frame arriving at c = 15 is dropped.
    if (c < numBuffers_ && (c <= restoreThreshold_ || !useCatchup)) {
        // The slot is counted before unlocking, so a BufferDone running meanwhile decrements a
        // count that already includes it.
        ++currentBufCount_;
        guard.unlock();
        WriteBuffer(std::vector<int16_t>(samples, samples + count), false, uid);
    } else if (useCatchup && c < numBuffers_ + numCatchupBuffers_) {
        restoreThreshold_ = 1;
        ++currentBufCount_;
        guard.unlock();
        WriteBuffer(ShortenFrame(samples, count), true, uid);
    }
}

void TACMOut::WriteBuffer(std::vector<int16_t> samples, bool shortened, uint32_t uid) {
    auto buffer = std::make_unique<PlayedBuffer>();
    buffer->samples = std::move(samples);
    buffer->uid = uid;
    PostWindowMessage(callerHandle_, wm::AudioLevelOut, shortened ? 1 : 0, uid);
    try {
        wave_->Write(std::move(buffer));
    } catch (...) {
        // A failed write gives back the slot reserved in QueueFrame and passes the error on to
        // Play's caller.
        std::lock_guard guard(cs_);
        --currentBufCount_;
        throw;
    }
}

void TACMOut::BufferDone(std::unique_ptr<PlayedBuffer> buffer) {
    std::lock_guard guard(cs_);
    // Buffers finishing after Close are not counted down; Open resets the count.
    if (!active_) return;
    {
        std::lock_guard echo(EchoLock());
        // Only full 320-sample frames become the far-end reference; shortened 296-sample frames
        // are skipped, so CancelEcho's length check keeps matching.
        if (echostate_ != nullptr && buffer->samples.size() * 2 == 640) LastPlayedFrame() = buffer->samples;
    }
    if (OnBufferPlayed) OnBufferPlayed(*this, *buffer);
    PostWindowMessage(callerHandle_, wm::AudioOutputDropped,
                      GetPeakLevel(buffer->samples.data(), buffer->samples.size() * 2, 16), 1);
    --currentBufCount_;
    // Draining to the threshold ends catch-up: with threshold 1, the count reaching 1 restores it
    // to numBuffers_.
    if (currentBufCount_ <= restoreThreshold_) restoreThreshold_ = numBuffers_;
}

} // namespace kovira
