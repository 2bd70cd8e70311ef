#pragma once

// The 16-colour grid: four rows of four squares; a click chooses a colour.

#include <QColor>
#include <QWidget>

namespace kovira::whiteboard {

class TColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid(QWidget* parent = nullptr);

    static const QColor& ColourAt(int index);
    // The index of colour in the grid, or -1.
    static int IndexOf(const QColor& colour);
    int ForegroundIndex() const { return foreground_; }
    void SetForegroundIndex(int index);

signals:
    void colourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int foreground_ = 0;
};

} // namespace kovira::whiteboard
