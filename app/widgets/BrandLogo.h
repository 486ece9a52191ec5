#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSvgRenderer;

// The square logo tile of an outside app: the logo at its address as a vector image, else as a
// bitmap, else (also while it loads) a tile with the app's initial or a given icon.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Fallback, Vector, Bitmap };

    // `logo` is absolute (http or https) or relative to `baseUrl`, the service's base address.
    // `icon` is a Material icon name shown instead of the initial. Logos are fetched with
    // `network`, or with one manager shared by all tiles when none is given.
    BrandLogo(const QString& name, const QString& logo, int size, qreal radius, const QString& icon,
              const QUrl& baseUrl, QNetworkAccessManager* network = nullptr, QWidget* parent = nullptr);
    ~BrandLogo() override;

    // Where the logo is fetched from, or none. A relative logo only ever becomes a path under
    // the base address: the scheme, host and port stay the base's.
    static std::optional<QUrl> logoUrl(const QUrl& baseUrl, const QString& logo);
    // The fallback letter: the name's first character in upper case, "?" for an empty name.
    static QString initialOf(const QString& name);

    std::optional<QUrl> url() const { return m_url; }
    Shown shown() const { return m_shown; }
    bool loading() const { return m_reply != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fetch(QNetworkAccessManager* network);
    void adopt(const QByteArray& data);

    QString m_name;
    QString m_icon;
    int m_size;
    qreal m_radius;
    std::optional<QUrl> m_url;
    Shown m_shown = Shown::Fallback;
    std::unique_ptr<QSvgRenderer> m_vector;
    QImage m_bitmap;
    QPointer<QNetworkReply> m_reply;
};
