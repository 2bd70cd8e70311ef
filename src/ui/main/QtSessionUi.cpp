/*
 * Implements the session's user-interface calls with Qt: message boxes parented to the window set
 * by SetWindow, a deferred message box, the override cursor, the primary screen's size and opening
 * URLs. Room entry steps, closing and the connection settings are passed on to callbacks set by
 * the window, and they are ignored while those callbacks are empty.
 */
#include "QtSessionUi.h"

#include "ui/dialogs/MessageDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace kovira {

namespace {

ui::MsgDlgKind KindOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning: return ui::mtWarning;
    case MsgKind::Error: return ui::mtError;
    case MsgKind::Information: return ui::mtInformation;
    // Every other kind is shown as a confirmation.
    default: return ui::mtConfirmation;
    }
}

} // namespace

MsgResult QtSessionUi::ShowMsgDlg(const std::string& text, MsgKind kind, MsgButtons buttons) {
    const int set = buttons == MsgButtons::Ok ? ui::mbOK : ui::mbYes | ui::mbNo;
    // window_ is a QPointer, so once the window is destroyed the box simply has no parent.
    const ui::MsgDlgResult result = ui::ShowMsgDlg(QString::fromStdString(text), KindOf(kind), set, window_);
    // An OK box returns Ok however it was closed.
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    // Anything but Yes, including closing the box, counts as No.
    return result == ui::mrYes ? MsgResult::Yes : MsgResult::No;
}

void QtSessionUi::ShowMsgDlgLater(const std::string& text, MsgKind kind) {
    // Shown from the event loop, after the handler that asked has returned.
    QTimer::singleShot(0, [this, text, kind] { ShowMsgDlg(text, kind, MsgButtons::Ok); });
}

void QtSessionUi::OpenConnectionSettings() {
    if (onOpenConnectionSettings) onOpenConnectionSettings();
}

void QtSessionUi::SetBusyCursor(bool busy) {
    // Override cursors stack, so each busy call must be matched by one call with false.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

ScreenInfo QtSessionUi::Screen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is value-initialised.
    if (!screen) return {};
    return {screen->size().width(), screen->size().height(), static_cast<int>(screen->logicalDotsPerInch())};
}

void QtSessionUi::OnRoomEntryStep(RoomEntryStep step) {
    if (onRoomEntryStep) onRoomEntryStep(step);
}

void QtSessionUi::CloseMainWindow() {
    if (onCloseMainWindow) onCloseMainWindow();
}

void QtSessionUi::OpenUrl(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    // Only http and https addresses are opened; anything else is ignored.
    if (url.scheme() == "http" || url.scheme() == "https") QDesktopServices::openUrl(url);
}

} // namespace kovira
