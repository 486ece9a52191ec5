#pragma once

#include "models/DashboardDoc.h"
#include "ui/PageFrame.h"

#include <optional>

class AppState;
class DashboardLoader;
class QScrollArea;

// The page of one category's dashboard: loads the document when it opens, can ask the service to
// rewrite its overview (and does so once by itself when the overview is stale), and hands every
// question it offers to a new conversation after closing itself. A new document updates the page
// in place, so its scroll position and what the user opened or picked stay.
class DashboardScreen : public PageFrame {
    Q_OBJECT
public:
    DashboardScreen(AppState& state, const QString& categoryId, QWidget* parent = nullptr);

    QString categoryId() const { return m_categoryId; }
    DashboardLoader* loader() const { return m_loader; }
    // The first load has not ended yet.
    bool loading() const;
    // A rewrite asked for by the user runs.
    bool refreshing() const;
    // A pull-down reload runs.
    bool pulling() const;

    // "Mar 5" for a date or date-time text, read on the date as written (with its year when that is
    // not this one); "" when it does not parse.
    static QString dueText(const QString& due);

    // Loads the document again without a rewrite, as pulling the page down does.
    void pullToReload();

Q_SIGNALS:
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Mode { loading, message, page, empty };

    void ask(const QString& question);
    void present();
    void showHeader();

    AppState& m_state;
    QString m_categoryId;
    DashboardLoader* m_loader;

    std::optional<Mode> m_mode;
    std::optional<DashboardDoc> m_emptyDoc; // the document the page without data shows
    QWidget* m_content = nullptr;
    enum class Action { none, button, ring };
    Action m_actionKind = Action::none;
    QWidget* m_action = nullptr;
    QWidget* m_pullBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
};
