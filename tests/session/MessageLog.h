/*
 * Records each WindowMessageEvent posted to it as an Entry of message, wParam and lParam, so tests
 * can count or look for them afterwards; other events get QObject's own handling.
 */
#pragma once

#include "session/WindowMessage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kovira::test {

// Stands in for the main window: keeps the window messages it is sent.
class MessageLog : public QObject {
public:
    struct Entry {
        int message;
        qintptr wParam;
        qintptr lParam;
    };
    std::vector<Entry> messages;

    // Returning true marks the message as handled.
    bool event(QEvent* event) override {
        if (event->type() != WindowMessageEvent::Type()) return QObject::event(event);
        auto* message = static_cast<WindowMessageEvent*>(event);
        messages.push_back({message->message(), message->wParam(), message->lParam()});
        return true;
    }
    // Matches on message and wParam only; lParam is ignored.
    size_t Count(int message, qintptr wParam) const {
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const Entry& entry) {
            return entry.message == message && entry.wParam == wParam;
        }));
    }
    bool Has(int message, qintptr wParam) const { return Count(message, wParam) > 0; }
};

} // namespace kovira::test
