#pragma once

#include "screens/updates/UpdateViewState.h"

#include <QWidget>

class AppState;
class QLabel;
class QProgressBar;
class QPushButton;

// Wraps a page. While a required update is announced, a layer covers the page and takes all
// input: what the update brings, its progress or failure, and the only way on, installing it.
class UpdateGate : public QWidget {
    Q_OBJECT
public:
    // `page` (none counts as an empty view) is shown underneath. Until it follows a state (never,
    // in a gallery) it shows what refresh() is handed.
    explicit UpdateGate(QWidget* page, QWidget* parent = nullptr);

    // Follows `state` from now on (the root view gets its state after it is built).
    void follow(AppState& state);
    void refresh(const UpdateViewState& view);
    QWidget* page() const { return m_page; }
    // The covering layer; hidden while no required update is held.
    QWidget* layer() const { return m_layer; }

Q_SIGNALS:
    void installClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();

    AppState* m_state = nullptr;
    std::optional<UpdateViewState> m_shown;
    QWidget* m_page;
    QWidget* m_layer;
    QLabel* m_badge;
    QLabel* m_heading;
    QLabel* m_text;
    QLabel* m_notes;
    QPushButton* m_install;
    QProgressBar* m_bar;
    QLabel* m_progressText;
    QLabel* m_error;
};
