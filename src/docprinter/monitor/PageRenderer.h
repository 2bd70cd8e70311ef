#pragma once

// Turns the page-command stream of one print job into JPEG pages and notices.
// One renderer serves one job: StartDocument, any number of Write calls with
// the stream in whatever pieces it arrives, EndDocument.

#include "docprinter/monitor/MonitorSettings.h"
#include "docprinter/monitor/Notice.h"
#include "docprinter/monitor/PageImage.h"
#include "docprinter/monitor/StreamParser.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kovira::docprinter {

struct RendererState {
    int paper = kPaperA4;
    int resolution = kResolution300;
    bool landscape = false;
    int quality = 0; // index into kJpegQualities
    int pageCount = 0;
    int x = 0;
    int y = 0;
    bool pageOpen = false;
};

class PageRenderer : private StreamHandler {
public:
    using Logger = std::function<void(const std::string&)>;

    // Pages larger than maxPageBytes are counted and announced but not kept.
    PageRenderer(NoticeSink& notices, Logger log, size_t maxPageBytes = kMaxPageBytes);

    MonitorSettings& Settings() { return settings_; }
    const RendererState& State() const { return state_; }
    const PageImage& Page() const { return page_; }

    // Notice 2 with the document's name (when a host and a port are set).
    void StartDocument(uint32_t jobId, std::string_view documentName);
    void Write(std::span<const uint8_t> bytes) { parser_.Feed(bytes); }
    // Notice 3 with the page count. A page left open by the stream is dropped.
    void EndDocument();

private:
    void OnCommand(uint8_t command) override;
    void OnParameter(uint8_t command, uint16_t value) override;
    void OnRunStart(uint16_t length) override;
    void OnPixels(const uint8_t* rgb, size_t count) override;

    // Paper, orientation and resolution only change between pages: a page
    // keeps the size it started with.
    void ChangeSize(int paper, int resolution, bool landscape);
    void Reset();
    void StartPage();
    void FinishPage();
    bool WritePageFile(const std::string& path);
    void Notify(NoticeKind kind, std::string_view documentName, std::string_view path);
    void Log(const std::string& message) const;

    NoticeSink& notices_;
    Logger log_;
    StreamParser parser_;
    MonitorSettings settings_;
    RendererState state_;
    PageImage page_;
    size_t maxPageBytes_;
    uint32_t jobId_ = 0;
    int runX_ = 0;
    int runY_ = 0;
};

} // namespace kovira::docprinter
