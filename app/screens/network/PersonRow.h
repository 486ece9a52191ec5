#pragma once

#include "models/Contact.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <utility>

class QPainter;
struct KeltoTokens;

// One contact as a row: the round avatar (the picture over the initial), the name with the
// seniority chip and the unread mark, and a second line of at most two lines: the reason when
// given, else the role and the place. A tap or Enter emits tapped().
class PersonRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int avatarSize = 40;
    static constexpr int sidePadding = 16;

    PersonRow(const Contact& contact, const std::optional<QString>& why = std::nullopt,
              const QString& trailingIcon = {}, QWidget* parent = nullptr);

    const Contact& contact() const { return m_contact; }
    QString secondLine() const { return m_second; }

    // The seniority label to show; empty for none.
    static QString level(const Contact& contact);
    // `why` when given; else "title · company — city, country" without the empty parts.
    static QString secondLine(const Contact& contact, const std::optional<QString>& why);
    // The first character of the name, upper-cased; "?" for an empty name.
    static QString initial(const Contact& contact);
    // Paints the row into `rect` (the list delegate and the widget share this). The trailing mark
    // takes `trailingColor`, or the muted colour when none is given.
    static void paint(QPainter& p, const QRect& rect, const Contact& contact, const QString& second,
                      const QImage& picture, const QString& trailingIcon, const KeltoTokens& t,
                      const QColor& trailingColor = {});
    // The same with the second line already laid out for the rect's text width.
    static void paint(QPainter& p, const QRect& rect, const Contact& contact, const QStringList& lines,
                      const QImage& picture, const QString& trailingIcon, const KeltoTokens& t,
                      const QColor& trailingColor = {});
    // That second line as a row shows it in `width`: at most two lines, the second elided.
    static QStringList secondLines(const QString& second, int width);
    // How many lines secondLines gives, found with less of the text laid out.
    static int secondLineCount(const QString& second, int width);
    // The height of a row `width` wide with that second line.
    static int heightFor(const QString& second, int width, bool trailing);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The second line laid out at a text width, from the few widths last asked: a layout asks
    // each of its widths many times a pass, and painting asks again.
    const QStringList& linesAt(int textWidth) const;

    Contact m_contact;
    QString m_second;
    QString m_trailing;
    mutable QList<std::pair<int, QStringList>> m_linesAt;
    // The counts of those lines at the widths last asked for a height.
    mutable QList<std::pair<int, int>> m_countAt;
};
