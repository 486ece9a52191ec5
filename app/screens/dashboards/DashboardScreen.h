#pragma once

#include "base/Json.h"
#include "ui/PageFrame.h"

#include <optional>

class AppState;

// The page of one category's dashboard; loads it when it opens.
class DashboardScreen : public PageFrame {
    Q_OBJECT
public:
    DashboardScreen(AppState* state, const QString& categoryId, QWidget* parent = nullptr);

    QString categoryId() const { return m_categoryId; }
    const std::optional<Json>& dashboard() const { return m_dashboard; }

Q_SIGNALS:
    void loaded();

private:
    QString m_categoryId;
    std::optional<Json> m_dashboard;
};
