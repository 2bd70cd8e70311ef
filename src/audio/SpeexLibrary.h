#pragma once

// The Speex codec and its signal processing, bound at run time. Debian ships
// them as two libraries: the codec (libspeex.so.1) and the preprocessor with
// the echo canceller (libspeexdsp.so.1). Audio works only when both load;
// the rest of the program runs without them.

#include <speex/speex.h>
#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kovira {

constexpr const char* kSpeexCodecLibrary = "libspeex.so.1";
constexpr const char* kSpeexDspLibrary = "libspeexdsp.so.1";

struct SpeexApi {
    decltype(&::speex_lib_get_mode) lib_get_mode = nullptr;
    decltype(&::speex_encoder_init) encoder_init = nullptr;
    decltype(&::speex_encoder_ctl) encoder_ctl = nullptr;
    decltype(&::speex_encode_int) encode_int = nullptr;
    decltype(&::speex_encoder_destroy) encoder_destroy = nullptr;
    decltype(&::speex_decoder_init) decoder_init = nullptr;
    decltype(&::speex_decoder_ctl) decoder_ctl = nullptr;
    decltype(&::speex_decode_int) decode_int = nullptr;
    decltype(&::speex_decoder_destroy) decoder_destroy = nullptr;
    decltype(&::speex_bits_init) bits_init = nullptr;
    decltype(&::speex_bits_reset) bits_reset = nullptr;
    decltype(&::speex_bits_read_from) bits_read_from = nullptr;
    decltype(&::speex_bits_write) bits_write = nullptr;
    decltype(&::speex_bits_nbytes) bits_nbytes = nullptr;
    decltype(&::speex_bits_remaining) bits_remaining = nullptr;
    decltype(&::speex_bits_destroy) bits_destroy = nullptr;
    decltype(&::speex_preprocess_state_init) preprocess_state_init = nullptr;
    decltype(&::speex_preprocess_ctl) preprocess_ctl = nullptr;
    decltype(&::speex_preprocess_run) preprocess_run = nullptr;
    decltype(&::speex_preprocess_state_destroy) preprocess_state_destroy = nullptr;
    decltype(&::speex_echo_state_init) echo_state_init = nullptr;
    decltype(&::speex_echo_ctl) echo_ctl = nullptr;
    decltype(&::speex_echo_cancellation) echo_cancellation = nullptr;
    decltype(&::speex_echo_state_reset) echo_state_reset = nullptr;
    decltype(&::speex_echo_state_destroy) echo_state_destroy = nullptr;
};

// Opens both libraries and resolves every export the binding knows; on any
// failure nothing stays open and `error` says which file or export failed.
bool LoadSpeexInto(SpeexApi& api, const std::string& codecFile, const std::string& dspFile, std::string& error);

// The process-wide binding, loaded on first use; false when Speex is missing.
bool LoadSpeexLibrary();
bool SpeexLoaded();
const SpeexApi& Speex();

// Serialises every use of the shared echo state and the last-played frame.
std::mutex& EchoLock();
// The far-end reference for the echo canceller: the players copy each
// finished 20 ms frame here (under the echo lock).
std::vector<int16_t>& LastPlayedFrame();

} // namespace kovira
