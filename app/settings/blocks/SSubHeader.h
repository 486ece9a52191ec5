#pragma once

#include <QWidget>
#include <optional>

class QLabel;

// A group's heading inside a section: the title and an optional subtitle under it.
// Children: "sSubHeaderTitle", "sSubHeaderSubtitle".
class SSubHeader : public QWidget {
    Q_OBJECT
public:
    explicit SSubHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);

private:
    void restyle();

    QLabel* m_title;
    QLabel* m_subtitle;
};
