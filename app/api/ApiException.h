#pragma once

#include <QNetworkReply>
#include <QString>
#include <exception>
#include <string>

// A failed service call.
//
// - Http: the service answered with a status of 300 or above; `detail()` is the service's
//   "detail" text, or the whole body when it has none. Text form: "HTTP <status>: <detail>".
// - Network: the connection failed (refused, dropped, host not found...); `status()` is 0 and
//   `networkError()` says why. Text form: "Network error: <message>".
// - Format: the answer arrived but could not be read (malformed UTF-8, not JSON, not the expected
//   shape). Text form: "Format error: <message>".
//
// A value type; it also derives from std::exception so code that prefers throwing can throw it.
class ApiException : public std::exception {
public:
    enum class Kind { Http, Network, Format };

    ApiException(int status, const QString& detail);
    static ApiException network(QNetworkReply::NetworkError error, const QString& message);
    static ApiException format(const QString& message);

    Kind kind() const { return m_kind; }
    bool isHttp() const { return m_kind == Kind::Http; }
    bool isNetwork() const { return m_kind == Kind::Network; }
    int status() const { return m_status; }
    const QString& detail() const { return m_detail; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }

    QString text() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ApiException(Kind kind, int status, const QString& detail, QNetworkReply::NetworkError error);

    Kind m_kind;
    int m_status;
    QString m_detail;
    QNetworkReply::NetworkError m_networkError;
    std::string m_what;
};
