#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

// The circular picture of the user: the profile picture when the avatar text is a data address,
// else the letter in white on a colour derived from it. The picture is decoded through the kit's
// picture path (ui/Pictures), so the circle stays empty until it arrives.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(double radius, const std::optional<QString>& avatar, const QString& letter,
               QWidget* parent = nullptr);

    void set(const std::optional<QString>& avatar, const QString& letter);
    QString letter() const { return m_letter; }
    // Whether a picture is drawn (a data address whose bytes decode to an image).
    bool showsPicture() const { return !m_picture.isNull(); }
    // Whether the picture is still being decoded.
    bool loading() const { return m_loading; }
    bool showsLetter() const { return !m_isData; }

    // The circle's colour for a letter: hue (first UTF-16 unit × 37) mod 360, saturation 0.45,
    // lightness 0.6.
    static QColor colorFor(const QString& letter);
    // The Base64 bytes after the first comma (all of it without one); empty when undecodable.
    static QByteArray decode(const QString& avatar);
    // A data address longer than this is not a profile picture and is not read.
    static constexpr qsizetype maxDataChars = 16 * 1024 * 1024;

Q_SIGNALS:
    // The picture arrived (or turned out not to be one).
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    bool m_isData = false;
    QImage m_picture;
    QString m_letter;
    bool m_loading = false;
    quint64 m_serial = 0;
};
