/*
 * Simulates capture and playback devices driven by a virtual clock. Time reaches each device only
 * through Advance, which the backend's AdvanceMs calls one millisecond at a time. A capture device
 * spends accumulated time on whole frames taken from its fed samples. A playback device spends it
 * on whole queued buffers and records what it played. Each device registers with the backend on
 * creation and removes itself on destruction, so the clock only reaches live devices.
 */
#include "MemoryAudio.h"

#include "AudioError.h"

#include <algorithm>

namespace kovira {
namespace {

int64_t DurationUs(size_t samples, int sampleRate) {
    // Integer microseconds for a sample count, for example 320 samples at 16000 Hz give 20000. A
    // rate of 0 yields 0 instead of dividing by zero.
    return sampleRate > 0 ? static_cast<int64_t>(samples) * 1000000 / sampleRate : 0;
}

template <typename T>
void Forget(std::mutex& lock, std::vector<T*>& list, T* device) {
    std::lock_guard guard(lock);
    list.erase(std::remove(list.begin(), list.end(), device), list.end());
}

} // namespace

// ---------------------------------------------------------------- capture

MemoryAudioIn::MemoryAudioIn(MemoryAudioBackend& backend) : backend_(backend) {}

// Unregisters from the backend so later AdvanceMs calls no longer reach this object.
MemoryAudioIn::~MemoryAudioIn() { Forget(backend_.lock_, backend_.inputs_, this); }

void MemoryAudioIn::Open(const AudioDeviceRef& device, int sampleRate, size_t frameSamples, int,
                         FrameReady onFrame) {
    // The injected failure throws before any state changes, so a failed Open leaves an earlier
    // configuration in place.
    if (backend_.failInputOpen != 0) throw AudioError("WaveIn-Open", backend_.failInputOpen);
    std::lock_guard guard(lock_);
    device_ = device;
    sampleRate_ = sampleRate;
    frameSamples_ = frameSamples;
    onFrame_ = std::move(onFrame);
    // Pending samples are kept across Open, so audio fed before opening is heard first. Leftover
    // time from an earlier session is dropped.
    budget_ = 0;
    open_ = true;
}

void MemoryAudioIn::Close() {
    std::lock_guard guard(lock_);
    open_ = false;
    onFrame_ = nullptr;
}

bool MemoryAudioIn::IsOpen() const {
    std::lock_guard guard(lock_);
    return open_;
}

void MemoryAudioIn::Feed(const std::vector<int16_t>& samples) {
    std::lock_guard guard(lock_);
    pending_.insert(pending_.end(), samples.begin(), samples.end());
}

void MemoryAudioIn::Advance(int64_t microseconds) {
    std::unique_lock guard(lock_);
    if (!open_ || frameSamples_ == 0) return;
    budget_ += microseconds;
    const int64_t frameUs = DurationUs(frameSamples_, sampleRate_);
    // Each loop emits one whole frame per frameUs of budget. The remainder carries over, so 30 ms
    // on 20 ms frames gives one frame now and 10 ms toward the next.
    while (open_ && budget_ >= frameUs) {
        budget_ -= frameUs;
        // The frame starts as silence, so a short or empty pending buffer yields a zero-padded
        // frame rather than none.
        std::vector<int16_t> frame(frameSamples_, 0);
        const size_t take = std::min(frame.size(), pending_.size());
        std::copy_n(pending_.begin(), take, frame.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
        FrameReady callback = onFrame_;
        // The callback runs without the lock so it can call Feed or Close on this device. After
        // relocking, the loop re-checks open_.
        guard.unlock();
        if (callback) callback(frame.data(), frame.size());
        guard.lock();
    }
}

// ---------------------------------------------------------------- playback

MemoryAudioOut::MemoryAudioOut(MemoryAudioBackend& backend) : backend_(backend) {}

MemoryAudioOut::~MemoryAudioOut() { Forget(backend_.lock_, backend_.outputs_, this); }

void MemoryAudioOut::Open(const AudioDeviceRef&, int sampleRate, BufferDone onDone) {
    if (backend_.failOutputOpen != 0) throw AudioError("WaveOutOpen", backend_.failOutputOpen);
    std::lock_guard guard(lock_);
    sampleRate_ = sampleRate;
    onDone_ = std::move(onDone);
    budget_ = 0;
    open_ = true;
}

void MemoryAudioOut::Write(std::unique_ptr<PlayedBuffer> buffer) {
    std::lock_guard guard(lock_);
    // Writing to a closed device fails the way a real device with an invalid handle would.
    if (!open_) throw AudioError("WaveOut-Write", audioresult::kInvalidHandle);
    queue_.push_back(std::move(buffer));
}

void MemoryAudioOut::Close() {
    std::lock_guard guard(lock_);
    open_ = false;
    // Buffers still queued are dropped without their done callback.
    queue_.clear();
    onDone_ = nullptr;
}

bool MemoryAudioOut::IsOpen() const {
    std::lock_guard guard(lock_);
    return open_;
}

size_t MemoryAudioOut::Queued() const {
    std::lock_guard guard(lock_);
    return queue_.size();
}

std::vector<int16_t> MemoryAudioOut::Played() const {
    std::lock_guard guard(lock_);
    return played_;
}

std::vector<size_t> MemoryAudioOut::PlayedLengths() const {
    std::lock_guard guard(lock_);
    return lengths_;
}

void MemoryAudioOut::Advance(int64_t microseconds) {
    std::unique_lock guard(lock_);
    if (!open_) return;
    budget_ += microseconds;
    // A buffer finishes only when the budget covers its whole duration, so a 320-sample buffer at
    // 16000 Hz needs 20 ms.
    while (open_ && !queue_.empty() && budget_ >= DurationUs(queue_.front()->samples.size(), sampleRate_)) {
        budget_ -= DurationUs(queue_.front()->samples.size(), sampleRate_);
        std::unique_ptr<PlayedBuffer> buffer = std::move(queue_.front());
        queue_.pop_front();
        played_.insert(played_.end(), buffer->samples.begin(), buffer->samples.end());
        lengths_.push_back(buffer->samples.size());
        BufferDone callback = onDone_;
        guard.unlock();
        if (callback) callback(std::move(buffer));
        guard.lock();
    }
    // Resetting the budget when the queue is empty means a buffer written later starts counting
    // from zero.
    if (queue_.empty()) budget_ = 0; // an idle device plays silence, it does not save up time
}

// ---------------------------------------------------------------- backend

std::unique_ptr<AudioIn> MemoryAudioBackend::CreateIn() {
    auto device = std::make_unique<MemoryAudioIn>(*this);
    std::lock_guard guard(lock_);
    inputs_.push_back(device.get());
    return device;
}

std::unique_ptr<AudioOut> MemoryAudioBackend::CreateOut() {
    auto device = std::make_unique<MemoryAudioOut>(*this);
    std::lock_guard guard(lock_);
    outputs_.push_back(device.get());
    return device;
}

std::vector<MemoryAudioIn*> MemoryAudioBackend::Inputs() const {
    std::lock_guard guard(lock_);
    return inputs_;
}

std::vector<MemoryAudioOut*> MemoryAudioBackend::Outputs() const {
    std::lock_guard guard(lock_);
    return outputs_;
}

void MemoryAudioBackend::AdvanceMs(int milliseconds) {
    // One millisecond at a time, so capture and playback interleave as they would in real time.
    for (int ms = 0; ms < milliseconds; ++ms) {
        // Inputs() returns a copy taken under the backend lock, so no backend lock is held while
        // devices run their callbacks.
        for (MemoryAudioIn* in : Inputs()) in->Advance(1000);
        for (MemoryAudioOut* out : Outputs()) out->Advance(1000);
    }
}

} // namespace kovira
