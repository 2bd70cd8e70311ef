#pragma once

// Splits the page-command stream into commands, parameters and pixels. The
// driver writes the stream in whatever pieces it likes, so every state (a
// half-read parameter, a pixel whose three bytes straddle two writes) is kept
// between calls to Feed.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kovira::docprinter {

class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // A command without parameter (every byte but 0x50, 0x91, 0x92, 0x93).
    virtual void OnCommand(uint8_t command) = 0;
    // 0x50, 0x91 or 0x92 with its parameter.
    virtual void OnParameter(uint8_t command, uint16_t value) = 0;
    // 0x93: a run of `length` bytes follows, delivered as whole pixels.
    virtual void OnRunStart(uint16_t length) = 0;
    // `count` pixels of the current run, three bytes each in red, green, blue order.
    virtual void OnPixels(const uint8_t* rgb, size_t count) = 0;
};

class StreamParser {
public:
    explicit StreamParser(StreamHandler& handler) : handler_(handler) {}

    void Feed(std::span<const uint8_t> bytes);
    // Back to expecting a command; a half-read parameter or run is dropped.
    void Restart();

private:
    enum class State { Command, ParameterLow, ParameterHigh, Run };

    size_t FeedRun(const uint8_t* data, size_t size);

    StreamHandler& handler_;
    State state_ = State::Command;
    uint8_t command_ = 0;
    uint8_t low_ = 0;
    size_t runLeft_ = 0;
    uint8_t partial_[3] = {};
    size_t partialCount_ = 0;
};

} // namespace kovira::docprinter
