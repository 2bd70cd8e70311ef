/*
 * Talks to a PulseAudio server in two ways. Device listing and volume use a short-lived main loop
 * and context that give up after a fixed deadline. Streams use the simple API, with one worker
 * thread per open device. A device reference is resolved against a list of shown names whose first
 * entry is "Default"; the entry at that position maps to a server name, and the default entry maps
 * to the server's default device. Capture delivers fixed-size frames to a callback. Playback
 * drains a locked queue and reports each buffer after the server accepts it.
 */
#include "PulseAudio.h"

#include "AudioError.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kovira {
namespace {

constexpr const char* kDefaultDeviceName = "Default";
// Frames the server holds ahead of the speaker: enough to ride out
// scheduling hiccups, short enough to keep the talk interactive.
constexpr uint32_t kPlaybackFramesAhead = 4;

// ---------------------------------------------------------------- listing

struct ListState {
    bool sources = false;
    bool done = false;
    PulseDeviceList list;
};

void OnSource(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto* state = static_cast<ListState*>(user);
    if (eol != 0) {
        state->done = true;
        return;
    }
    // Monitor sources have a valid sink index and are skipped. Descriptions and names are pushed
    // together, so the two lists stay index-aligned.
    if (info->monitor_of_sink != PA_INVALID_INDEX) return; // a sink's monitor is no microphone
    state->list.descriptions.emplace_back(info->description != nullptr ? info->description : info->name);
    state->list.names.emplace_back(info->name);
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* state = static_cast<ListState*>(user);
    if (eol != 0) {
        state->done = true;
        return;
    }
    // When a sink has no description, its server name is shown instead.
    state->list.descriptions.emplace_back(info->description != nullptr ? info->description : info->name);
    state->list.names.emplace_back(info->name);
}

// Queries and volume changes run on the window's thread (the settings
// window lists devices): a sound server that stops answering must not hang it.
constexpr std::chrono::seconds kQueryTimeLimit{3};
using Deadline = std::chrono::steady_clock::time_point;

Deadline QueryDeadline() { return std::chrono::steady_clock::now() + kQueryTimeLimit; }

// One round of the loop, waiting no later than `deadline`; false once it has
// passed or the loop failed.
bool IterateBefore(pa_mainloop* loop, Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // pa_mainloop_prepare takes its timeout in microseconds. A deadline that has already passed
    // stops the caller's loop before any further wait.
    if (left.count() <= 0) return false;
    return pa_mainloop_prepare(loop, static_cast<int>(left.count())) >= 0 && pa_mainloop_poll(loop) >= 0 &&
           pa_mainloop_dispatch(loop) >= 0;
}

bool WaitReady(pa_mainloop* loop, pa_context* context, Deadline deadline) {
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(context);
        if (s == PA_CONTEXT_READY) return true;
        // A failed or terminated context ends the wait at once instead of running until the
        // deadline.
        if (!PA_CONTEXT_IS_GOOD(s)) return false;
        if (!IterateBefore(loop, deadline)) return false;
    }
}

std::string PulseName(const AudioDeviceRef& device, bool sources) {
    const PulseDeviceList list = ListPulseDevices(sources);
    std::vector<std::string> shown{kDefaultDeviceName};
    shown.insert(shown.end(), list.descriptions.begin(), list.descriptions.end());
    // The shown list matches what ListInputs and ListOutputs present, so index 0 is the default
    // entry. For example, with shown {"Default", "Mic A", "Mic B"}, position 2 selects names[1].
    const int position = ResolveDevice(device, shown);
    // A position of 0 or less yields an empty name, which OpenStream and VolumeTarget treat as the
    // server default.
    if (position <= 0) return {};
    // A position past the real devices, such as one that has since disappeared, is reported as a
    // bad device id.
    if (static_cast<size_t>(position) > list.names.size())
        throw AudioError(sources ? "WaveIn-Open" : "WaveOutOpen", audioresult::kBadDeviceId);
    return list.names[static_cast<size_t>(position) - 1];
}

