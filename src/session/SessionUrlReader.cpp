/*
 * Checks and downloads session recordings over HTTP or HTTPS. CheckRecordingAddress probes an
 * address with HEAD requests, retries once in lower case, and reports the working address or an
 * empty one. TSessionURLReaderThread streams a GET into a local file opened for appending and
 * flushes each chunk. It reports progress to the caller with a window message and the sizeKnown
 * signal. Both paths build requests with WebRequest and GuardRedirects, so redirects need
 * approval, are capped at ten and may lead only to web addresses.
 */
#include "SessionUrlReader.h"

#include "WindowMessage.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace kovira {

namespace {

constexpr int kMaxRedirects = 10;

QNetworkRequest WebRequest(const QUrl& address) {
    QNetworkRequest request(address);
    // With the user-verified policy, Qt follows a redirect only after redirectAllowed is emitted,
    // and GuardRedirects emits it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    return request;
}

// Redirects are followed only to other web addresses.
void GuardRedirects(QNetworkReply* reply) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (IsWebAddress(target)) emit reply->redirectAllowed();
        else reply->abort();
    });
}

// done receives true only for no network error and a final status of 200. A redirect ending in 200
// counts; a 404 does not.
void Head(QNetworkAccessManager& network, const QUrl& address, std::function<void(bool)> done) {
    QNetworkReply* reply = network.head(WebRequest(address));
    GuardRedirects(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Deletion is deferred, so the reply can still be read in the next line.
        reply->deleteLater();
        done(reply->error() == QNetworkReply::NoError && status == 200);
    });
}

} // namespace

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https");
}

void CheckRecordingAddress(QNetworkAccessManager& network, const QUrl& address, std::function<void(QUrl)> done) {
    // Calls done exactly once: with the address, with its lower-case form, or with an empty URL.
    // network is captured by reference and must outlive both requests. A second request is made
    // only when the lower-case form differs.
    if (!IsWebAddress(address)) return done(QUrl());
    Head(network, address, [&network, address, done](bool ok) {
        if (ok) return done(address);
        const QUrl lower(address.toString().toLower());
        if (!IsWebAddress(lower) || lower == address) return done(QUrl());
        Head(network, lower, [lower, done](bool lowerOk) { done(lowerOk ? lower : QUrl()); });
    });
}

QString RecordingDownloadName(const QString& tempPath) {
    // Nothing is inserted between tempPath and "tmp", so tempPath must end with a separator.
    return tempPath + "tmp" + QDateTime::currentDateTime().toString("ddMMyyhhmmss") + ".tm8";
}

TSessionURLReaderThread::TSessionURLReaderThread(QObject* caller, const QUrl& address, const QString& localFile,
                                                 QNetworkAccessManager& network)
    : caller_(caller), address_(address), file_(localFile), network_(network) {}

TSessionURLReaderThread::~TSessionURLReaderThread() {
    SetTerminated();
    file_.close();
}

// If the file cannot be opened, finished_ is set at once and no request is made.
void TSessionURLReaderThread::Start() {
    // Shared with the player, which reads the file while it grows.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        finished_ = true;
        return;
    }
    Progress(0, 0);
    reply_ = network_.get(WebRequest(address_));
    GuardRedirects(reply_);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (terminated_ || !reply_) return;
        const QByteArray data = reply_->readAll();
        written_ += file_.write(data);
        file_.flush();
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Qt reports an unknown total as -1, which is passed on as 0.
        if (!terminated_) Progress(total < 0 ? 0 : total, received);
    });
    connect(reply_, &QNetworkReply::finished, this, [this] { Finish(); });
}

void TSessionURLReaderThread::SetTerminated() {
    terminated_ = true;
    if (reply_) reply_->abort();
}

void TSessionURLReaderThread::Progress(qint64 total, qint64 sofar) {
    PostWindowMessage(caller_, wm::RecordingDownloadProgress, static_cast<qintptr>(total), static_cast<qintptr>(sofar));
    emit sizeKnown(sofar);
}

void TSessionURLReaderThread::Finish() {
    // Writes any bytes still buffered at completion before the final progress report. Once
    // terminated, further data and progress are dropped.
    if (reply_ && !terminated_) {
        written_ += file_.write(reply_->readAll());
        file_.flush();
    }
    if (reply_) reply_->deleteLater();
    finished_ = true;
    // The final report uses the file's size as both the total and the amount received.
    if (!terminated_) Progress(file_.size(), file_.size());
}

} // namespace kovira
