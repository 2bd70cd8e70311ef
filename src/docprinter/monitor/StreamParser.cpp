#include "docprinter/monitor/StreamParser.h"

#include "docprinter/stream/PageCommands.h"

#include <algorithm>

namespace kovira::docprinter {

void StreamParser::Restart() {
    state_ = State::Command;
    runLeft_ = 0;
    partialCount_ = 0;
}

void StreamParser::Feed(std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        switch (state_) {
        case State::Command:
            command_ = *data;
            ++data;
            --size;
            if (HasParameter(command_))
                state_ = State::ParameterLow;
            else
                handler_.OnCommand(command_);
            break;
        case State::ParameterLow:
            low_ = *data;
            ++data;
            --size;
            state_ = State::ParameterHigh;
            break;
        case State::ParameterHigh: {
            const auto value = static_cast<uint16_t>(low_ | (*data << 8));
            ++data;
            --size;
            state_ = State::Command;
            if (command_ == cmd::kPixelRun) {
                runLeft_ = value;
                partialCount_ = 0;
                handler_.OnRunStart(value);
                if (runLeft_ > 0) state_ = State::Run;
            } else {
                handler_.OnParameter(command_, value);
            }
            break;
        }
        case State::Run: {
            const size_t used = FeedRun(data, size);
            data += used;
            size -= used;
            break;
        }
        }
    }
}

// Consumes up to the rest of the run; returns the bytes used.
size_t StreamParser::FeedRun(const uint8_t* data, size_t size) {
    const size_t take = std::min(size, runLeft_);
    size_t used = 0;
    // First finish a pixel that an earlier write left incomplete.
    while (partialCount_ > 0 && used < take) {
        partial_[partialCount_++] = data[used++];
        if (partialCount_ == 3) {
            handler_.OnPixels(partial_, 1);
            partialCount_ = 0;
        }
    }
    const size_t whole = (take - used) / 3;
    if (whole > 0) handler_.OnPixels(data + used, whole);
    used += whole * 3;
    // Keep a trailing fragment for the next write (a run whose length is not a
    // multiple of three ends with one, which is dropped with the run).
    while (used < take) partial_[partialCount_++] = data[used++];
    runLeft_ -= take;
    if (runLeft_ == 0) {
        partialCount_ = 0;
        state_ = State::Command;
    }
    return take;
}

} // namespace kovira::docprinter