pa_simple* OpenStream(const AudioDeviceRef& device, int sampleRate, bool record, const pa_buffer_attr& attr) {
    // The stream is mono, signed 16-bit little-endian, which is why the byte counts elsewhere are
    // samples times 2.
    const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<uint32_t>(sampleRate), 1};
    const std::string name = PulseName(device, record);
    int error = 0;
    // A null device name lets the server choose its default device.
    pa_simple* stream = pa_simple_new(nullptr, "Kovira Live", record ? PA_STREAM_RECORD : PA_STREAM_PLAYBACK,
                                      name.empty() ? nullptr : name.c_str(), record ? "Microphone" : "Speaker",
                                      &format, nullptr, &attr, &error);
    if (stream == nullptr)
        throw AudioError(std::string(record ? "WaveIn-Open" : "WaveOutOpen") + " " + pa_strerror(error));
    return stream;
}

// ---------------------------------------------------------------- capture

class PulseAudioIn : public AudioIn {
public:
    ~PulseAudioIn() override { Close(); }

    void Open(const AudioDeviceRef& device, int sampleRate, size_t frameSamples, int numBuffers,
              FrameReady onFrame) override {
        // Reopening first stops any earlier thread and stream.
        Close();
        const uint32_t frameBytes = static_cast<uint32_t>(frameSamples * 2);
        pa_buffer_attr attr{};
        // Server-side capture holds at least two frames. For example, 320-sample frames with 4
        // buffers give 640-byte fragments and a 2560-byte maximum. A value of -1 leaves that field
        // to the server's default.
        attr.maxlength = frameBytes * static_cast<uint32_t>(std::max(numBuffers, 2));
        attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = frameBytes;
        stream_ = OpenStream(device, sampleRate, true, attr);
        stop_ = false;
        // The thread starts only after stream_ and stop_ are set, because Run reads both.
        thread_ = std::thread([this, frameSamples, onFrame = std::move(onFrame)] { Run(frameSamples, onFrame); });
    }

    void Close() override {
        stop_ = true;
        // Joining can wait for a pa_simple_read already blocked inside Run, since stop_ is only
        // checked between reads.
        if (thread_.joinable()) thread_.join();
        if (stream_ != nullptr) pa_simple_free(stream_);
        stream_ = nullptr;
    }

private:
    void Run(size_t frameSamples, const FrameReady& onFrame) {
        std::vector<int16_t> frame(frameSamples);
        while (!stop_) {
            int error = 0;
            // A read error ends the thread silently; no further frames are delivered until the
            // device is reopened.
            if (pa_simple_read(stream_, frame.data(), frame.size() * 2, &error) < 0) break;
            // stop_ is checked again after the blocking read, so a frame that arrives while Close
            // is running is not handed on.
            if (!stop_ && onFrame) onFrame(frame.data(), frame.size());
        }
    }

    pa_simple* stream_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// ---------------------------------------------------------------- playback

class PulseAudioOut : public AudioOut {
public:
    ~PulseAudioOut() override { Close(); }

    void Open(const AudioDeviceRef& device, int sampleRate, BufferDone onDone) override {
        Close();
        // One 20 ms frame in bytes, for example 16000 Hz gives 320 samples, which is 640 bytes.
        // The server's target is four such frames, about 80 ms.
        const uint32_t frameBytes = static_cast<uint32_t>(sampleRate / 50 * 2);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = frameBytes * kPlaybackFramesAhead;
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = frameBytes;
        attr.fragsize = static_cast<uint32_t>(-1);
        stream_ = OpenStream(device, sampleRate, false, attr);
        {
            std::lock_guard guard(lock_);
            // stop_ is reset under the lock because Run and Write read it under the same lock.
            stop_ = false;
        }
        thread_ = std::thread([this, onDone = std::move(onDone)] { Run(onDone); });
    }

