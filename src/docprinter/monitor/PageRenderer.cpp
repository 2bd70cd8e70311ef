/*
 * Acts as the stream parser's handler. Commands set paper, resolution, orientation and quality in
 * state_, move the write position, and open and close pages. Pixel runs land in page_ from the
 * position held when the run started. Closing a page writes it as a JPEG under the export folder
 * and sends a notice, which only goes out when a host and a port are set.
 */
#include "docprinter/monitor/PageRenderer.h"

#include "docprinter/monitor/BottomStamp.h"
#include "docprinter/monitor/JpegFile.h"
#include "docprinter/monitor/PageFiles.h"

namespace kovira::docprinter {

PageRenderer::PageRenderer(NoticeSink& notices, Logger log, size_t maxPageBytes)
    : notices_(notices), log_(std::move(log)), parser_(*this), maxPageBytes_(maxPageBytes) {}

void PageRenderer::Log(const std::string& message) const {
    if (log_) log_(message);
}

void PageRenderer::Notify(NoticeKind kind, std::string_view documentName, std::string_view path) {
    if (settings_.host.empty() || settings_.port == 0) return;
    Notice notice;
    notice.jobId = jobId_;
    notice.documentName = std::string(documentName);
    notice.pageCount = state_.pageCount;
    notice.path = std::string(path);
    notice.kind = kind;
    notices_.Send(settings_.host, settings_.port, EncodeNotice(notice));
}

void PageRenderer::StartDocument(uint32_t jobId, std::string_view documentName) {
    parser_.Restart();
    jobId_ = jobId;
    Notify(NoticeKind::DocumentStarted, documentName, settings_.exportFolder);
}

void PageRenderer::EndDocument() {
    if (state_.pageOpen) Log("the stream ended inside page " + std::to_string(state_.pageCount) + ": dropped");
    state_.pageOpen = false;
    // Releasing discards an open page's pixels without writing a file.
    page_.Release();
    Notify(NoticeKind::DocumentEnded, {}, settings_.exportFolder);
}

void PageRenderer::OnCommand(uint8_t command) {
    if (command == cmd::kPortrait || command == cmd::kLandscape) {
        ChangeSize(state_.paper, state_.resolution, command == cmd::kLandscape);
    } else if (command >= cmd::kPaperFirst && command <= cmd::kPaperLast) {
        const int offset = command - cmd::kPaperFirst;
        // Commands 0x21..0x28 come in pairs per paper: 0x26 is offset 5, giving paper 5/2 = 2 (A4)
        // and landscape, since 5 is odd.
        ChangeSize((offset / 2) % 4, state_.resolution, offset % 2 == 1);
    } else if (command >= cmd::kResolutionFirst && command <= cmd::kResolutionLast) {
        ChangeSize(state_.paper, command - cmd::kResolutionFirst, state_.landscape);
    } else if (command >= cmd::kQualityFirst && command <= cmd::kQualityLast) {
        state_.quality = command - cmd::kQualityFirst;
    } else if (command == cmd::kReset) {
        Reset();
    } else if (command == cmd::kPageStart) {
        StartPage();
    } else if (command == cmd::kPageEnd) {
        FinishPage();
    } else if (command == cmd::kRowStart) {
        state_.x = 0;
    }
    // Everything else (0x74 included) is ignored.
}

void PageRenderer::OnParameter(uint8_t command, uint16_t value) {
    if (command == cmd::kSetX)
        state_.x = StreamUnitsToPixels(value, state_.resolution);
    else if (command == cmd::kSetY)
        state_.y = StreamUnitsToPixels(value, state_.resolution);
}

void PageRenderer::OnRunStart(uint16_t) {
    // The run's column is tracked in runX_ and state_.x stays put, so a later run restarts at the
    // last set position.
    runX_ = state_.x;
    runY_ = state_.y;
}

void PageRenderer::OnPixels(const uint8_t* rgb, size_t count) {
    if (!state_.pageOpen) return; // pixels before the first page start have nowhere to go
    page_.WritePixels(runX_, runY_, rgb, count);
    runX_ += static_cast<int>(count);
}

void PageRenderer::ChangeSize(int paper, int resolution, bool landscape) {
    if (state_.pageOpen) return;
    state_.paper = paper;
    state_.resolution = resolution;
    state_.landscape = landscape;
}

void PageRenderer::Reset() {
    // Ignored inside a page; otherwise the count and position are cleared and the size returns to
    // A4 portrait at 300 dpi.
    if (state_.pageOpen) return;
    state_.pageCount = 0;
    state_.x = 0;
    state_.y = 0;
    ChangeSize(kPaperA4, kResolution300, false);
}

void PageRenderer::StartPage() {
    // The count rises even when allocation fails, so notices and file names still follow the
    // stream's page numbers.
    ++state_.pageCount;
    state_.pageOpen = true;
    // On failure the page stays empty but open: WritePixels drops every pixel and WritePageFile
    // returns false.
    if (!page_.Allocate(ComputePageGeometry(state_.paper, state_.resolution, state_.landscape), maxPageBytes_))
        Log("page " + std::to_string(state_.pageCount) + ": no memory for the page");
    Notify(NoticeKind::PageStarted, {}, settings_.exportFolder);
}

void PageRenderer::FinishPage() {
    if (!state_.pageOpen) return;
    state_.pageOpen = false;
    const std::string path = PageFilePath(settings_.exportFolder, settings_.fileNamePattern, state_.pageCount);
    if (WritePageFile(path)) Log("page written: " + path);
    // PageWritten carries the path even when the file was not written.
    Notify(NoticeKind::PageWritten, {}, path);
}

bool PageRenderer::WritePageFile(const std::string& path) {
    if (page_.Empty()) return false;
    if (path.size() > kMaxPagePath) {
        Log("page not written: the path is longer than " + std::to_string(kMaxPagePath) + " bytes: " + path);
        return false;
    }
    if (const std::string error = MakeFolders(FolderWithSeparator(settings_.exportFolder)); !error.empty()) {
        Log("page not written: " + error);
        return false;
    }
    StampBottomMessage(page_);
    // Commands 0x81..0x85 only set quality to 0..4, which keeps this index inside kJpegQualities.
    const int quality = kJpegQualities[static_cast<size_t>(state_.quality)];
    if (const std::string error = WriteJpegFile(path, page_, quality); !error.empty()) {
        Log("page not written: " + path + ": " + error);
        return false;
    }
    return true;
}

} // namespace kovira::docprinter
