/*
 * Passes strictly parsed addresses to the desktop and refuses malformed ones.
 */
#include "DesktopLinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopLinkOpener::open(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}
