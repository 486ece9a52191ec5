#pragma once

#include "screens/updates/UpdateViewState.h"

#include <QWidget>

class AppState;
class QLabel;
class QProgressBar;
class QPushButton;

// The optional-update strip above the shell's top bar: the announced version, its notes, the
// installation's progress or failure, "Later" and the install button. It takes no space while
// there is nothing to offer.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    // Follows the state's update.
    explicit UpdateBanner(AppState& state, QWidget* parent = nullptr);
    // Shows only what refresh() is handed (a gallery).
    explicit UpdateBanner(QWidget* parent = nullptr);

    void refresh(const UpdateViewState& view);

Q_SIGNALS:
    void laterClicked();
    void installClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyColors();
    void elideTexts();

    AppState* m_state = nullptr; // none in a gallery
    std::optional<UpdateViewState> m_shown;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_error;
    QWidget* m_progressRow;
    QProgressBar* m_bar;
    QLabel* m_percent;
    QLabel* m_notes;
    QPushButton* m_later;
    QPushButton* m_install;
};
