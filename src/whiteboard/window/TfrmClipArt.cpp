#include "TfrmClipArt.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

namespace kovira::whiteboard {

namespace {
constexpr int kItemSide = 64;
const char* const kGroupKey = "LatestClipartGroup";
} // namespace

QImage ClipArtThumbnail(const QString& file) {
    QImage thumbnail(kItemSide, kItemSide, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QImage picture(file);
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
    lbItems_->setIconSize(QSize(kItemSide, kItemSide));
    lbItems_->setStyleSheet("QListWidget::item { height: 64px; background: white; }"
                            "QListWidget::item:selected { background: #EAEAEA; }");
    layout->addWidget(cbClipSelection_);
    layout->addWidget(lbItems_, 1);

    const QString root = applicationPath + "ClipArt/";
    std::unique_ptr<QSettings> settings = openSettings_ ? openSettings_() : nullptr;
    CurrentDir = settings ? settings->value("CurrentClipartFolder").toString() : QString();
    if (CurrentDir.isEmpty() || !QFileInfo(CurrentDir).isDir()) CurrentDir = root;
    if (!CurrentDir.endsWith(u'/')) CurrentDir += u'/';
    cbClipSelection_->addItems(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    bool ok = false;
    int group = settings ? settings->value(kGroupKey).toInt(&ok) : 0;
    if (!ok || group < 0 || group > 65535) group = 0;
    cbClipSelection_->setCurrentIndex(group < cbClipSelection_->count() ? group : 0);

    connect(cbClipSelection_, &QComboBox::currentIndexChanged, this, [this] { FillItems(); });
    connect(lbItems_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit itemChosen(item->data(Qt::UserRole).toString()); });
}

void TfrmClipArt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillItems();
}

void TfrmClipArt::FillItems() {
    lbItems_->clear();
    const QString folder = CurrentDir + cbClipSelection_->currentText() + u'/';
    // Plain, visible files only: hidden and special files are not clip art.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString extension = info.suffix().toLower();
        if (extension != "png" && extension != "jpg") continue;
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ClipArtThumbnail(info.filePath()))), QString());
        item->setData(Qt::UserRole, info.filePath());
        item->setSizeHint(QSize(kItemSide, kItemSide));
        lbItems_->addItem(item);
    }
    lbItems_->setFocus();
    if (std::unique_ptr<QSettings> settings = openSettings_ ? openSettings_() : nullptr)
        settings->setValue(kGroupKey, cbClipSelection_->currentIndex());
}

} // namespace kovira::whiteboard
