#pragma once

#include "models/IntegrationCatalogue.h"
#include "state/Loader.h"
#include "ui/PageFrame.h"

#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>

class AppGrid;
class AppState;
class EmptyState;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SegmentedControl;
class ViewBinding;

// The catalogue of outside apps: search, the All/Connected segment, a category menu and a grid of
// tiles through which apps are connected, switched to read only and disconnected. It loads its
// page of the catalogue when it opens, 350 ms after the last key typed into the search, and at
// once from the refresh button, the category menu and the clear button.
class IntegrationsScreen : public PageFrame {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 350;

    IntegrationsScreen(AppState& state, const QString& search, const QString& segment,
                       const QString& category, QWidget* parent = nullptr);
    ~IntegrationsScreen() override;

    QString search() const;
    // "all" or "connected".
    QString segment() const;
    QString category() const { return m_category; }
    const IntegrationCatalogue& catalogue() const;
    // Before the first answer, and while a search runs.
    bool loading() const { return m_loader->status().idle() || m_loader->status().loading(); }
    const std::optional<QString>& busy() const { return m_busy; }
    const QTimer& searchTimer() const { return m_debounce; }

    // What the window's width decides.
    struct Layout {
        int columns;
        int searchWidth;
        bool requestApp;
        bool operator==(const Layout&) const = default;
    };
    static Layout layoutFor(int windowWidth);
    // The page of the public app catalogue that "Request app" opens.
    static QString requestAppUrl();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The page's parts, top to bottom, then what its controls do.
    QHBoxLayout* buildHeader(const QString& search);
    QHBoxLayout* buildFilters();
    void buildPages();
    void connectControls();

    void load(std::function<void()> then = {});
    void present();
    void applyLayout();
    void refresh();
    void restyle();
    void onPicked(const QString& slug, const QString& value);
    void connectApp(const IntegrationApp& app);
    void disconnectApp(const IntegrationApp& app, const std::optional<QString>& accountId);
    void toggleActions(const QString& slug);
    std::optional<IntegrationApp> appOf(const QString& slug) const;

    AppState& m_state;
    ViewBinding* m_binding;
    QTimer m_debounce;
    QString m_category;
    QString m_tab;
    QSet<QString> m_actionsOff;
    std::optional<QString> m_busy;

    QStackedWidget* m_body;
    QLabel* m_notConfigured;
    QLabel* m_appsTitle;
    QLabel* m_total;
    QLineEdit* m_search;
    QAction* m_clear;
    SegmentedControl* m_segment;
    QComboBox* m_categories;
    QPushButton* m_requestApp;
    QWidget* m_divider;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    EmptyState* m_failed;
    AppGrid* m_grid;
    bool m_fillingCategories = false;
    Loader<IntegrationCatalogue>* m_loader;
};
