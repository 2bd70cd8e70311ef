#pragma once

// A menu whose items are pictures without captions: their icons keep the
// pictures' own size instead of the style's small-icon size.

#include <QProxyStyle>

namespace kovira::whiteboard {

class PictureMenuStyle final : public QProxyStyle {
public:
    PictureMenuStyle(int iconSize, QObject* owner) : iconSize_(iconSize) { setParent(owner); }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return iconSize_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int iconSize_;
};

} // namespace kovira::whiteboard
