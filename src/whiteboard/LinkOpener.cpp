/*
 * Decides which board texts count as links and which of those may be opened, then passes accepted
 * addresses to one process-wide opener that calls the desktop's URL handler.
 */
#include "LinkOpener.h"

#include <QDesktopServices>

namespace kovira::whiteboard {

bool IsLinkText(const QString& text) {
    const QString lower = text.trimmed().toLower();
    for (const char* prefix : {"http:", "https:", "www.", "ftp:", "mailto:"})
        if (lower.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QUrl AllowedLinkUrl(const QString& text) {
    QString address = text.trimmed();
    // A bare www name gets a scheme, so its host parses as a host rather than as a relative path.
    if (address.toLower().startsWith(QLatin1String("www."))) address.prepend(QLatin1String("http://"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return {};
    // Web addresses must name a host, so "http:foo" is refused.
    if (scheme != "mailto" && url.host().isEmpty()) return {};
    return url;
}

namespace {
class DesktopOpener final : public LinkOpener {
public:
    void Open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};
} // namespace

LinkOpener& DesktopLinkOpener() {
    static DesktopOpener opener;
    return opener;
}

} // namespace kovira::whiteboard
