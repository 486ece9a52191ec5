#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QNetworkReply;

// A picture loaded from an http or https address, with a placeholder while it loads and when it
// cannot be had. Pictures go through the kit's one picture path (ui/Pictures) and its cache. Requests carry
// no Authorization header unless one is given.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };
    enum class Status { Empty, Loading, Ready, Failed };
    static constexpr qint64 maxBytes = 25 * 1024 * 1024;

    explicit NetworkImage(QWidget* parent = nullptr);
    ~NetworkImage() override;

    // Starts loading `url` (a cached picture shows at once). Any other scheme fails at once.
    // `authorization` is the whole header value ("Bearer …"), sent only when not empty.
    void setUrl(const QUrl& url, const QByteArray& authorization = {});
    QUrl url() const { return m_url; }
    void setFit(Fit fit);
    void setRadius(int radius);
    // The icon in the middle of the placeholder box, `px` large; an empty name draws the box
    // alone. Without this the box shows a generic picture icon.
    void setPlaceholderIcon(const QString& name, int px);
    Status status() const { return m_status; }
    QImage image() const { return m_image; }

    // Where an image of `image` size lands in `box`: scaled to fill it (cropped) or to fit in it,
    // centred.
    static QRectF fitRect(const QSizeF& image, const QRectF& box, Fit fit);
    static void clearCache();

Q_SIGNALS:
    void statusChanged(NetworkImage::Status status);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setStatus(Status status);
    void finish(QNetworkReply* reply);
    // The pixel box a picture is decoded into: the view's own size, or the screen's.
    QSize decodeBox() const;
    void decoded(const QString& key, const QImage& image, bool whole);
    void abort();

    QUrl m_url;
    QString m_cacheKey;
    QImage m_image;
    Status m_status = Status::Empty;
    Fit m_fit = Fit::Cover;
    int m_radius = 0;
    std::optional<QString> m_placeholderIcon;
    int m_placeholderPx = 0;
    QPointer<QNetworkReply> m_reply;
};
