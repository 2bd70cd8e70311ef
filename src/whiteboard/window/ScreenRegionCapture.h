#pragma once

// Captures a region of the screen that the user drags out. The whole screen
// is grabbed first and shown full-screen; the user's rectangle is cut from
// that picture. Only X11 lets a program read the screen this way; on other
// desktops (Wayland) Available() is false.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kovira::whiteboard {

class TScreenRegionCapture {
public:
    TScreenRegionCapture();
    ~TScreenRegionCapture();

    static bool Available();
    // The window hidden while the user selects, when Minimized is set.
    QPointer<QWidget> MainWindow;
    bool Minimized = false;
    std::function<void(const QImage&)> OnAfterCapture;

    void CaptureSelection();

private:
    void GrabAndSelect();
    void Finish(const QImage& capture);

    QPointer<QWidget> overlay_;
    bool hidden_ = false;
    QObject timers_; // a pending grab goes with this object
};

} // namespace kovira::whiteboard
