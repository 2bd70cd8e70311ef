// Board payloads as the server sends them: a sequence of board descriptions
// (79, 159) with the objects inside them, or a board announcement (156). The
// first byte picks which.
#include "whiteboard/wire/BoardWire.h"
#include "whiteboard/wire/PaintObjectRecord.h"

#include <cstdint>

using namespace kovira;
using namespace kovira::whiteboard;

namespace {

void Descriptions(MemoryStream& in) {
    while (in.Remaining() > 0) {
        const BoardDescription board = ReadBoardDescription(in);
        for (const BoardObjectEntry& entry : board.objects) {
            MemoryStream object(entry.stream);
            try {
                (void)ReadPaintObjectRecord(object);
            } catch (const StreamReadError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MemoryStream in(data + 1, size - 1);
    try {
        if (data[0] % 3 == 0) Descriptions(in);
        else if (data[0] % 3 == 1) (void)ReadCreateBoardPayload(in);
        else (void)ReadBoardObjectEntry(in);
    } catch (const StreamReadError&) {
    }
    return 0;
}
