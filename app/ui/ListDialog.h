#pragma once

#include "ui/KeyedRows.h"

#include <QDialog>

class EmptyState;
class QScrollArea;

// The frame of a list dialog: the title, a content area 560 wide that holds a spinner box 80 high
// while the first fetch runs, the empty text, the failure's text, or a scrolling list 380 high,
// and "Done". Children: "listDialogTitle", "listSpinner", "listEmpty", "listError", "listScroll"
// holding the rows, "listDone".
class ListDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 560;
    static constexpr int spinnerHeight = 80;
    static constexpr int listHeight = 380;

    ListDialog(const QString& name, const QString& title, const QString& emptyText, QWidget* parent);

    // The rows of the list, by key; after a sync, showList() shows them.
    KeyedRows& rows() { return m_rowList; }
    // The list, or the empty text when it holds no row.
    void showList();
    // A failure shows its own text, never the empty text: a list that could not be fetched is not
    // an empty one.
    void showError(const QString& text);

private:
    QWidget* m_spinner;
    EmptyState* m_empty;
    EmptyState* m_error;
    QScrollArea* m_scroll;
    KeyedRows m_rowList{nullptr};
};
