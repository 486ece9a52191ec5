#pragma once

#include "models/StepItem.h"
#include "ui/KeyedRows.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

class BusyRing;
class ChatMessage;
class FadingLine;
class QLabel;
class QTimer;
class QVBoxLayout;

// The panel of a streaming answer's execution steps. Folded it is one line (spinner, current step
// or phase, elapsed time and step count); a click unfolds the whole list with a status line. While
// it is shown and has a start time it ticks once a second so times and phases move on between
// events. "Now" comes from the records' clock, so tests can fix it.
class ExecutionSteps : public QWidget {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;
    // Step rows shown when unfolded: the latest ones; the earlier ones are counted above them.
    static constexpr int maxRows = 50;
    // The folded line's column: its left inset, the spinner's size and the gap before the text.
    // The reasoning header under it sets its mark and label in the same column.
    static constexpr int insetPx = 10;
    static constexpr int markPx = 13;
    static constexpr int markGapPx = 8;

    explicit ExecutionSteps(QWidget* parent = nullptr);

    // The message's steps, start and streamed length; called again on every change of the message.
    void setInputs(const QList<StepItem>& steps, const std::optional<QDateTime>& startedAt,
                   qint64 streamedChars);
    void setMessage(const ChatMessage& message);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Shortens the tick for tests.
    void setTickInterval(int ms);
    bool ticking() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool animate);
    void syncTicker();
    void applyColors();
    void refreshRows(const QList<StepItem>& ordered, const QDateTime& now);

    QList<StepItem> m_steps;
    std::optional<QDateTime> m_startedAt;
    qint64 m_streamedChars = 0;
    bool m_expanded = false;
    QString m_foldedKey;
    int m_tickMs = tickMs;
    QTimer* m_ticker = nullptr;

    QWidget* m_body;
    QWidget* m_folded;
    BusyRing* m_spinner;
    FadingLine* m_main;
    QLabel* m_trailing;
    QLabel* m_unfoldChevron;
    QWidget* m_unfolded;
    QLabel* m_sparkle;
    QLabel* m_heading;
    QLabel* m_count;
    QLabel* m_foldChevron;
    QLabel* m_earlier;
    QVBoxLayout* m_rows;
    KeyedRows m_rowList;
    QWidget* m_statusLine;
    QWidget* m_dot;
    FadingLine* m_status;
};
