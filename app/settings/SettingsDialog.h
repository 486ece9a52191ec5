#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QToolButton;
struct SettingsSection;

// The settings: a navigation column (close button, search, one entry per section) and the shown
// section in a scroll area. Compact (a full page in a narrow window) it shows the list or one
// section with a back arrow; it opens on the list and highlights no entry.
// Children: "settingsClose", "settingsSearch", "settingsNavList", "nav_<id>" entries,
// "settingsNoMatch", "settingsBack", "settingsCompactTitle", "settingsScroll".
class SettingsDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int navWidth = 260;
    // From this window width up the settings are a dialog; below, a full page.
    static constexpr int dialogMinWidth = 720;

    // Loads the preferences when none are held, and the profile always.
    SettingsDialog(AppState& state, const QString& section, bool compact, QWidget* parent = nullptr);

    // The id asked for or last chosen, as given (an unknown one shows the first section).
    QString section() const { return m_section; }
    // The section shown on the right (or on the compact section page).
    const SettingsSection& shown() const;
    QString query() const;
    bool compact() const { return m_compact; }
    // Compact only: whether the list is shown rather than a section.
    bool showingList() const;
    // The id of the highlighted entry; empty when none is.
    QString highlighted() const;

    // Shows a section as a tap on its entry does.
    void choose(const QString& id);

    // The sections whose title (in lower case) or search words contain the query, trimmed and in
    // lower case, as a plain substring; all of them for an empty query.
    static QList<const SettingsSection*> visible(const QString& query);
    // The dialog's size in a window of `window`: 48 less each way, within 600..1100 by 480..780.
    static QSize dialogSize(const QSize& window);

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeNavColumn();
    QWidget* makeSectionColumn();
    void filter();
    void showSection();
    void highlight();
    void setShowList(bool on);

    AppState& m_state;
    const bool m_compact;
    QString m_section;
    QLineEdit* m_search = nullptr;
    QList<QWidget*> m_entries; // in list order
    QLabel* m_noMatch = nullptr;
    QLabel* m_compactTitle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStackedLayout* m_pages = nullptr; // compact only: the list, then the section
};
