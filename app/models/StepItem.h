#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One execution step of a run.
struct StepItem {
    QString tool;
    QString detail;
    QString label;
    bool done = false;
    // True until an end says otherwise.
    bool ok = true;
    // Duration reported by the service.
    std::optional<double> elapsedSeconds;
    // Local time when the record was made.
    QDateTime startedAt;
    // Local time when the end was applied.
    std::optional<QDateTime> endedAt;

    StepItem(const QString& label, const QString& tool, const QString& detail = {}, bool done = false);
};
