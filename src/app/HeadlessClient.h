#pragma once

// Runs a live session without windows: it joins the room, logs what happens
// in it to standard output and ends when the session ends. Used for scripted
// attendance and by tests that need a real client process.

#include "ConsoleSessionUi.h"
#include "session/TDM.h"

#include <QObject>

namespace kovira {

class HeadlessClient : public QObject {
public:
    explicit HeadlessClient(TDM& dm) : dm_(dm) {}
    // Exit codes: 0 left normally, 1 could not join, 2 connection lost, 3 removed.
    void Start(const TDM::SessionInputs& inputs);

protected:
    bool event(QEvent* event) override;

private:
    void Log(const std::string& line);
    void Finish(int exitCode);

    TDM& dm_;
};

} // namespace kovira
