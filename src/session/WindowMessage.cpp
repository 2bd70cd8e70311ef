/*
 * Defines the window-message event type and posts such events. The relay forwards each one
 * synchronously to its current target.
 */
#include "WindowMessage.h"

#include <QCoreApplication>

namespace kovira {

QEvent::Type WindowMessageEvent::Type() {
    // Registered once, on first use, so every WindowMessageEvent shares one type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool WindowMessageRelay::event(QEvent* event) {
    if (event->type() != WindowMessageEvent::Type()) return QObject::event(event);
    if (target_) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        WindowMessageEvent copy(message->message(), message->wParam(), message->lParam());
        QCoreApplication::sendEvent(target_, &copy);
    }
    // Returning true consumes the message even with no target, so it is dropped rather than passed
    // on.
    return true;
}

void PostWindowMessage(QObject* receiver, int message, qintptr wParam, qintptr lParam) {
    if (!receiver) return;
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}

} // namespace kovira
