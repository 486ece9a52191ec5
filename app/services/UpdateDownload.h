#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Streams one update file into a local file with a plain HTTP client: none of the service
// client's headers, at most 5 redirects, no time-out.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double fraction)>;
    // None on success, else the failure's text.
    using Done = std::function<void(std::optional<QString> error)>;

    // Starts the download; `done` runs once, later. Progress is reported after each piece when
    // the answer announces its length. Only https addresses are fetched (also after a redirect),
    // plain http only when `httpAllowed`.
    // An answer past `maxBytes` (by its declared length or the bytes received) fails with
    // tooLargeText, and is held to a small read buffer meanwhile. A failed download's file is
    // removed.
    static void start(QNetworkAccessManager* manager, const QUrl& url, const QString& filePath,
                      bool httpAllowed, qint64 maxBytes, Progress progress, Done done);

    static const QString insecureText;
    static const QString tooLargeText;

private:
    UpdateDownload(QNetworkAccessManager* manager, bool httpAllowed, qint64 maxBytes, Progress progress,
                   Done done);
    void checkSize(qint64 size);
    void begin(const QUrl& url, const QString& filePath);
    void onReadyRead();
    void onFinished();
    void finish(std::optional<QString> error);
    int status() const;

    QNetworkAccessManager* m_manager;
    bool m_httpAllowed;
    Progress m_progress;
    Done m_done;
    QFile m_file;
    QPointer<QNetworkReply> m_reply;
    qint64 m_received = 0;
    qint64 m_maxBytes;
    bool m_refusedRedirect = false;
    bool m_tooLarge = false;
    std::optional<QString> m_writeError;
};
