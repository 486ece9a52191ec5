#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// The header over a dashboard section: the title in capitals filling the line, an optional text
// at its right end, and an optional subtitle 2 below.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                           const std::optional<QString>& trailing = std::nullopt, QWidget* parent = nullptr);

    void setTexts(const QString& title, const std::optional<QString>& subtitle,
                  const std::optional<QString>& trailing);
    QString shownTitle() const { return m_title.toUpper(); }
    bool showsSubtitle() const { return m_subtitle && !m_subtitle->isEmpty(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
    QRect subtitleRect(int width) const;

    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<QString> m_trailing;
};
