/*
 * Turns captured microphone buffers into Speex packets. The constructor builds the encoder, its
 * bit stream and a preprocessor sized to the encoder's frame, and Open starts the device with a
 * callback into ProcessCapturedBuffer. Each unmuted buffer is fitted to one frame, echo-cancelled
 * against LastPlayedFrame, preprocessed, measured and encoded into encbits_. After
 * CompressedBuffersPerPacket frames, FinishPacket writes the stream out, resets it and hands it to
 * OnBufferFull; while muted the callback calls OnIdle instead. cs_ guards the settings and codec
 * state, and the echo state is touched only under EchoLock, which is taken after cs_.
 */
#include "TACMIn.h"

#include "AudioError.h"
#include "CodecTable.h"
#include "session/WindowMessage.h"

#include <cstring>
#include <vector>

namespace kovira {
namespace {
// Frames whose largest sample stays at or below this count as silence.
constexpr int kVoiceThreshold = 3;
// Suppression level in dB, set again on every SetDenoise call, whether denoise is being turned on
// or off.
constexpr int kNoiseSuppressDb = -40;
constexpr int kEncoderComplexity = 3;
} // namespace

TACMIn::TACMIn(std::unique_ptr<AudioIn> device, int32_t codecId, bool defaultDenoise, bool defaultAGC,
               int singlePacketLengthMS, QObject* feedbackHandle)
    : wave_(std::move(device)), feedbackHandle_(feedbackHandle) {
    // Without Speex the constructor stops here with encstate_ and preprocess_ null: Open then
    // throws, the setters do nothing and the destructor frees nothing.
    if (!LoadSpeexLibrary()) return;
    const SpeexApi& sx = Speex();
    codecId = UsableCodec(codecId); // mode −1 has no Speex mode and would crash the encoder
    sampleRate_ = CodecSampleRate(codecId);
    // Number of 20 ms frames per packet, e.g. 100 ms gives 5. Below 20 ms it is 0, and since
    // FinishPacket runs once the count is at least this value, each frame then becomes its own
    // packet.
    compressedBuffersPerPacket_ = singlePacketLengthMS / 20;
    sx.bits_init(&encbits_);
    encstate_ = sx.encoder_init(sx.lib_get_mode(CodecSpeexModeId(codecId)));
    sx.encoder_ctl(encstate_, SPEEX_SET_SAMPLING_RATE, &sampleRate_);
    // The frame size is read back from the encoder and drives the preprocessor, the device buffer
    // size and the padding in ProcessFrame.
    sx.encoder_ctl(encstate_, SPEEX_GET_FRAME_SIZE, &encframeSize_);
    SetEncoderQuality(CodecEncoderQuality(codecId));
    int complexity = kEncoderComplexity;
    sx.encoder_ctl(encstate_, SPEEX_SET_COMPLEXITY, &complexity);
    // Created only once the frame size is known, and before the Set* calls below, which do nothing
    // while it is null.
    preprocess_ = sx.preprocess_state_init(encframeSize_, sampleRate_);
    SetDenoise(defaultDenoise);
    SetAGC(defaultAGC);
    SetVAD(true);
    // The microphone starts muted, so no frame is encoded until SetMute(false).
    SetMute(true);
    SetEchoCanceller(nullptr);
}

TACMIn::~TACMIn() {
    // Closing first stops device callbacks before the encoder and preprocessor they use are
    // destroyed.
    Close();
    if (encstate_ == nullptr) return;
    const SpeexApi& sx = Speex();
    sx.bits_destroy(&encbits_);
    sx.encoder_destroy(encstate_);
    sx.preprocess_state_destroy(preprocess_);
}

void TACMIn::Open(const AudioDeviceRef& device) {
    if (encstate_ == nullptr) throw AudioError("Speex Library Failed to Load.");
    Close();
    device_ = device;
    wave_->Open(device, sampleRate_, static_cast<size_t>(encframeSize_), numBuffers_,
                [this](const int16_t* samples, size_t count) { ProcessCapturedBuffer(samples, count); });
    active_ = true;
    SetMute(true); // a freshly opened microphone stays silent until its owner unmutes it
}

void TACMIn::Close() {
    // exchange turns a second Close into a no-op, so the level message with 0 is posted once per
    // opened session.
    if (!active_.exchange(false)) return;
    wave_->Close();
    PostWindowMessage(feedbackHandle_, wm::AudioLevelIn, 0, 0);
}

void TACMIn::SetNumBuffers(int count) {
    // Takes effect only while closed, since Open hands the count to the device; it is clamped to
    // 2..64, so 100 becomes 64.
    if (!active_) numBuffers_ = std::clamp(count, 2, 64);
}

void TACMIn::SetDeviceId(const AudioDeviceRef& device) {
    // Reopens only when index or name differs, so an unchanged device keeps running; Open leaves
    // the microphone muted again.
    if (device.index != device_.index || device.name != device_.name) Open(device);
}

int TACMIn::EncoderQuality() {
    std::lock_guard guard(cs_);
    return encQuality_;
}

void TACMIn::SetEncoderQuality(int quality) {
    std::lock_guard guard(cs_);
    if (encstate_ == nullptr) return;
    encQuality_ = quality;
    Speex().encoder_ctl(encstate_, SPEEX_SET_QUALITY, &quality);
}

bool TACMIn::Denoise() { return GetPreprocessorParam(SPEEX_PREPROCESS_GET_DENOISE) != 0; }

void TACMIn::SetDenoise(bool on) {
    std::lock_guard guard(cs_);
    if (preprocess_ == nullptr) return;
    SetPreprocessorParam(SPEEX_PREPROCESS_SET_DENOISE, on ? 1 : 0);
    SetPreprocessorParam(SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, kNoiseSuppressDb);
}

bool TACMIn::AGC() { return GetPreprocessorParam(SPEEX_PREPROCESS_GET_AGC) != 0; }

void TACMIn::SetAGC(bool on) { SetPreprocessorParam(SPEEX_PREPROCESS_SET_AGC, on ? 1 : 0); }

bool TACMIn::VAD() {
    std::lock_guard guard(cs_);
    return preprocess_ != nullptr && vad_;
}

void TACMIn::SetVAD(bool on) {
    std::lock_guard guard(cs_);
    if (preprocess_ != nullptr) vad_ = on;
}

bool TACMIn::Mute() {
    std::lock_guard guard(cs_);
    return mute_;
}

void TACMIn::SetMute(bool on) {
    std::lock_guard guard(cs_);
    mute_ = on;
}

SpeexEchoState* TACMIn::EchoCanceller() {
    std::lock_guard guard(EchoLock());
    return echostate_;
}

void TACMIn::SetEchoCanceller(SpeexEchoState* state) {
    // cs_ is taken before EchoLock, the same order as ProcessCapturedBuffer followed by
    // CancelEcho, keeping a single lock order across both paths.
    std::lock_guard outer(cs_);
    std::lock_guard guard(EchoLock());
    echostate_ = state;
    // The preprocessor receives the echo state pointer itself; nullptr detaches it.
    if (preprocess_ != nullptr) Speex().preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, state);
}

