#pragma once

#include "models/Grant.h"
#include "state/Loader.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppState;
class QLabel;
class QPushButton;
class QStackedLayout;
class RowListView;

// The agent's standing permissions with their scope and use count; each is revoked on its own or
// all at once, without asking, and the list reloads after either whatever the service answered.
// It loads when made; during a reload the previous rows stay.
// Children: "grantsEmpty", "grantsHeader", "revokeAll" and the list "grantsRows".
class GrantsList : public QWidget {
    Q_OBJECT
public:
    explicit GrantsList(AppState& state, QWidget* parent = nullptr);

    // "this chat", "this task", "until Mar 5 3:07 PM" or "24 hours" for a day's grant, else "always".
    static QString scopeLabel(const Grant& grant);

    // None until the first load has ended.
    const std::optional<QList<Grant>>& grants() const { return m_loader->record(); }
    RowListView* rows() const { return m_rows; }
    // Loads the permissions anew; the rows shown stay until the answer.
    void reload();

private:
    void refresh();
    void restyle();
    void revoke(const QString& key);
    void revokeAll();

    AppState& m_state;
    Loader<QList<Grant>>* m_loader;
    QStackedLayout* m_pages;
    QLabel* m_empty;
    QLabel* m_header;
    QPushButton* m_revokeAll;
    RowListView* m_rows;
};
