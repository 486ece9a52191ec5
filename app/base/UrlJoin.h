#pragma once

#include <QString>
#include <QUrl>

// An address the service handed out (a file, a logo, a picture) as a full URL. An absolute one
// must be http or https with a host. A relative one only ever becomes a path (and query) under
// the base URL, keeping its scheme, host and port; an empty URL when it would leave the base.
QUrl joinUnderBase(const QUrl& baseUrl, const QString& relativeOrAbsolute);
