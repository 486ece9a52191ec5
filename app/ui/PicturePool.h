#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Small pictures (avatars) for painted lists: a list asks for the pictures of the rows it paints,
// so only rows on screen cause a fetch. Pictures are fetched once per address, only from http
// and https addresses, without credentials, decoded off the UI thread to a small square and kept in
// the kit's one picture cache (ui/Pictures).
class PicturePool : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;
    static constexpr int side = 96; // pixels of the decoded square

    explicit PicturePool(QObject* parent = nullptr);
    // The pool the application's lists share.
    static PicturePool& shared();

    // The picture of `address` once it has arrived; otherwise none, and a fetch starts unless one
    // runs or failed before. Addresses that are not http or https are never fetched.
    QImage picture(const QString& address);
    // How many fetches were started.
    int fetches() const { return m_fetches; }
    // Forgets every picture and failure (the kit's picture cache with it).
    void clear();

Q_SIGNALS:
    // A picture arrived; lists showing it repaint.
    void arrived(const QString& address);

private:
    void finish(QNetworkReply* reply, const QString& address);
    // The picture cache's key of an address.
    static QString keyOf(const QString& address);

    QNetworkAccessManager* m_network = nullptr;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    int m_fetches = 0;
};
