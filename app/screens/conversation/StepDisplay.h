#pragma once

#include "models/StepItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The order and the texts of a run's execution steps, apart from the views so that they can be
// checked on their own. Times come in as arguments; nothing here reads the clock.

// The same steps, done ones first; within each group by end (done) or start (running) time where
// both steps have one and they differ, else by their given position. The given list is untouched.
QList<StepItem> sortStepsForDisplay(const QList<StepItem>& steps);

namespace stepText {

// The step shown as the run's current one: the last running step of the display order, else its
// last step; none without steps.
std::optional<StepItem> currentStep(const QList<StepItem>& displayOrder);

// "Thinking…", "Working through it…", "Still working…" or "Almost there…" by the whole seconds.
QString phase(qint64 elapsedMs);
// "42s", "1m 05s"; whole seconds cut towards zero, negatives as 0, no hour unit.
QString duration(qint64 ms);
// "3.4s" below 10, "42s" below 60, then as duration() of the rounded seconds.
QString seconds(double seconds);
// "999", "1.2k", "12k".
QString tokens(qint64 count);
// Streamed UTF-16 units over four, halves rounded up.
qint64 tokenEstimate(qint64 streamedChars);
// "1 step", "3 steps".
QString stepCount(qsizetype count);

// Elapsed time of the panel: now minus the start, zero without a start.
qint64 elapsedMs(const std::optional<QDateTime>& startedAt, const QDateTime& now);
// The folded line's trailing text: duration and step count joined by " · ", either may be absent.
QString foldedTrailing(const std::optional<QDateTime>& startedAt, qsizetype stepCount, const QDateTime& now);
// What identifies the folded line's text for its change animation: tool, label and step count.
QString foldedKey(const std::optional<StepItem>& current, qsizetype stepCount);
// The row's elapsed time, or an empty text when it is unknown or under half a second.
QString rowElapsed(const StepItem& step, const QDateTime& now);
// Phase, duration, tokens out and step count joined by " · ".
QString statusLine(const QDateTime& startedAt, qint64 streamedChars, qsizetype stepCount,
                   const QDateTime& now);
// "d/n": done steps over all steps.
QString doneOfAll(const QList<StepItem>& steps);

} // namespace stepText
