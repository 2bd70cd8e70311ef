// The document printer's page-command stream, as a print job could send it:
// the parser and the renderer's page handling (positions, runs, sizes). The
// first byte chooses how the rest is cut into writes. Only pages up to
// 1.5 MiB are kept (Letter, Legal and A4 at 60 dpi), so page starts stay
// cheap, and no file can be written: the folder lies below /dev/null.
#include "docprinter/monitor/PageRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace kovira::docprinter;

namespace {

class DiscardingSink : public NoticeSink {
public:
    void Send(std::string_view, uint32_t, const NoticeBytes& bytes) override { (void)bytes; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 17 + 1;
    DiscardingSink sink;
    PageRenderer renderer(sink, {}, size_t{3} << 19);
    renderer.Settings() = {"/dev/null/pages", "Slide_", "127.0.0.1", 9};
    renderer.StartDocument(1, "fuzz");
    for (size_t pos = 1; pos < size; pos += piece)
        renderer.Write({data + pos, std::min(piece, size - pos)});
    renderer.EndDocument();
    return 0;
}
