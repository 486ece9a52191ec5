#pragma once

#include "DashDensity.h"
#include "base/Json.h"

#include <QWidget>
#include <functional>

class AppState;
struct CardData;

// The view of one dashboard section, chosen by its kind. The kinds with a view of their own get
// it; any other kind, an empty one and kinds the service adds later included, is drawn as the
// generic card of a run, so a new kind still shows its data.
class DashboardSectionBody : public QWidget, public DenseView {
    Q_OBJECT
public:
    using Ask = std::function<void(const QString&)>;

    DashboardSectionBody(AppState& state, const QString& kind, const Json& payload, Ask onAsk,
                         QWidget* parent = nullptr);

    // Whether `kind` has a view of its own.
    static bool hasOwnView(const QString& kind);
    // Whether the view of `kind` can ask questions.
    static bool asks(const QString& kind);
    // The card that draws a kind without a view of its own: a copy of the payload without the
    // title and subtitle that the section's header shows, its "items" cut to 6 when dense.
    static CardData genericCard(const QString& kind, const Json& payload, bool dense);

    // Shows another version of the section; the view of the same kind is updated in place, so
    // what it keeps (an opened list) stays.
    void setSection(const QString& kind, const Json& payload);
    QString kind() const { return m_kind; }
    QWidget* view() const { return m_view; }
    void densityChanged() override;

private:
    QWidget* makeView(const Json& payload);

    AppState& m_state;
    QString m_kind;
    Ask m_onAsk;
    Json m_generic; // the payload of a generic card, kept to cut it again when the density flips
    QWidget* m_view = nullptr;
    bool m_builtDense = false;
};
