#pragma once

#include "base/Json.h"
#include "ui/PageFrame.h"

class AppState;
class QLineEdit;
class SegmentedControl;

// The integrations page: a search field, the "all"/"connected" segment and the catalogue, which
// it loads when it opens.
class IntegrationsScreen : public PageFrame {
    Q_OBJECT
public:
    IntegrationsScreen(AppState* state, const QString& search, const QString& segment,
                       const QString& category, QWidget* parent = nullptr);

    QString search() const;
    QString segment() const;
    QString category() const { return m_category; }
    const Json& catalogue() const { return m_catalogue; }

private:
    void load();

    AppState* m_state;
    QLineEdit* m_search;
    SegmentedControl* m_segment;
    QString m_category;
    Json m_catalogue;
};
