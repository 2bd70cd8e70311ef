#pragma once

// The reference server in its demo mode, started for one test: its three
// join links (moderator, then two participants) as parsed start inputs.

#include "session/StartupParameters.h"
#include "session/TDM.h"

#include <QProcess>

#include <vector>

namespace kovira::test {

class DemoServer {
public:
    explicit DemoServer(const QString& program);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Three links once the server runs; fewer when it did not start.
    const std::vector<StartInputs>& Links() const { return links_; }
    // What a client starts a session with, from link n.
    TDM::SessionInputs Session(size_t n) const { return SessionInputsFrom(links_.at(n)); }

private:
    QProcess process_;
    std::vector<StartInputs> links_;
};

} // namespace kovira::test
