#pragma once

#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QNetworkAccessManager;

class QSvgRenderer;

// The square logo tile of an outside app: the logo at its address as a vector image, else as a
// bitmap, else (also while it loads) a tile with the app's initial or a given icon.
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
