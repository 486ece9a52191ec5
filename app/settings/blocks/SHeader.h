#pragma once

#include <QWidget>
#include <optional>

class QLabel;

// The header each section starts with: the title, an optional subtitle under it, then a divider.
// Children: "sHeaderTitle", "sHeaderSubtitle".
class SHeader : public QWidget {
    Q_OBJECT
public:
    explicit SHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                     QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_title;
    QLabel* m_subtitle;
};