void TACMIn::SetPreprocessorParam(int paramId, int value) {
    std::lock_guard guard(cs_);
    if (preprocess_ != nullptr) Speex().preprocess_ctl(preprocess_, paramId, &value);
}

int TACMIn::GetPreprocessorParam(int paramId) {
    std::lock_guard guard(cs_);
    int value = 0;
    if (preprocess_ != nullptr) Speex().preprocess_ctl(preprocess_, paramId, &value);
    return value;
}

void TACMIn::ProcessCapturedBuffer(const int16_t* samples, size_t count) {
    // cs_ is held for the whole frame, so no setting or codec state changes partway through one.
    std::lock_guard guard(cs_);
    if (!active_ || count == 0) return;
    if (!mute_) {
        ProcessFrame(samples, count);
    } else if (OnIdle) {
        OnIdle(*this);
    }
}

void TACMIn::CancelEcho(const int16_t* recorded, size_t count, int16_t* out) {
    std::lock_guard guard(EchoLock());
    const std::vector<int16_t>& far = LastPlayedFrame();
    // count * 2 == 640 holds only for 320 samples, one 20 ms frame at 16 kHz, and the far-end
    // frame must have the same length.
    if (echostate_ != nullptr && count * 2 == 640 && far.size() == count) {
        Speex().echo_cancellation(echostate_, recorded, far.data(), out);
        return;
    }
    // Without a matching far-end frame the canceller is reset and the recorded samples pass
    // through unchanged.
    if (echostate_ != nullptr) Speex().echo_state_reset(echostate_);
    std::memcpy(out, recorded, count * sizeof(int16_t));
}

void TACMIn::ProcessFrame(const int16_t* samples, size_t count) {
    const SpeexApi& sx = Speex();
    // The encoder and preprocessor work on exactly one frame; a device that
    // delivers anything else is padded or cut rather than read out of bounds.
    std::vector<int16_t> recorded(static_cast<size_t>(encframeSize_), 0);
    // E.g. with a 320-sample frame, a 300-sample buffer gets 20 zeros at the end and a 400-sample
    // buffer loses its last 80.
    std::memcpy(recorded.data(), samples, std::min(count, recorded.size()) * sizeof(int16_t));
    std::vector<int16_t> work(recorded.size());
    CancelEcho(recorded.data(), recorded.size(), work.data());
    sx.preprocess_run(preprocess_, work.data());
    // work.size() * 2 is the frame length in bytes of 16-bit samples.
    const int peak = GetPeakLevel(work.data(), work.size() * 2, 16);
    // Sticky for the packet: one frame above the threshold, or VAD switched off, marks the whole
    // packet as voice.
    currentIsVoice_ = currentIsVoice_ || !vad_ || peak > kVoiceThreshold;
    PostWindowMessage(feedbackHandle_, wm::AudioLevelIn, peak, 1);
    sx.encode_int(encstate_, work.data(), &encbits_);
    // Bytes in the whole bit stream since the last reset, which holds every frame of the current
    // packet.
    const int size = sx.bits_nbytes(&encbits_);
    ++currentCompressedBuffers_;
    if (currentCompressedBuffers_ >= compressedBuffersPerPacket_) FinishPacket(size);
}

void TACMIn::FinishPacket(int size) {
    std::vector<char> packet(static_cast<size_t>(size));
    Speex().bits_write(&encbits_, packet.data(), size);
    Speex().bits_reset(&encbits_);
    // A silent packet is written out and reset like any other but never reaches OnBufferFull.
    if (OnBufferFull && currentIsVoice_)
        OnBufferFull(*this, reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), true);
    currentCompressedBuffers_ = 0;
    currentIsVoice_ = false;
}

} // namespace kovira
