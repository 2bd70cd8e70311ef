#pragma once

// Runs a live session without windows: it joins the room, logs what happens
// in it to standard output and ends when the session ends. Used for scripted
// attendance and by tests that need a real client process.

#include "ConsoleSessionUi.h"
#include "HeadlessChatLog.h"
#include "session/ChatSession.h"
#include "session/TDM.h"

#include <QObject>

#include <memory>

namespace kovira {

class HeadlessClient : public QObject {
public:
    explicit HeadlessClient(TDM& dm);
    // Exit codes: 0 left normally, 1 could not join, 2 connection lost, 3 removed.
    void Start(const TDM::SessionInputs& inputs);

protected:
    bool event(QEvent* event) override;

private:
    void Log(const std::string& line);
    void Finish(int exitCode);

    TDM& dm_;
    // Chat lines and notes go to the log as they arrive.
    HeadlessChatLog chatLog_;
    std::unique_ptr<ChatSession> chat_;
};

} // namespace kovira
