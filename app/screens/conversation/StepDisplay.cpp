/*
 * Puts a run's steps into display order and turns step times, durations and counts into short
 * texts. The functions keep no state and take the current time as an argument, so equal input
 * gives equal output. currentStep expects the list that sortStepsForDisplay returns, because it
 * relies on running steps standing last. The longer texts, statusLine and foldedTrailing, are
 * joined from the small formatters and leave out parts that have nothing to say.
 */
#include "screens/conversation/StepDisplay.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString separator = QStringLiteral(" · ");

// A done step counts by its end alone: without one it has no time, even if its start is known, and
// its given position decides.
std::optional<QDateTime> sortTime(const StepItem& step) {
    if (step.done) return step.endedAt;
    if (step.startedAt.isValid()) return step.startedAt;
    return std::nullopt;
}

} // namespace

QList<StepItem> sortStepsForDisplay(const QList<StepItem>& steps) {
    // Times decide only when both steps have one, so the comparison is not transitive when done
    // steps with and without an end time mix; a library sort may misbehave on such a comparison.
    // Inserting each step after every step it does not precede keeps the result well defined.
    const auto before = [&steps](qsizetype a, qsizetype b) {
        const StepItem& x = steps[a];
        const StepItem& y = steps[b];
        if (x.done != y.done) return x.done;
        const auto tx = sortTime(x);
        const auto ty = sortTime(y);
        if (tx && ty && *tx != *ty) return *tx < *ty;
        return a < b;
    };
    QList<qsizetype> order;
    order.reserve(steps.size());
    for (qsizetype index = 0; index < steps.size(); ++index) {
        qsizetype at = order.size();
        // The new step moves forward past every neighbour it precedes and stops at the first it
        // does not. Given running A, then B done at 10:05 and C done at 10:01, the order grows as
        // A, then B A, then C B A. Ties stay put, since a later index does not precede an earlier
        // one.
        while (at > 0 && before(index, order[at - 1]))
            --at;
        order.insert(at, index);
    }
    QList<StepItem> sorted;
    sorted.reserve(steps.size());
    for (qsizetype index : order)
        sorted.append(steps[index]);
    return sorted;
}

namespace stepText {

std::optional<StepItem> currentStep(const QList<StepItem>& displayOrder) {
    // Walking from the back finds the running step that sorts last: with starts 10:01 and 10:03
    // that is the 10:03 one.
    for (auto it = displayOrder.crbegin(); it != displayOrder.crend(); ++it)
        if (!it->done) return *it;
    if (displayOrder.isEmpty()) return std::nullopt;
    return displayOrder.last();
}

QString phase(qint64 elapsedMs) {
    // Cutting to whole seconds means 7,999 ms still counts as 7 and keeps the first text; negative
    // times get it too.
    const qint64 whole = elapsedMs / 1000;
    if (whole < 8) return QStringLiteral("Thinking…");
    if (whole < 30) return QStringLiteral("Working through it…");
    if (whole < 75) return QStringLiteral("Still working…");
    return QStringLiteral("Almost there…");
}

QString duration(qint64 ms) {
    const qint64 whole = std::max<qint64>(0, ms / 1000);
    if (whole < 60) return QString::number(whole) + QLatin1Char('s');
    // The seconds are padded to two digits: 3,725,000 ms gives "62m 05s".
    return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString seconds(double value) {
    // A service's duration is shown up to a thousand years; past that (or not a number) it is
    // held there, since turning it into milliseconds would overflow.
    constexpr double longest = 1000.0 * 365 * 24 * 3600;
    // The negated test also catches not-a-number, for which any ordered comparison is false.
    if (!(value <= longest)) value = longest;
    // Rounding comes before the split into minutes, so 75.6 becomes 76 and reads "1m 16s".
    if (value >= 60) return duration(static_cast<qint64>(std::round(value)) * 1000);
    if (value < 10) return QString::number(std::round(value * 10) / 10, 'f', 1) + QLatin1Char('s');
    return QString::number(static_cast<qint64>(std::round(value))) + QLatin1Char('s');
}

QString tokens(qint64 count) {
    if (count < 1000) return QString::number(count);
    // Whole-number rounding: 9,950 gives 10.0k, not 9.9k by a binary accident.
    if (count < 10000) {
        // Adding 50 rounds to the nearest tenth: 1,249 gives 12 tenths, "1.2k", and 1,250 gives
        // 13, "1.3k".
        const qint64 tenths = (count + 50) / 100;
        return QStringLiteral("%1.%2k").arg(tenths / 10).arg(tenths % 10);
    }
    return QString::number((count + 500) / 1000) + QLatin1Char('k');
}

qint64 tokenEstimate(qint64 streamedChars) {
    if (streamedChars <= 0) return 0;
    // Adding 2 before dividing rounds halves up: 6 units give 2, 5 give 1, and a single one gives
    // 0.
    return (streamedChars + 2) / 4;
}

QString stepCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

qint64 elapsedMs(const std::optional<QDateTime>& startedAt, const QDateTime& now) {
    if (!startedAt || !startedAt->isValid()) return 0;
    // A start later than now gives a negative result, which duration shows as "0s".
    return startedAt->msecsTo(now);
}

QString foldedTrailing(const std::optional<QDateTime>& startedAt, qsizetype stepCount, const QDateTime& now) {
    QStringList parts;
    if (startedAt) parts << duration(elapsedMs(startedAt, now));
    // The qualifier is needed because the parameter stepCount hides the function of that name.
    if (stepCount > 0) parts << stepText::stepCount(stepCount);
    return parts.join(separator);
}

QString foldedKey(const std::optional<StepItem>& current, qsizetype stepCount) {
    const QString tool = current ? current->tool : QString();
    const QString label = current ? current->label : QString();
    return tool + QLatin1Char('-') + label + QLatin1Char('-') + QString::number(stepCount);
}

QString rowElapsed(const StepItem& step, const QDateTime& now) {
    std::optional<double> value;
    if (!step.done) {
        const qint64 ms = step.startedAt.isValid() ? step.startedAt.msecsTo(now) : 0;
        if (ms >= 500) value = ms / 1000.0;
    } else if (step.elapsedSeconds) {
        // A duration supplied with the step wins over the one worked out from its start and end.
        value = *step.elapsedSeconds;
    } else if (step.endedAt && step.startedAt.isValid()) {
        value = step.startedAt.msecsTo(*step.endedAt) / 1000.0;
    }
    if (!value || *value < 0.5) return {};
    return seconds(*value);
}

QString statusLine(const QDateTime& startedAt, qint64 streamedChars, qsizetype stepCount,
                   const QDateTime& now) {
    // QDateTime gives 0 for an invalid start, so the line then opens with the first phase and
    // "0s".
    const qint64 elapsed = startedAt.msecsTo(now);
    QStringList parts{phase(elapsed), duration(elapsed)};
    const qint64 estimate = tokenEstimate(streamedChars);
    if (estimate > 0) parts << tokens(estimate) + QStringLiteral(" tokens out");
    if (stepCount > 0) parts << stepText::stepCount(stepCount);
    return parts.join(separator);
}

QString doneOfAll(const QList<StepItem>& steps) {
    const auto done = std::count_if(steps.cbegin(), steps.cend(), [](const StepItem& s) { return s.done; });
    return QStringLiteral("%1/%2").arg(done).arg(steps.size());
}

} // namespace stepText
