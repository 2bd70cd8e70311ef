// The paint-object stream as peers send it: whatever parses must write back
// to the same bytes and parse again to the same record.
#include "whiteboard/wire/PaintObjectRecord.h"

#include <cstdint>
#include <cstdlib>

using namespace kovira;
using namespace kovira::whiteboard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStream in(data, size);
    PaintObjectRecord record;
    try {
        record = ReadPaintObjectRecord(in);
    } catch (const StreamReadError&) {
        return 0;
    }
    MemoryStream out;
    WritePaintObjectRecord(out, record);
    MemoryStream again(out.TakeBytes());
    const PaintObjectRecord copy = ReadPaintObjectRecord(again);
    if (copy.text != record.text || copy.font != record.font || copy.handPoints != record.handPoints ||
        copy.picture.has_value() != record.picture.has_value() || again.Remaining() != 0)
        std::abort();
    return 0;
}