    void Write(std::unique_ptr<PlayedBuffer> buffer) override {
        std::lock_guard guard(lock_);
        // Writes after Close, or before any Open, throw instead of queueing buffers that no thread
        // would drain.
        if (stream_ == nullptr || stop_) throw AudioError("WaveOut-Write", audioresult::kInvalidHandle);
        queue_.push_back(std::move(buffer));
        wake_.notify_one();
    }

    void Close() override {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
            // Clearing the queue under the lock discards pending buffers without calling onDone.
            // notify_all then wakes Run to see stop_.
            queue_.clear();
        }
        wake_.notify_all();
        // Joining can wait for a pa_simple_write already in progress, because that call blocks
        // until the server takes the data.
        if (thread_.joinable()) thread_.join();
        if (stream_ != nullptr) pa_simple_free(stream_);
        stream_ = nullptr;
    }

private:
    void Run(const BufferDone& onDone) {
        for (;;) {
            std::unique_ptr<PlayedBuffer> buffer;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
                // stop_ is tested before the queue, so Close wins even when buffers are waiting.
                if (stop_) return;
                buffer = std::move(queue_.front());
                queue_.pop_front();
            }
            int error = 0;
            // The write happens outside the lock, so Write can keep queueing while the server
            // blocks. A write error ends the thread without reporting the buffer.
            if (pa_simple_write(stream_, buffer->samples.data(), buffer->samples.size() * 2, &error) < 0) return;
            // The buffer is reported only after the server has accepted it, which keeps the
            // caller's count of outstanding buffers close to what the server holds.
            if (onDone) onDone(std::move(buffer));
        }
    }

    pa_simple* stream_ = nullptr;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::deque<std::unique_ptr<PlayedBuffer>> queue_;
    std::thread thread_;
};

std::vector<std::string> WithDefault(const PulseDeviceList& list) {
    std::vector<std::string> shown{kDefaultDeviceName};
    shown.insert(shown.end(), list.descriptions.begin(), list.descriptions.end());
    return shown;
}

