/*
 * Lets the user drag a rectangle over a still picture of the primary screen, and hands the cut-out
 * image to OnAfterCapture. CaptureSelection can first minimise MainWindow and wait, so that the
 * window is not in the picture. GrabAndSelect then grabs the screen and opens a full-screen
 * SelectionOverlay. A release or Escape closes the overlay and calls Finish, which restores the
 * window and passes on any image that is not empty. overlay_ stays set until the closed overlay is
 * deleted, and while it is set a second CaptureSelection does nothing.
 */
#include "ScreenRegionCapture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace kovira::whiteboard {

namespace {

// Time for the window manager to take the hidden window off the screen.
constexpr int kHideDelayMs = 400;

// The grabbed screen, dimmed, with the rectangle being dragged shown clear.
class SelectionOverlay : public QWidget {
public:
    // A frameless top-level window that deletes itself when closed. Strong focus, together with
    // activateWindow and setFocus in GrabAndSelect, lets Escape reach keyPressEvent.
    SelectionOverlay(QPixmap screen, std::function<void(const QImage&)> done)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
          screen_(std::move(screen)), done_(std::move(done)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), screen_);
        p.fillRect(rect(), QColor(0, 0, 0, 90));
        if (!dragging_) return;
        const QRect chosen = Chosen();
        // The chosen area is redrawn from the undimmed grab, so it stands out clear against the
        // 90/255 black wash.
        p.drawPixmap(chosen, screen_, Source(chosen));
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // Shrinking by one pixel keeps the one-pixel dashed frame inside the chosen rectangle.
        p.drawRect(chosen.adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* event) override {
        start_ = end_ = event->position().toPoint();
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        end_ = event->position().toPoint();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        end_ = event->position().toPoint();
        const QRect chosen = Chosen();
        // A click without a drag, or a rectangle one pixel wide or high, gives a null image, which
        // Finish treats as a cancel.
        const QImage capture = chosen.width() > 1 && chosen.height() > 1 ? screen_.copy(Source(chosen)).toImage() : QImage();
        Done(capture);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) Done(QImage());
    }

private:
    QRect Chosen() const { return QRect(start_, end_).normalized(); }
    // The grabbed picture may have more pixels than the widget on high-density screens.
    QRect Source(const QRect& chosen) const {
        // On a screen of double density, a 1920-wide widget over a 3840-wide grab gives sx = 2. A
        // 200 by 100 selection then cuts 400 by 200 pixels.
        const double sx = double(screen_.width()) / std::max(1, width()), sy = double(screen_.height()) / std::max(1, height());
        return QRect(qRound(chosen.x() * sx), qRound(chosen.y() * sy), qRound(chosen.width() * sx), qRound(chosen.height() * sy));
    }
    void Done(const QImage& capture) {
        // Taking the callback out first means a second Done, for example Escape after a release,
        // finds done_ empty and calls nothing. The callback also survives the close, which
        // schedules the overlay's deletion.
        auto done = std::move(done_);
        close();
        if (done) done(capture);
    }

    QPixmap screen_;
    std::function<void(const QImage&)> done_;
    QPoint start_, end_;
    bool dragging_ = false;
};

} // namespace

TScreenRegionCapture::TScreenRegionCapture() = default;

TScreenRegionCapture::~TScreenRegionCapture() {
    // Closing does not go through Done, so Finish is never called on a destroyed capture object.
    if (overlay_) overlay_->close();
}

bool TScreenRegionCapture::Available() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void TScreenRegionCapture::CaptureSelection() {
    if (!Available() || overlay_) return;
    // The window is only minimised when the caller asked for it and the window exists and is
    // showing.
    hidden_ = Minimized && MainWindow && MainWindow->isVisible();
    if (!hidden_) return GrabAndSelect();
    MainWindow->showMinimized();
    // The pending grab is tied to timers_. If this object is destroyed during the wait, the call
    // is dropped.
    QTimer::singleShot(kHideDelayMs, &timers_, [this] { GrabAndSelect(); });
}

void TScreenRegionCapture::GrabAndSelect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to select. Finish still restores the window but reports no
    // image.
    if (screen == nullptr) return Finish(QImage());
    auto* overlay = new SelectionOverlay(screen->grabWindow(0), [this](const QImage& capture) { Finish(capture); });
    overlay_ = overlay;
    overlay->setGeometry(screen->geometry());
    overlay->showFullScreen();
    overlay->activateWindow();
    overlay->setFocus();
}

void TScreenRegionCapture::Finish(const QImage& capture) {
    // The window is restored only when this capture minimised it.
    if (hidden_ && MainWindow) MainWindow->showNormal();
    hidden_ = false;
    if (!capture.isNull() && OnAfterCapture) OnAfterCapture(capture);
}

} // namespace kovira::whiteboard
