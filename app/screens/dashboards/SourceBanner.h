#pragma once

#include "DashDensity.h"
#include "base/Json.h"

#include <QWidget>
#include <functional>

namespace dash {
class SectionCard;
}

// What the data-source banner says.
struct SourceModel {
    QString summary;    // "From your Gmail rah…@example.in · 3 months of mails (5 Jan → 2 Apr) · …"
    QString morePrompt; // the question behind "Get more history"; "" for no button
    QString note;

    static SourceModel read(const Json& payload);
    bool operator==(const SourceModel&) const = default;
};

// Where a dashboard's numbers come from: the mailboxes read, the period, the purchases found and
// the last sync, with a button that asks the assistant for more history.
class SourceBanner : public QWidget, public DenseView {
    Q_OBJECT
public:
    SourceBanner(const Json& payload, std::function<void(const QString&)> onAsk, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    const SourceModel& model() const { return m_model; }
    void densityChanged() override;

private:
    void rebuild();

    SourceModel m_model;
    std::function<void(const QString&)> m_onAsk;
    dash::SectionCard* m_card = nullptr;
    std::optional<bool> m_builtDense;
};
