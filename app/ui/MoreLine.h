#pragma once

#include "ui/PlainLabel.h"

namespace ui {

// How many entries of a short list (tiles, cards, settings rows, menu entries) a view builds: a
// real list fits, and past it the page would cost more to build than anyone reads.
inline constexpr qsizetype shownEntries = 50;

// The muted line under a short list that shows only its first entries: "1 more plan",
// "2,345 more plans". Hidden while nothing is left out.
class MoreLine : public PlainLabel {
public:
    MoreLine(const QString& name, QString one, QString many, QWidget* parent = nullptr);

    // Says how many entries are left out.
    void setMore(qsizetype more);

private:
    QString m_one;
    QString m_many;
};

} // namespace ui
