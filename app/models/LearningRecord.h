#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the agent learned from finished conversations, read once from the service's reply. Texts
// are plain; a value of the wrong kind counts as missing.

// A skill the agent proposes, waiting to be published or dismissed.
struct LearningProposal {
    QString id;
    std::optional<QString> title;
    QString name;
    QString when;
    QString instructions;
    int evidence = 0; // how many conversations it was drawn from

    // The title, or the name when the proposal has none.
    QString heading() const { return title ? *title : name; }

    bool operator==(const LearningProposal&) const = default;
    static LearningProposal fromJson(const Json& map);
};

// The learning record: proposals, published skill names, insights and the last pass.
struct LearningRecord {
    QList<LearningProposal> proposals;
    QStringList published;
    QList<QStringList> insights; // the texts of each insight record
    std::optional<QDateTime> lastRunAt;
    QString lastResult;

    bool operator==(const LearningRecord&) const = default;
    static LearningRecord fromJson(const Json& map);
};

// The outcome of a learning pass.
struct LearningPass {
    bool skipped = false;
    int proposals = 0;
    std::optional<qint64> runs;

    // The notice after the pass: "Nothing new to learn from yet." or "2 proposals from 9
    // conversations.".
    QString notice() const;

    bool operator==(const LearningPass&) const = default;
    static LearningPass fromJson(const Json& map);
};
