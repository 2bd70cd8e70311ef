#pragma once

// The clip art library: groups are the sub-folders of the clip art folder,
// items the PNG and JPEG files of the chosen group. A click on an item hands
// its file to the whiteboard.

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QSettings;

namespace kovira::whiteboard {

class TfrmClipArt : public QDialog {
    Q_OBJECT
public:
    // applicationPath ends with a slash; its "ClipArt/" folder lists the groups.
    TfrmClipArt(const QString& applicationPath, std::function<std::unique_ptr<QSettings>()> openSettings,
                QWidget* parent = nullptr);

    QString CurrentDir;
    QComboBox* cbClipSelection() const { return cbClipSelection_; }
    QListWidget* lbItems() const { return lbItems_; }
    // Fills the items of the chosen group and remembers the group.
    void FillItems();

signals:
    void itemChosen(const QString& file);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<std::unique_ptr<QSettings>()> openSettings_;
    QComboBox* cbClipSelection_;
    QListWidget* lbItems_;
};

// The item picture: the file drawn at its own size onto white 64 x 64, cut
// off beyond; a file that cannot be read gives a blank item.
QImage ClipArtThumbnail(const QString& file);

} // namespace kovira::whiteboard
