// A received audio packet: the bytes of a voice command's payload, which come
// from another room member through the server. The first byte picks the
// room's codec (valid or not); the rest is the packet, decoded and queued.
#include "audio/MemoryAudio.h"
#include "audio/TACMOut.h"

#include <cstdint>

using namespace kovira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static MemoryAudioBackend backend;
    auto device = backend.CreateOut();
    auto* out = static_cast<MemoryAudioOut*>(device.get());
    TACMOut player(std::move(device), static_cast<int32_t>(data[0] % 12), 5, 5, 200, nullptr);
    player.Open({});
    player.Play(data + 1, size - 1, (data[0] & 0x80) != 0, 1);
    out->Advance(10'000'000);
    return 0;
}
