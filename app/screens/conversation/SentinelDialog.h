#pragma once

#include "models/SentinelFlag.h"

#include <QDialog>
#include <QList>

// The passages that the guard cut from a run: per flag what kind of instruction it was, the tool
// whose output held it, and the removed text.
// Children: "sentinelTitle", "sentinelFlag" (one per flag), "sentinelSnippet", "sentinelClose".
class SentinelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 520;
    static constexpr int maxHeight = 440;

    SentinelDialog(const QList<SentinelFlag>& flags, QWidget* parent = nullptr);

    // "suspicious text · web" for a flag without a pattern from the tool "web".
    static QString flagTitle(const SentinelFlag& flag);
};
