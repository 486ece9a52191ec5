/*
 * Builds the three kinds of failure through one private constructor and gives each its single-line
 * text.
 */
#include "api/ApiException.h"

ApiException::ApiException(int status, const QString& detail)
    : ApiException(Kind::Http, status, detail, QNetworkReply::NoError) {}

ApiException::ApiException(Kind kind, int status, const QString& detail, QNetworkReply::NetworkError error)
    : m_kind(kind)
    , m_status(status)
    , m_detail(detail)
    , m_networkError(error) {
    // Rendered last, once the members text() reads are set, because what() is noexcept and its
    // pointer has to outlive the call.
    m_what = text().toStdString();
}

ApiException ApiException::network(QNetworkReply::NetworkError error, const QString& message) {
    return ApiException(Kind::Network, 0, message, error);
}

ApiException ApiException::format(const QString& message) {
    return ApiException(Kind::Format, 0, message, QNetworkReply::NoError);
}

QString ApiException::text() const {
    switch (m_kind) {
    case Kind::Http:
        // The detail goes in last, so a "%1" inside it is not taken for a placeholder.
        return QStringLiteral("HTTP %1: %2").arg(m_status).arg(m_detail);
    case Kind::Network:
        return QStringLiteral("Network error: ") + m_detail;
    case Kind::Format:
        return QStringLiteral("Format error: ") + m_detail;
    }
    return m_detail;
}
