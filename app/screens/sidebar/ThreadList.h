#pragma once

#include "models/Thread.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QMenu;
class QVariantAnimation;

// One line of the recent-chat list: a day-section header or a chat row.
struct ThreadEntry {
    enum class Kind { header, row };
    Kind kind = Kind::row;
    QString label;     // header: the section's label
    int count = 0;     // header: chats in the section
    bool open = false; // header: whether its chats are listed
    Thread thread;     // row
    bool selected = false;

    bool operator==(const ThreadEntry& o) const {
        return kind == o.kind && label == o.label && count == o.count && open == o.open &&
               thread.id == o.thread.id && thread.title == o.thread.title &&
               thread.updatedAt == o.thread.updatedAt && selected == o.selected;
    }
};

// The day-section label of a chat updated at `time`: "Today" for today and any later day, else
// the ordinal day and the month ("12th Dec"), with the year when it is not the current one.
QString threadSectionLabel(const QDateTime& time, const QDateTime& now);
QString threadSectionLabel(const QDateTime& time);

// The recent chats grouped by day, painted row by row: only the rows in view are drawn, so a
// list of thousands of chats costs what the visible part costs. Headers other than "Today" fold
// their section; each chat row has an options button with its menu ("threadMenu").
class ThreadList : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 32;
    static constexpr int rowHeight = 52;
    static constexpr int optionsSize = 28;
    // The selected row's background comes and goes over this time.
    static constexpr int selectFadeMs = 200;

    // Headers and rows, newest chat first; chats of closed sections add only their header.
    static QList<ThreadEntry> threadRows(const QList<Thread>& threads, const QDateTime& now,
                                         const QSet<QString>& expanded,
                                         const std::optional<QString>& currentId);

    // Geometry, shared by painting, clicks and tests.
    static int heightOf(const ThreadEntry& entry);
    // The top of each entry, and the total height as the last element.
    static QList<int> tops(const QList<ThreadEntry>& entries);
    // The entry under `y`, or -1.
    static int entryAt(const QList<int>& tops, int y);
    // The options button of a row whose rectangle is `row`.
    static QRect optionsRect(const QRect& row);

    explicit ThreadList(QWidget* parent = nullptr);

    void setEntries(QList<ThreadEntry> entries);
    const QList<ThreadEntry>& entries() const { return m_entries; }
    // The rectangle of entry `index` in this widget.
    QRect entryRect(int index) const;
    void setShareOffered(bool offered) { m_shareOffered = offered; }
    // How much of the selected background the chat's row shows now: 1 when selected, 0 when not,
    // in between while the selection moves.
    double selectedShare(const QString& threadId) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void headerTapped(const QString& label);
    void openRequested(const Thread& thread);
    void renameRequested(const Thread& thread);
    void shareRequested(const Thread& thread);
    void downloadRequested(const Thread& thread);
    void deleteRequested(const Thread& thread);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void openMenu(int index);

    QList<ThreadEntry> m_entries;
    QList<int> m_tops{0};
    int m_hovered = -1;
    QString m_selected; // the selected chat's id, or empty
    QString m_leaving;  // the chat that was selected before, while its background fades
    double m_selectK = 1;
    QVariantAnimation* m_selectFade;
    bool m_shareOffered = false;
};
