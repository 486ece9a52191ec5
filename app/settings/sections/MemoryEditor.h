#pragma once

#include "api/ApiResult.h"

#include <QDialog>
#include <QString>
#include <functional>

class AppState;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Memories", 680 x 520: the facts the agent recalls (added and forgotten at once) and the notes
// file it keeps, saved whole with "Save". A notes file that could not be read shows why and cannot
// be saved, so a failed read never ends in an overwritten file.
// Children: "memoryTabs", "memoryNotes", "memoryNotesError", "memoryCancel", "memorySave"; in the
// facts tab "factField", "factAdd", "factsLoading", "factsEmpty", "factsError", "factsList" with one
// "fact" row per fact ("factForget" in each).
class MemoryDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 680;
    static constexpr int height = 520;

    MemoryDialog(AppState& state, const ApiResult<QString>& notes, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }

private:
    void save();

    AppState& m_state;
    QTabWidget* m_tabs;
    QPlainTextEdit* m_notes;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// Reads the notes file, then (while `context` lives) opens the memory dialog over it; `done` runs
// when the dialog closes.
void showMemoryEditor(QWidget* context, AppState& state, std::function<void()> done = {});
