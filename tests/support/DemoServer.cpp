/*
 * Starts the server program in demo mode and parses each output line of the form label, ": ", link
 * into start inputs, until three are collected or no output comes for five seconds. The destructor
 * stops the process, killing it if it has not exited within five seconds.
 */
#include "DemoServer.h"

namespace kovira::test {

DemoServer::DemoServer(const QString& program) {
    process_.start(program, {"--demo", "--port", "0", "--quiet"});
    // If the process never starts, no links are collected.
    if (!process_.waitForStarted(5000)) return;
    while (links_.size() < 3 && process_.waitForReadyRead(5000))
        while (process_.canReadLine()) {
            const std::string line = process_.readLine().trimmed().toStdString();
            const size_t colon = line.find(": ");
            if (colon == std::string::npos) continue;
            StartInputs inputs;
            std::string pure;
            ParseParamStr(line.substr(colon + 2), pure, inputs);
            links_.push_back(inputs);
        }
}

DemoServer::~DemoServer() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
}

} // namespace kovira::test
