/*
 * A widget that paints one of three pixmaps, chosen by its disabled and selected flags, and emits
 * clicked on a left release inside it. Every setter stores its value and then calls FitToPicture,
 * which resizes the widget to the picture now shown and schedules a repaint.
 */
#include "TKoviraImageButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace kovira {

TKoviraImageButton::TKoviraImageButton(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void TKoviraImageButton::SetPictureSelected(const QPixmap& picture) {
    FPictureSelected = picture;
    FitToPicture();
}

void TKoviraImageButton::SetPictureUnSelected(const QPixmap& picture) {
    FPictureUnSelected = picture;
    FitToPicture();
}

void TKoviraImageButton::SetPictureDisabled(const QPixmap& picture) {
    FPictureDisabled = picture;
    FitToPicture();
}

void TKoviraImageButton::SetSelected(bool value) {
    FSelected = value;
    FitToPicture();
}

void TKoviraImageButton::SetDisabled(bool value) {
    FDisabled = value;
    FitToPicture();
}

// Disabled wins over selected: with both set, the disabled picture is shown.
const QPixmap& TKoviraImageButton::Shown() const {
    if (FDisabled) return FPictureDisabled;
    return FSelected ? FPictureSelected : FPictureUnSelected;
}

// deviceIndependentSize divides by the pixmap's device pixel ratio, so a 56 x 56 pixmap with ratio
// 2 asks for 28 x 28.
QSize TKoviraImageButton::sizeHint() const { return Shown().isNull() ? QSize(0, 0) : Shown().deviceIndependentSize().toSize(); }

void TKoviraImageButton::FitToPicture() {
    // With no picture to show the widget keeps its size and is only repainted.
    if (!Shown().isNull()) resize(sizeHint());
    update();
}

void TKoviraImageButton::paintEvent(QPaintEvent*) {
    if (Shown().isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, Shown());
}

void TKoviraImageButton::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so pressing and then dragging off cancels the
    // click; the disabled flag is not checked here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

} // namespace kovira
