/*
 * Checks a stream link's address, then downloads the recording into the temporary folder on a
 * reader thread and reports the saved file once. The check's callback starts the reader, whose
 * progress messages arrive at event(). When the reader has finished, event() reports the file and
 * ends the event loop.
 */
#include "RecordingDownload.h"

#include "session/SessionUrlReader.h"
#include "session/WindowMessage.h"

#include <QCoreApplication>
#include <QTimer>

namespace kovira {

RecordingDownload::~RecordingDownload() = default;

void RecordingDownload::Start(const std::string& address) {
    CheckRecordingAddress(network_, QUrl(QString::fromStdString(address)), [this](QUrl found) {
        // An empty result means the address could not be reached: a warning is shown and the event
        // loop ends with 1.
        if (found.isEmpty()) {
            dm_.Ui().ShowMsgDlg("This location cannot be reached at the moment.\r\nPlease, try again later.",
                                MsgKind::Warning, MsgButtons::Ok);
            return QCoreApplication::exit(1);
        }
        // The file name is chosen in the temporary folder before the reader starts and is kept for
        // the final message.
        file_ = RecordingDownloadName(dm_.Folders.TempPath);
        reader_ = std::make_unique<TSessionURLReaderThread>(this, found, file_, network_);
        reader_->Start();
    });
}

bool RecordingDownload::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::Type()) return QObject::event(event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    // Progress messages keep arriving; reported_ makes the report and exit happen only once, after
    // the reader has finished.
    if (message->message() == wm::RecordingDownloadProgress && reader_ && reader_->Finished() && !reported_) {
        reported_ = true;
        dm_.Ui().ShowMsgDlg("The recording was saved as " + file_.toStdString() +
                                ".\r\nPlaying recorded sessions is not available in this version yet.",
                            MsgKind::Information, MsgButtons::Ok);
        // The exit is queued on the event loop rather than called here, so event() returns first.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return true;
}

} // namespace kovira
