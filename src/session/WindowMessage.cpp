#include "WindowMessage.h"

#include <QCoreApplication>

namespace kovira {

QEvent::Type WindowMessageEvent::Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* receiver, int message, qintptr wParam, qintptr lParam) {
    if (!receiver) return;
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}

} // namespace kovira
