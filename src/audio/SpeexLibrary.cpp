/*
 * Loads the Speex codec and DSP shared libraries at run time and fills a table of function
 * pointers with them. A library is accepted only if every listed export is present; only then is
 * the subset the program calls bound into SpeexApi. A single process-wide binding is filled once
 * behind std::call_once, and Speex() hands it out. EchoLock and LastPlayedFrame are further
 * process-wide objects created on first use.
 */
#include "SpeexLibrary.h"

#include <dlfcn.h>

#include <array>
#include <string_view>

namespace kovira {
namespace {

// Every export the binding resolves, whether it calls it or not: a library
// lacking any of them is not the one we were built for.
constexpr std::array<std::string_view, 48> kCodecExports = {
    "speex_encoder_init", "speex_encoder_destroy", "speex_encode", "speex_encode_int", "speex_encoder_ctl",
    "speex_decoder_init", "speex_decoder_destroy", "speex_decode", "speex_decode_int", "speex_decoder_ctl",
    "speex_mode_query", "speex_lib_ctl", "speex_lib_get_mode", "speex_bits_init", "speex_bits_init_buffer",
    "speex_bits_destroy", "speex_bits_reset", "speex_bits_rewind", "speex_bits_read_from",
    "speex_bits_read_whole_bytes", "speex_bits_write", "speex_bits_write_whole_bytes", "speex_bits_pack",
    "speex_bits_unpack_signed", "speex_bits_unpack_unsigned", "speex_bits_nbytes", "speex_bits_peek_unsigned",
    "speex_bits_peek", "speex_bits_advance", "speex_bits_remaining", "speex_bits_insert_terminator",
    "speex_inband_handler", "speex_std_mode_request_handler", "speex_std_high_mode_request_handler",
    "speex_std_char_handler", "speex_default_user_handler", "speex_std_low_mode_request_handler",
    "speex_std_vbr_request_handler", "speex_std_enh_request_handler", "speex_std_vbr_quality_request_handler",
    "speex_init_header", "speex_header_to_packet", "speex_packet_to_header", "speex_encode_stereo",
    "speex_encode_stereo_int", "speex_decode_stereo", "speex_decode_stereo_int",
    "speex_std_stereo_request_handler"};
// These are checked against the DSP library file, separately from the codec exports checked
// against the codec file.
constexpr std::array<std::string_view, 14> kDspExports = {
    "speex_echo_state_init", "speex_echo_state_destroy", "speex_echo_cancel", "speex_echo_state_reset",
    "speex_echo_ctl", "speex_echo_cancellation", "speex_preprocess_state_init", "speex_preprocess_state_destroy",
    "speex_preprocess_run", "speex_preprocess", "speex_preprocess_estimate_update", "speex_preprocess_ctl",
    "speex_echo_capture", "speex_echo_playback"};

template <size_t N>
bool ResolveAll(void* handle, const std::array<std::string_view, N>& names, const std::string& file,
                std::string& error) {
    // Stops at the first missing symbol and names that symbol and its file in error.
    for (std::string_view name : names) {
        if (dlsym(handle, std::string(name).c_str()) == nullptr) {
            error = file + " - Could not find method: " + std::string(name);
            return false;
        }
    }
    return true;
}

template <typename F>
void Bind(void* handle, F& target, const char* name) {
    // No null check is done here; every name that BindCodec and BindDsp pass is also in the export
    // list that ResolveAll has already confirmed.
    target = reinterpret_cast<F>(dlsym(handle, name));
}

void BindCodec(SpeexApi& api, void* h) {
    Bind(h, api.lib_get_mode, "speex_lib_get_mode");
    Bind(h, api.encoder_init, "speex_encoder_init");
    Bind(h, api.encoder_ctl, "speex_encoder_ctl");
    Bind(h, api.encode_int, "speex_encode_int");
    Bind(h, api.encoder_destroy, "speex_encoder_destroy");
    Bind(h, api.decoder_init, "speex_decoder_init");
    Bind(h, api.decoder_ctl, "speex_decoder_ctl");
    Bind(h, api.decode_int, "speex_decode_int");
    Bind(h, api.decoder_destroy, "speex_decoder_destroy");
    Bind(h, api.bits_init, "speex_bits_init");
    Bind(h, api.bits_reset, "speex_bits_reset");
    Bind(h, api.bits_read_from, "speex_bits_read_from");
    Bind(h, api.bits_write, "speex_bits_write");
    Bind(h, api.bits_nbytes, "speex_bits_nbytes");
    Bind(h, api.bits_remaining, "speex_bits_remaining");
    Bind(h, api.bits_destroy, "speex_bits_destroy");
}

void BindDsp(SpeexApi& api, void* h) {
    Bind(h, api.preprocess_state_init, "speex_preprocess_state_init");
    Bind(h, api.preprocess_ctl, "speex_preprocess_ctl");
    Bind(h, api.preprocess_run, "speex_preprocess_run");
    Bind(h, api.preprocess_state_destroy, "speex_preprocess_state_destroy");
    Bind(h, api.echo_state_init, "speex_echo_state_init");
    Bind(h, api.echo_ctl, "speex_echo_ctl");
    Bind(h, api.echo_cancellation, "speex_echo_cancellation");
    Bind(h, api.echo_state_reset, "speex_echo_state_reset");
    Bind(h, api.echo_state_destroy, "speex_echo_state_destroy");
}

struct Binding {
    std::once_flag once;
    bool loaded = false;
    SpeexApi api;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

} // namespace

bool LoadSpeexInto(SpeexApi& api, const std::string& codecFile, const std::string& dspFile, std::string& error) {
    // RTLD_NOW resolves all of the library's own references at load time, so a broken library
    // fails here. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* codec = dlopen(codecFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (codec == nullptr) {
        error = codecFile + " could not be loaded";
        return false;
    }
    void* dsp = dlopen(dspFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dsp == nullptr) {
        error = dspFile + " could not be loaded";
        // The codec handle opened above is released when the DSP library fails, so nothing stays
        // loaded on failure.
        dlclose(codec);
        return false;
    }
    // Both export checks run before anything is bound, so on failure the api argument is left
    // untouched.
    if (!ResolveAll(codec, kCodecExports, codecFile, error) || !ResolveAll(dsp, kDspExports, dspFile, error)) {
        dlclose(dsp);
        dlclose(codec);
        return false;
    }
    // Both stay loaded for the life of the process: codec states outlive any owner.
    BindCodec(api, codec);
    BindDsp(api, dsp);
    return true;
}

bool LoadSpeexLibrary() {
    Binding& b = TheBinding();
    // call_once makes the load thread-safe and one-time. A failed load is remembered, so later
    // calls return false without retrying, and the error text is discarded.
    std::call_once(b.once, [&b] {
        std::string error;
        b.loaded = LoadSpeexInto(b.api, kSpeexCodecLibrary, kSpeexDspLibrary, error);
    });
    return b.loaded;
}

// Calling this triggers the load if it has not happened yet.
bool SpeexLoaded() { return LoadSpeexLibrary(); }

// Returns the table without loading anything, so it is filled only after LoadSpeexLibrary has
// succeeded.
const SpeexApi& Speex() { return TheBinding().api; }

std::mutex& EchoLock() {
    // The function-local static is created on first use, and that creation is thread-safe.
    static std::mutex lock;
    return lock;
}

std::vector<int16_t>& LastPlayedFrame() {
    // A single buffer shared by the whole process; nothing in this file locks it.
    static std::vector<int16_t> frame;
    return frame;
}

} // namespace kovira
