#pragma once

// Recordings played from a web address: the address is checked first, then
// downloaded into a growing local file that the player reads as it grows.

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace kovira {

// Only web addresses are followed, also across redirects.
bool IsWebAddress(const QUrl& url);

// Asks for the address's headers (following redirects); when the answer is
// not 200 tries the address in lower case. `done` gets the address that
// answered 200, or an empty one.
void CheckRecordingAddress(QNetworkAccessManager& network, const QUrl& address,
                           std::function<void(QUrl)> done);

// A local file name for a download started now: "tmp" + ddMMyyhhmmss + ".tm8".
QString RecordingDownloadName(const QString& tempPath);

// Downloads a recording into a local file, reporting progress to the main
// window with 0x41A (size, bytes so far). Setting isTerminated ends the
// transfer at once.
class TSessionURLReaderThread : public QObject {
    Q_OBJECT

public:
    TSessionURLReaderThread(QObject* caller, const QUrl& address, const QString& localFile,
                            QNetworkAccessManager& network);
    ~TSessionURLReaderThread() override;

    void Start();
    void SetTerminated();
    bool isTerminated() const { return terminated_; }
    bool Finished() const { return finished_; }
    qint64 BytesWritten() const { return written_; }

signals:
    void sizeKnown(qint64 bytes);

private:
    void Progress(qint64 total, qint64 sofar);
    void Finish();

    QPointer<QObject> caller_;
    QUrl address_;
    QFile file_;
    QNetworkAccessManager& network_;
    QPointer<QNetworkReply> reply_;
    bool terminated_ = false;
    bool finished_ = false;
    qint64 written_ = 0;
};

} // namespace kovira
