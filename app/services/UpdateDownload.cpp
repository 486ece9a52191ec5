/*
 * Fetches a file over HTTP and writes it to disk piece by piece, under a size limit. The object
 * owns itself: start() creates it as a child of the network manager, and finish() schedules its
 * deletion after settling the result. Problems found while the transfer runs set a flag or a text
 * and then abort the reply; onFinished() turns these into the one error that is reported. finish()
 * is the common end of the early failures and of the transfer itself.
 */
#include "UpdateDownload.h"

#include "base/BoundedBody.h"
#include "services/UpdateInstaller.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

const QString UpdateDownload::insecureText = QStringLiteral("the update's address is not secure");
const QString UpdateDownload::tooLargeText = QStringLiteral("the update is larger than an update may be");

UpdateDownload::UpdateDownload(QNetworkAccessManager* manager, bool httpAllowed, qint64 maxBytes,
                               Progress progress, Done done)
    : QObject(manager)
    , m_manager(manager)
    , m_httpAllowed(httpAllowed)
    , m_progress(std::move(progress))
    , m_done(std::move(done))
    , m_maxBytes(maxBytes) {}

void UpdateDownload::start(QNetworkAccessManager* manager, const QUrl& url, const QString& filePath,
                           bool httpAllowed, qint64 maxBytes, Progress progress, Done done) {
    auto* download = new UpdateDownload(manager, httpAllowed, maxBytes, std::move(progress), std::move(done));
    download->begin(url, filePath);
}

void UpdateDownload::begin(const QUrl& url, const QString& filePath) {
    if (!UpdateInstaller::addressAccepted(url, m_httpAllowed)) {
        // Deferred so that `done` doesn't run before start() has returned. The file name isn't set
        // yet, so finish() leaves whatever lies at that path alone.
        QTimer::singleShot(0, this, [this] { finish(insecureText); });
        return;
    }
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTimer::singleShot(0, this, [this] { finish(m_file.errorString()); });
        return;
    }
    QNetworkRequest request(url);
    // With this policy the reply waits at each redirect until redirectAllowed() is emitted, which
    // gives the handler below its chance to refuse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(0);
    m_reply = m_manager->get(request);
    BoundedBody::limitReadBuffer(m_reply);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // Limited to answers below 300, so the length of a redirect's or an error's body isn't
        // held against the limit. A missing length reads as 0 and passes.
        if (status() < 300) checkSize(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& to) {
        // A redirect may not lead away from https.
        if (UpdateInstaller::addressAccepted(to, m_httpAllowed)) {
            Q_EMIT m_reply->redirectAllowed();
        } else {
            // Set before abort(), which makes the reply finish: onFinished() must already find the
            // reason.
            m_refusedRedirect = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::onFinished);
}

// 0 while there is no reply or no status code yet, which the comparisons here treat as no error.
int UpdateDownload::status() const {
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

// A size equal to the limit is accepted. The flag goes up before the abort, and also keeps a
// second call from aborting again.
void UpdateDownload::checkSize(qint64 size) {
    if (size <= m_maxBytes || m_tooLarge) return;
    m_tooLarge = true;
    m_reply->abort();
}

void UpdateDownload::onReadyRead() {
    // Read even when the bytes are then dropped, since the read buffer is bounded and has to be
    // emptied for more to arrive.
    const QByteArray piece = m_reply->readAll();
    // The body of an error answer is not the archive.
    if (status() > 299 || m_writeError || m_tooLarge) return;
    // Tested before writing: with a limit of 100 and 90 received, a piece of 10 is written and one
    // of 20 is refused.
    checkSize(m_received + piece.size());
    if (m_tooLarge) return;
    if (m_file.write(piece) != piece.size()) {
        m_writeError = m_file.errorString();
        m_reply->abort();
        return;
    }
    m_received += piece.size();
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // 50 bytes of an announced 200 report 0.25; the cap holds the fraction at 1 if more arrives
    // than was announced.
    if (length > 0 && m_progress) m_progress(qMin(1.0, double(m_received) / double(length)));
}

void UpdateDownload::onFinished() {
    // Takes in what is still buffered before the file is closed.
    if (m_reply->bytesAvailable() > 0) onReadyRead();
    m_file.close();
    const int code = status();
    // The causes recorded here come before the reply's own error, which after an abort would only
    // say that the operation was cancelled.
    if (m_refusedRedirect) return finish(insecureText);
    if (m_tooLarge) return finish(tooLargeText);
    if (m_writeError) return finish(m_writeError);
    if (code > 299) return finish(QStringLiteral("download failed (%1)").arg(code));
    if (m_reply->error() != QNetworkReply::NoError) return finish(m_reply->errorString());
    // Checked after close(), which flushes buffered data and can itself fail, for example on a
    // full disk.
    if (m_file.error() != QFileDevice::NoError) return finish(m_file.errorString());
    finish(std::nullopt);
}

void UpdateDownload::finish(std::optional<QString> error) {
    if (m_reply) m_reply->deleteLater();
    if (error && !m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
    }
    // Moved out and cleared so it can't run twice. It is called last, when a failed file has been
    // removed; deleteLater() waits for the event loop, so the object still exists during the call.
    Done done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done) done(std::move(error));
}
