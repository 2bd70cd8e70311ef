/*
 * A tool dialog with a combo box of clip art groups above a list of thumbnails. The group names
 * are read once, in the constructor, from the application's ClipArt folder. The items are re-read
 * by FillItems each time the dialog is shown or the group changes. Settings are opened through the
 * openSettings callback on each use: read in the constructor for the saved folder and group, and
 * written in FillItems for the group. Each list item carries its file path under Qt::UserRole,
 * sent by itemChosen on a click, and its thumbnail under kThumbnailRole, drawn by
 * ClipArtItemDelegate.
 */
#include "TfrmClipArt.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kovira::whiteboard {

namespace {
constexpr int kItemSide = 64;
const char* const kGroupKey = "LatestClipartGroup";
constexpr int kThumbnailRole = Qt::UserRole + 1;

// Draws an item as a white row (light grey when selected) with its thumbnail
// ANDed onto it: the thumbnail's white margins take the row's colour, and the
// picture is never tinted by the style's selection colour.
class ClipArtItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The selected row is 0xEAEAEA grey and every other row white.
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? QColor(0xEA, 0xEA, 0xEA) : QColor(Qt::white));
        const QImage thumbnail = index.data(kThumbnailRole).value<QImage>();
        painter->save();
        // Clipping keeps the 64 by 64 thumbnail inside a row that may be smaller.
        painter->setClipRect(option.rect);
        // A bitwise AND of source and background. On a white row every thumbnail pixel is
        // unchanged. On the grey row a white margin pixel becomes 0xEAEAEA, so the margins take
        // the row's colour.
        painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter->drawImage(option.rect.topLeft(), thumbnail);
        painter->restore();
        if (!selected) return;
        QStyleOptionFocusRect frame;
        frame.initFrom(option.widget);
        frame.rect = option.rect;
        frame.backgroundColor = QColor(0xEA, 0xEA, 0xEA);
        // Only the selected row gets the style's focus frame, drawn over the grey background.
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, option.widget);
    }

    // Every item is 64 by 64, whatever its picture.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kItemSide, kItemSide}; }
};
} // namespace

QImage ClipArtThumbnail(const QString& file) {
    // An opaque format on a white fill: transparent parts of the file show as white, which the
    // delegate's AND then leaves as the row colour.
    QImage thumbnail(kItemSide, kItemSide, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QImage picture(file);
    // Drawn at the file's own size from the top-left corner: a larger picture is cut off at 64
    // pixels, and a smaller one leaves white to its right and below.
    if (!picture.isNull()) QPainter(&thumbnail).drawImage(0, 0, picture);
    return thumbnail;
}

TfrmClipArt::TfrmClipArt(const QString& applicationPath, std::function<std::unique_ptr<QSettings>()> openSettings,
                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      openSettings_(std::move(openSettings)) {
    setWindowTitle("Clip Art Library");
    resize(178, 553);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    cbClipSelection_ = new QComboBox(this);
    lbItems_ = new QListWidget(this);
    lbItems_->setItemDelegate(new ClipArtItemDelegate(lbItems_));
    layout->addWidget(cbClipSelection_);
    layout->addWidget(lbItems_, 1);

    const QString root = applicationPath + "ClipArt/";
    // settings stays null when no callback is given or the callback returns none, and then every
    // setting falls back to its default.
    std::unique_ptr<QSettings> settings = openSettings_ ? openSettings_() : nullptr;
    CurrentDir = settings ? settings->value("CurrentClipartFolder").toString() : QString();
    // A saved folder that is empty or no longer a directory falls back to the ClipArt folder.
    if (CurrentDir.isEmpty() || !QFileInfo(CurrentDir).isDir()) CurrentDir = root;
    // The slash lets a group name be appended directly, for example ".../ClipArt" becomes
    // ".../ClipArt/" before "Animals/" is added. The group names come from the ClipArt folder
    // itself, but their files are looked up under CurrentDir.
    if (!CurrentDir.endsWith(u'/')) CurrentDir += u'/';
    cbClipSelection_->addItems(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    bool ok = false;
    int group = settings ? settings->value(kGroupKey).toInt(&ok) : 0;
    // The saved group is kept only if it reads as a number from 0 to 65535.
    if (!ok || group < 0 || group > 65535) group = 0;
    // A saved group beyond the list, for example 7 with three groups, falls back to the first
    // group.
    cbClipSelection_->setCurrentIndex(group < cbClipSelection_->count() ? group : 0);

    // Connected only after the start-up selection, so setting the saved group does not fill the
    // list. The list is filled when the dialog is shown.
    connect(cbClipSelection_, &QComboBox::currentIndexChanged, this, [this] { FillItems(); });
    connect(lbItems_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit itemChosen(item->data(Qt::UserRole).toString()); });
}

void TfrmClipArt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refilling on every show picks up files added or removed while the dialog was hidden.
    FillItems();
}

void TfrmClipArt::FillItems() {
    lbItems_->clear();
    const QString folder = CurrentDir + cbClipSelection_->currentText() + u'/';
    // Plain, visible files only: hidden and special files are not clip art.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString extension = info.suffix().toLower();
        // The suffix is lowered, so "PNG" is accepted, while "jpeg" is not.
        if (extension != "png" && extension != "jpg") continue;
        auto* item = new QListWidgetItem;
        item->setData(Qt::UserRole, info.filePath());
        item->setData(kThumbnailRole, ClipArtThumbnail(info.filePath()));
        lbItems_->addItem(item);
    }
    lbItems_->setFocus();
    // The group index is written on every fill, including the one on show.
    if (std::unique_ptr<QSettings> settings = openSettings_ ? openSettings_() : nullptr)
        settings->setValue(kGroupKey, cbClipSelection_->currentIndex());
}

} // namespace kovira::whiteboard
