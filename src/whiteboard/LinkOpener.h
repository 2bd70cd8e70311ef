#pragma once

// Texts on a board that look like links open in the desktop's handler, but
// only for http, https and mailto: a peer wrote the text.

#include <QString>
#include <QUrl>

namespace kovira::whiteboard {

// "http:", "https:", "www.", "ftp:" or "mailto:" after trimming, any case:
// such texts are shown as links.
bool IsLinkText(const QString& text);

// The address a link text opens, or an invalid URL when it is not one we
// open ("www." names open over http).
QUrl AllowedLinkUrl(const QString& text);

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void Open(const QUrl& url) = 0;
};

// QDesktopServices; the surfaces use it unless a test gives them another.
LinkOpener& DesktopLinkOpener();

} // namespace kovira::whiteboard
