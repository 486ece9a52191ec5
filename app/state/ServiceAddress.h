#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class AppState;

// Addresses the service names (logos, files, map pictures) made whole on the client's base address.
namespace service {

// An address the service names (absolute, or relative to `base`) made whole; none when it is
// empty or would leave the base. The second form joins to the client's own base address.
std::optional<QUrl> url(const QUrl& base, const QString& address);
std::optional<QUrl> url(const AppState& state, const QString& address);
// The address of the service's map pictures, without a query.
QString mapPictures(const AppState& state);

} // namespace service
