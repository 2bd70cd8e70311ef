/*
 * Checks the recording download in two parts. The address check follows redirects and retries a
 * lower-case path. The reader thread writes the body to a temporary local file and posts progress.
 * A small loopback web server gives fixed replies per path and records each request line.
 */
#include "MessageLog.h"
#include "session/SessionUrlReader.h"
#include "support/LocalServices.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kovira {
namespace {

// A small web server on loopback: fixed answers by path.
class WebServer : public QObject {
public:
    struct Answer {
        int status;
        QByteArray body;
        QByteArray location;
    };
    // Answers by request path; a path with no entry gets 404 with the body "missing".
    std::map<QByteArray, Answer> answers;
    // Method and path of each complete request, in arrival order.
    std::vector<QByteArray> requests;

    WebServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl Url(const QString& path) const {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

private:
    // Data may arrive in pieces, so bytes are kept per socket until the blank line that ends the
    // headers; the request line is then split on blanks into method and path.
    void Serve(QTcpSocket* socket) {
        buffers_[socket] += socket->readAll();
        const QByteArray& request = buffers_[socket];
        if (!request.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray method = line.value(0), path = line.value(1);
        requests.push_back(method + " " + path);
        const auto found = answers.find(path);
        const Answer answer = found == answers.end() ? Answer{404, "missing", {}} : found->second;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: " +
                           QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n";
        if (!answer.location.isEmpty()) reply += "Location: " + answer.location + "\r\n";
        reply += "\r\n";
        // A HEAD reply keeps the body's Content-Length but sends no body.
        if (method != "HEAD") reply += answer.body;
        socket->write(reply);
        // Every reply closes the connection, and the socket's buffer is dropped, so a later
        // request starts empty.
        socket->disconnectFromHost();
        buffers_.erase(socket);
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

TEST(RecordingDownload, AddressCheckFollowsRedirectsAndTriesLowerCase) {
    WebServer web;
    web.answers["/Rec/One"] = {302, {}, "/stored/one.kv8"};
    web.answers["/stored/one.kv8"] = {200, "recording", {}};
    web.answers["/rec/two"] = {200, "recording", {}};
    web.answers["/away"] = {302, {}, "ftp://127.0.0.1/one.kv8"};
    QNetworkAccessManager network;

    struct Case {
        QString path;
        QString answered; // empty: nothing answered 200
    };
    // The callback gets the address that answered 200. For /Rec/One that is the checked address,
    // not the redirect target. /REC/TWO gets 404, but its lower-case form answers. /nowhere fails
    // both ways, and a redirect to ftp gives no address.
    const Case cases[] = {{"/Rec/One", "/Rec/One"}, {"/REC/TWO", "/rec/two"}, {"/nowhere", ""}, {"/away", ""}};
    for (const auto& c : cases) {
        std::optional<QUrl> result;
        CheckRecordingAddress(network, web.Url(c.path), [&](QUrl url) { result = url; });
        ASSERT_TRUE(test::PumpEventsUntil([&] { return result.has_value(); })) << c.path.toStdString();
        EXPECT_EQ(result->isEmpty() ? QString() : result->path(), c.answered) << c.path.toStdString();
    }
    // A file URL does not count as a web address.
    EXPECT_FALSE(IsWebAddress(QUrl("file:///etc/passwd")));
}

TEST(RecordingDownload, DownloadGrowsTheLocalFileAndReportsProgress) {
    WebServer web;
    QByteArray body(300000, 'k');
    web.answers["/r.kv8"] = {302, {}, "/data.kv8"};
    web.answers["/data.kv8"] = {200, body, {}};
    QNetworkAccessManager network;
    QTemporaryDir dir;
    // The folder is passed with a trailing separator; the name made in it is tmp-prefixed and ends
    // in .tm8.
    const QString local = RecordingDownloadName(dir.path() + "/");
    EXPECT_TRUE(QFileInfo(local).fileName().startsWith("tmp"));
    EXPECT_TRUE(local.endsWith(".tm8"));

    test::MessageLog log;
    TSessionURLReaderThread reader(&log, web.Url("/r.kv8"), local, network);
    reader.Start();
    ASSERT_TRUE(test::PumpEventsUntil([&] { return reader.Finished(); }));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    ASSERT_FALSE(log.messages.empty());
    // The first progress message reports 0 bytes, and the last reports the full 300000 in both
    // parameters.
    EXPECT_EQ(log.messages.front().wParam, 0);
    EXPECT_EQ(log.messages.back().wParam, body.size());
    EXPECT_EQ(log.messages.back().lParam, body.size());

    // Terminating stops the transfer at once: nothing more is written.
    TSessionURLReaderThread stopped(&log, web.Url("/data.kv8"), dir.filePath("second.tm8"), network);
    stopped.Start();
    // Stopping right after Start leaves no bytes written, even after 100 ms of event processing.
    stopped.SetTerminated();
    test::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(stopped.BytesWritten(), 0);
}

} // namespace
} // namespace kovira
