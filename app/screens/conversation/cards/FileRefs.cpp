/*
 * Turns the loose JSON of a file reference into a size text and an absolute link, with an empty
 * result when there is nothing usable.
 */
#include "FileRefs.h"

#include "state/AppState.h"
#include "ui/Texts.h"
#include "widgets/BrandLogo.h"

#include <QUrl>
#include <cmath>

QString fileSizeText(const Json& value) {
    if (value.is_null()) return {};
    if (!value.is_number()) return ui::valueText(value);
    const double n = std::trunc(value.get<double>());
    // 1048576 gives "1.0 MB" while 1048575 still gives "1024 KB"; 1536 is rounded up to "2 KB".
    if (n > 1048575) return QString::number(n / 1048576, 'f', 1) + QStringLiteral(" MB");
    if (n < 1024) return QString::number(qint64(n)) + QStringLiteral(" B");
    return QString::number(qint64(std::round(n / 1024))) + QStringLiteral(" KB");
}

std::optional<QString> resolveFileUrl(const AppState& state, const Json& value) {
    const QString reference = value.is_null() ? QString() : ui::valueText(value);
    if (reference.isEmpty()) return std::nullopt;
    // The prefix alone is not enough: "httpfiles/a" begins this way but has no scheme, so it is
    // refused here and is not tried as a service path.
    if (reference.startsWith(QLatin1String("http"))) {
        const QUrl url(reference);
        const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (!url.isValid() || !web || url.host().isEmpty()) return std::nullopt;
        return reference;
    }
    // The client's one safe join: a service path never reaches another server.
    const auto url = BrandLogo::logoUrl(QUrl(state.api->baseUrl()), reference);
    if (!url) return std::nullopt;
    return url->toString(QUrl::FullyEncoded);
}
