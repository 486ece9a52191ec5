#pragma once

#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QNetworkAccessManager;

// The square logo tile of an outside app: the logo at its address as a vector image, else as a
// bitmap, else (also while it loads) a tile with the app's initial or a given icon. Logos are
// drawn through the kit's picture path (ui/Pictures), off the UI thread at the tile's size.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Fallback, Vector, Bitmap };

    // `url` is the logo's whole address, or none for the fallback tile alone. `icon` is a Material
    // icon name shown instead of the initial. Logos are fetched with `network`, or with one
    // manager shared by all tiles when none is given.
    BrandLogo(const QString& name, const std::optional<QUrl>& url, int size, qreal radius,
              const QString& icon, QNetworkAccessManager* network = nullptr, QWidget* parent = nullptr);
    ~BrandLogo() override;

    // The fallback letter: the name's first character in upper case, "?" for an empty name.
    static QString initialOf(const QString& name);

    std::optional<QUrl> url() const { return m_url; }
    Shown shown() const { return m_shown; }
    bool loading() const { return m_reply != nullptr || m_decoding; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fetch(QNetworkAccessManager* network);
    // The picture cache's key of this tile's logo at its size.
    QString cacheKey() const;

    QString m_name;
    QString m_icon;
    int m_size;
    qreal m_radius;
    std::optional<QUrl> m_url;
    Shown m_shown = Shown::Fallback;
    QImage m_picture;
    QPointer<QNetworkReply> m_reply;
    bool m_decoding = false;
};
