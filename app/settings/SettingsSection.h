#pragma once

#include "state/AppState.h"

#include <QString>
#include <QWidget>
#include <functional>

class LoaderBase;
class QVBoxLayout;
class ViewBinding;

// One section of the settings dialog. The dialog knows nothing else about a section: it lists
// the title and icon, searches the title and the words, and calls `build` each time the section is
// shown, so every visit starts from a fresh view scrolled to the top (data it loads is loaded
// again). A section is one file in sections/ that returns this record, added in order to the list
// in sections/SettingsSections.cpp.
struct SettingsSection {
    QString id;       // what openers pass ("storage"); unknown ids show the first section
    QString title;    // listed, searched, and shown in the compact header
    QString icon;     // a Material icon name
    QString keywords; // lower-case search words separated by single blanks
    // A fresh view of the section.
    std::function<QWidget*(AppState& state)> build;
};

// The base of a section's view: a column of blocks with one binding on the section's change kinds.
// A section builds its blocks once in its constructor and updates them in place in refresh(), so
// focus, typed text and an open menu survive a change of the state; it reads the state through
// typed keys and view-state records, and writes only through operations (setPref for preferences).
class SectionView : public QWidget {
    Q_OBJECT
public:
    SectionView(AppState& state, AppState::Changes follows, QWidget* parent = nullptr);

protected:
    // Re-reads what the section shows; called on the next turn after a followed change, and when
    // a hidden section is shown again. Call it once at the end of the constructor.
    virtual void refresh() {}

    AppState& state() const { return m_state; }
    QVBoxLayout* column() const { return m_column; }
    // Refreshes also when the section's own loader changes.
    void follow(LoaderBase* loader);

private:
    AppState& m_state;
    QVBoxLayout* m_column;
    ViewBinding* m_binding;
};
