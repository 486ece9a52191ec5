#pragma once

#include "models/HelpPage.h"
#include "state/Loader.h"
#include "ui/PageFrame.h"

#include <QString>
#include <optional>

class AppState;
class MarkdownView;
class QLabel;
class QStackedWidget;

// One help page of the service, fetched once when first shown. The title stays empty until the
// answer names one; a failure shows its text instead of the page, with no retry. Links open in
// the default browser, web and mail links only. An answer after the page closed is dropped.
// It sits beside the router because it shows the conversation's markdown view.
// Children: "helpRing", "helpError", "helpScroll" holding "helpMarkdown".
class HelpPageScreen : public PageFrame {
    Q_OBJECT
public:
    static constexpr int columnWidth = 760;
    static constexpr int padding = 24;

    HelpPageScreen(AppState& state, const QString& slug, QWidget* parent = nullptr);

    const QString& slug() const { return m_slug; }
    // The failure's text once the load failed.
    std::optional<QString> error() const;
    bool loaded() const { return m_loader->record().has_value(); }
    MarkdownView* markdown() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void restyle();

    AppState& m_state;
    QString m_slug;
    bool m_started = false;
    Loader<HelpPage>* m_loader;
    QStackedWidget* m_pages;
    QLabel* m_errorView;
    MarkdownView* m_view;
};

// Pushes the help page `slug` over the window's pages.
void openHelpPage(QWidget* context, AppState& state, const QString& slug);