// One short-lived connection to the server for a query or a change.
class PulseContext {
public:
    // context_ is built from loop_ in this initializer list, so loop_ must stay declared before
    // it. ready_ is true only when connect succeeded and the context reached READY before the
    // deadline.
    PulseContext() : loop_(pa_mainloop_new()), context_(pa_context_new(pa_mainloop_get_api(loop_), "Kovira Live")) {
        ready_ = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                 WaitReady(loop_, context_, deadline_);
    }
    ~PulseContext() {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    bool Ready() const { return ready_; }
    pa_context* Context() { return context_; }
    // Runs the loop until the operation is done.
    bool Wait(pa_operation* op) {
        if (op == nullptr) return false;
        // The loop runs until the operation leaves RUNNING or the shared deadline passes. The same
        // deadline covers connecting and every later Wait on this object.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && IterateBefore(loop_, deadline_)) {}
        // An operation that timed out is cancelled so its callback cannot fire after the query
        // state on the caller's stack is gone.
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

private:
    // One deadline, taken at construction, bounds the whole life of this connection.
    Deadline deadline_ = QueryDeadline();
    pa_mainloop* loop_;
    pa_context* context_;
    bool ready_ = false;
};

struct VolumeQuery {
    pa_cvolume volume{};
    bool found = false;
};

template <typename Info>
void OnVolume(pa_context*, const Info* info, int eol, void* user) {
    // The end-of-list call, and a call without info, leave the query untouched; found becomes true
    // only when a matching device answered.
    if (eol != 0 || info == nullptr) return;
    auto* query = static_cast<VolumeQuery*>(user);
    query->volume = info->volume;
    query->found = true;
}

// The success flag is ignored. Completion is judged only by the operation state in
// PulseContext::Wait.
void OnSuccess(pa_context*, int, void*) {}

// The PulseAudio name of a device, "@DEFAULT_SOURCE@" / "@DEFAULT_SINK@" for the default.
std::string VolumeTarget(bool input, const AudioDeviceRef& device) {
    const std::string name = PulseName(device, input);
    if (!name.empty()) return name;
    return input ? "@DEFAULT_SOURCE@" : "@DEFAULT_SINK@";
}

} // namespace

// Resolving the device name opens a second, separate connection through ListPulseDevices, which
// has its own deadline.
int PulseAudioBackend::Volume(bool input, const AudioDeviceRef& device) {
    try {
        PulseContext pulse;
        if (!pulse.Ready()) return -1;
        VolumeQuery query;
        const std::string name = VolumeTarget(input, device);
        pa_operation* op = input ? pa_context_get_source_info_by_name(pulse.Context(), name.c_str(),
                                                                      OnVolume<pa_source_info>, &query)
                                 : pa_context_get_sink_info_by_name(pulse.Context(), name.c_str(),
                                                                    OnVolume<pa_sink_info>, &query);
        if (!pulse.Wait(op) || !query.found) return -1;
        // The average channel volume is rounded to the nearest percent of PA_VOLUME_NORM. For
        // example, 49152 gives 75, and values above normal give more than 100.
        return static_cast<int>((static_cast<uint64_t>(pa_cvolume_avg(&query.volume)) * 100 + PA_VOLUME_NORM / 2) /
                                PA_VOLUME_NORM);
    } catch (const AudioError&) {
        return -1;
    }
}

bool PulseAudioBackend::SetVolume(bool input, const AudioDeviceRef& device, int percent) {
    try {
        PulseContext pulse;
        if (!pulse.Ready()) return false;
        pa_cvolume volume;
        pa_cvolume_set(&volume, 1,
                       static_cast<pa_volume_t>(static_cast<uint64_t>(std::clamp(percent, 0, 100)) * PA_VOLUME_NORM / 100));
        const std::string name = VolumeTarget(input, device);
        pa_operation* op = input ? pa_context_set_source_volume_by_name(pulse.Context(), name.c_str(), &volume,
                                                                        OnSuccess, nullptr)
                                 : pa_context_set_sink_volume_by_name(pulse.Context(), name.c_str(), &volume,
                                                                      OnSuccess, nullptr);
        // The result reflects only that the server completed the operation before the deadline.
        return pulse.Wait(op);
    } catch (const AudioError&) {
        return false;
    }
}

PulseDeviceList ListPulseDevices(bool sources) {
    ListState state;
    state.sources = sources;
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Kovira Live");
    const Deadline deadline = QueryDeadline();
    // PA_CONTEXT_NOAUTOSPAWN means a missing server gives an empty list rather than starting one.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 && WaitReady(loop, context, deadline)) {
        pa_operation* op = sources ? pa_context_get_source_info_list(context, OnSource, &state)
                                   : pa_context_get_sink_info_list(context, OnSink, &state);
        // Iteration stops when the end-of-list callback sets done, the operation could not be
        // created, or the deadline passes.
        while (op != nullptr && !state.done && IterateBefore(loop, deadline)) {}
        if (op != nullptr) {
            // A timed-out listing is cancelled before the state it writes into goes out of scope.
            // Entries gathered so far are still returned.
            if (!state.done) pa_operation_cancel(op);
            pa_operation_unref(op);
        }
    }
    // Teardown runs on every path, including a failed connect.
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return state.list;
}

std::unique_ptr<AudioIn> PulseAudioBackend::CreateIn() { return std::make_unique<PulseAudioIn>(); }
std::unique_ptr<AudioOut> PulseAudioBackend::CreateOut() { return std::make_unique<PulseAudioOut>(); }
// "Default" is prepended so list positions line up with PulseName's shown list.
std::vector<std::string> PulseAudioBackend::ListInputs() { return WithDefault(ListPulseDevices(true)); }
std::vector<std::string> PulseAudioBackend::ListOutputs() { return WithDefault(ListPulseDevices(false)); }

} // namespace kovira
