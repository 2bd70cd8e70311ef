#pragma once

// The picture button of every toolbar and header: one picture for each of
// selected, unselected and disabled. It still reports clicks while disabled;
// its users check Disabled() themselves.

#include <QPixmap>
#include <QWidget>

namespace kovira {

class TKoviraImageButton : public QWidget {
    Q_OBJECT

public:
    explicit TKoviraImageButton(QWidget* parent = nullptr);

    void SetPictureSelected(const QPixmap& picture);
    void SetPictureUnSelected(const QPixmap& picture);
    void SetPictureDisabled(const QPixmap& picture);
    const QPixmap& PictureSelected() const { return FPictureSelected; }
    const QPixmap& PictureUnSelected() const { return FPictureUnSelected; }
    const QPixmap& PictureDisabled() const { return FPictureDisabled; }

    void SetSelected(bool value);
    void SetDisabled(bool value);
    bool Selected() const { return FSelected; }
    bool Disabled() const { return FDisabled; }
    // The picture on show.
    const QPixmap& Shown() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitToPicture();

    QPixmap FPictureSelected;
    QPixmap FPictureDisabled;
    QPixmap FPictureUnSelected;
    bool FSelected = false;
    bool FDisabled = false;
};

} // namespace kovira
