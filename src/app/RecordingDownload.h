#pragma once

// Playing a recording from a web address (a stream link): the address is
// checked, then the recording is downloaded into the temporary folder.

#include "session/SessionUrlReader.h"
#include "session/TDM.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <memory>

namespace kovira {



class RecordingDownload : public QObject {
public:
    explicit RecordingDownload(TDM& dm) : dm_(dm) {}
    ~RecordingDownload() override;
    // Exit codes: 0 downloaded, 1 the address cannot be reached.
    void Start(const std::string& address);

protected:
    bool event(QEvent* event) override;

private:
    TDM& dm_;
    QNetworkAccessManager network_;
    std::unique_ptr<TSessionURLReaderThread> reader_;
    QString file_;
    bool reported_ = false;
};

} // namespace kovira
