#pragma once

#include "models/WorkLists.h"
#include "ui/KeyedRows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class AppState;
class Opener;
class ViewBinding;
class QVBoxLayout;

// The scheduled work of the goals tile: the first five items of goals, reminders, watches and
// tasks with their time texts, then a row to the whole schedule. A row opens the work screen at
// its kind's tab; the last row at the first tab. Rows: "workItem0".."workItem4", "workAll".
class WorkList : public QWidget {
    Q_OBJECT
public:
    static constexpr int shown = 5;

    struct WorkItem {
        QString icon;
        QString title;
        QString subtitle;
        int workTab = 0;
        std::optional<QString> chip;
    };

    // Every item of the four lists, goals first, then reminders, watches and tasks.
    static QList<WorkItem> items(const WorkLists& work, const QDateTime& now);
    // "today 3:04 PM", "tomorrow 9:00 AM" or "Thu 5 Mar 3:04 PM" after `prefix`; empty without a
    // time.
    static QString when(const std::optional<QDateTime>& at, const QDateTime& now, const QString& prefix = {});

    WorkList(AppState& state, Opener& opener, QWidget* parent = nullptr);

    void refresh();

private:
    void restyle();
    QWidget* emptyNote();
    QWidget* itemRow(const WorkItem& item, int index);
    QWidget* allRow(const QString& text);

    AppState& m_state;
    Opener& m_opener;
    ViewBinding* m_binding;
    QVBoxLayout* m_rows;
    KeyedRows m_list;
};
