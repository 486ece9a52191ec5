#include "UrlJoin.h"

#include <QStringList>

QUrl joinUnderBase(const QUrl& baseUrl, const QString& relativeOrAbsolute) {
    if (relativeOrAbsolute.isEmpty()) return {};
    if (relativeOrAbsolute.startsWith(QLatin1String("http"))) {
        const QUrl url(relativeOrAbsolute, QUrl::StrictMode);
        const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (!url.isValid() || !web || url.host().isEmpty()) return {};
        return url;
    }
    if (!baseUrl.isValid() || baseUrl.host().isEmpty()) return {};

    // The address follows the base address's path directly. It is set as path and query of a
    // copy of the base, never parsed as an address of its own, so "@host", ":port" or
    // "//host" in it cannot reach another server.
    QString rest = relativeOrAbsolute;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) rest.truncate(hash);
    QString query;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        query = rest.mid(question + 1);
        rest.truncate(question);
    }
    const QString basePath = baseUrl.path(QUrl::FullyEncoded);
    QString path = basePath + rest;
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));

    QUrl url = baseUrl;
    url.setPath(path, QUrl::TolerantMode);
    if (question >= 0) {
        url.setQuery(query, QUrl::TolerantMode);
    } else {
        url.setQuery(QString());
    }
    url.setFragment(QString());
    url = url.adjusted(QUrl::NormalizePathSegments);
    // ".." segments must not climb out of the base path, nor reach a sibling that merely starts
    // like it ("/v1" must not give "/v1evil").
    const QString joined = url.path(QUrl::FullyEncoded);
    const bool underBase = basePath.isEmpty() || basePath.endsWith(QLatin1Char('/'))
                               ? joined.startsWith(basePath)
                               : joined == basePath || joined.startsWith(basePath + QLatin1Char('/'));
    if (!url.isValid() || !underBase || url.scheme() != baseUrl.scheme() || url.host() != baseUrl.host() ||
        url.port() != baseUrl.port())
        return {};
    // Dot segments written encoded ("%2e%2e") survive the normalisation; a server that decodes
    // them would climb all the same.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral("."))) return {};
    return url;
}
