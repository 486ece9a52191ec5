#pragma once

#include "base/Json.h"
#include "ui/PageFrame.h"

#include <QStringList>
#include <optional>

class AppState;
class QScrollArea;

// The page of one category's dashboard: loads the document when it opens, can ask the service to
// rewrite its overview (and does so once by itself when the overview is stale), and hands every
// question it offers to a new conversation after closing itself.
class DashboardScreen : public PageFrame {
    Q_OBJECT
public:
    DashboardScreen(AppState* state, const QString& categoryId, QWidget* parent = nullptr);

    QString categoryId() const { return m_categoryId; }
    const std::optional<Json>& dashboard() const { return m_doc; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool pulling() const { return m_pulling; }
    const std::optional<QString>& error() const { return m_error; }

    // Whether the document's narrative is a map marked stale with the JSON value true.
    static bool isStale(const Json* doc);
    // The kinds of the page's cells in order: leading source and hero sections (each hero followed
    // by the first compare section), the to-do list, the overview, then the other sections.
    static QStringList cellKinds(const Json& doc);
    // The actions of the to-do card: the narrative's own unless the narrative is stale or has none.
    static QList<Json> todoActions(const Json& doc);
    // "Mar 5" for a date or date-time text, read on the date as written; "" when it does not parse.
    static QString dueText(const QString& due);

    // Loads the document again without a rewrite, as pulling the page down does.
    void pullToReload();

Q_SIGNALS:
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load(bool refresh);
    void ask(const QString& question);
    void present();
    void showHeader();

    AppState& m_state;
    QString m_categoryId;
    std::optional<Json> m_doc;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_autoRefreshed = false;
    bool m_pulling = false;
    std::optional<QString> m_error;

    enum class Mode { none, loading, message, page, empty };
    Mode m_mode = Mode::none;
    std::optional<Json> m_shownDoc;
    QWidget* m_content = nullptr;
    enum class Action { none, button, ring };
    Action m_actionKind = Action::none;
    QWidget* m_action = nullptr;
    QWidget* m_pullBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
};
