/*
 * Runs a session without windows. Start registers this object as the session's main window, so the
 * session posts its window messages here, and event() turns them into log lines and an exit code.
 * Chat lines reach the same Log through the HeadlessChatLog built in the constructor. Finish shuts
 * the session down and ends the Qt event loop with that code.
 */
#include "HeadlessClient.h"

#include "session/WindowMessage.h"

#include <QCoreApplication>

#include <cstdio>

namespace kovira {

// chatLog_ is declared before chat_, so it exists when ChatSession receives a reference to it.
HeadlessClient::HeadlessClient(TDM& dm)
    : dm_(dm), chatLog_([this](const std::string& line) { Log(line); }),
      chat_(std::make_unique<ChatSession>(dm, chatLog_)) {}

void HeadlessClient::Start(const TDM::SessionInputs& inputs) {
    dm_.SetMainWindow(this);
    // Only a failed start ends the client here; a successful one continues with the
    // RoomEntryFinished message.
    dm_.StartSession(inputs, [this](bool ok) {
        if (!ok) Finish(1);
    });
}

void HeadlessClient::Log(const std::string& line) {
    // Every line passes through PrintableLine, and the flush lets a script reading a pipe see each
    // line at once.
    std::printf("%s\n", PrintableLine(line).c_str());
    std::fflush(stdout);
}

void HeadlessClient::Finish(int exitCode) {
    dm_.Shutdown();
    QCoreApplication::exit(exitCode);
}

bool HeadlessClient::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::Type()) return QObject::event(event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    switch (message->message()) {
    case wm::RoomEntryFinished:
        dm_.RoomEntryFinished(static_cast<int>(message->wParam()));
        // A nonzero wParam means the room could not be entered, which exits with 1; the comma
        // expression still returns true.
        if (message->wParam() != 0) return Finish(1), true;
        Log("entered room " + std::to_string(dm_.RoomHdr.ID) + " \"" + dm_.RoomHdr.Name.Text() + "\" as " +
            dm_.ClientRec.FullName.Text());
        break;
    case wm::RefreshAttendees: {
        std::string names;
        // Names are joined with ", ", e.g. "attendees: Ann, Bob".
        for (const auto& attendee : dm_.Attendees.All()) names += (names.empty() ? "" : ", ") + attendee->name;
        Log("attendees: " + names);
        break;
    }
    case wm::Kicked:
        Log("removed from the session: " + dm_.pblKickReason);
        Finish(3);
        break;
    case wm::ConnectionStatus:
        dm_.pblCOnnectionStatus = static_cast<int32_t>(message->wParam());
        // Only kReaderEnded ends the client, with code 2; any other status is just stored in the
        // session module.
        if (message->wParam() == kReaderEnded) {
            Log("Your connection was lost.");
            Finish(2);
        }
        break;
    case wm::TokenRefused:
        Log("The session link is no longer valid.");
        Finish(1);
        break;
    default: break;
    }
    // Every window message is consumed here, handled or not.
    return true;
}

} // namespace kovira
