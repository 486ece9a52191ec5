#pragma once

#include "models/ReviewItem.h"
#include "state/Loader.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class KeyedRows;
class QLabel;
class GrowingTextEdit;
class QScrollArea;

// The written messages that wait for the user: per item the person, the campaign and kind, an
// editor holding the message, the writer's note and the decisions (approve as written or as
// edited, mark sent, rewrite, skip). A decision is posted, the queue reloads and the network
// screen reloads its overview. What the user typed stays across reloads and tab switches until a
// decision on that item succeeds; while a decision on an item is on its way, that item's buttons
// are off. It loads once when made and again with F5; a failed load changes nothing.
// Children: "reviewBusy", "reviewEmpty", "reviewMore", "reviewList" with a "reviewCard" per item (holding
// "personRow", "reviewEditor", "reviewNote", "reviewApprove" or "reviewMarkSent",
// "reviewRewrite", "reviewSkip").
class ReviewTab : public QWidget {
    Q_OBJECT
public:
    static const QString emptyText;
    // The cards built at most; a line under them counts the rest.
    static constexpr int shownCards = ReviewQueue::kept;

    ReviewTab(AppState& state, std::function<void()> reloadOverview, QWidget* parent = nullptr);
    ~ReviewTab() override;

    // Fetches the queue; a failed load leaves the queue (or the ring) as it is.
    void load();
    const std::optional<ReviewQueue>& queue() const { return m_loader->record(); }
    // The card of an item, or none.
    QWidget* card(const QString& enrollmentId) const;
    // The editor of an item, or none while it has none.
    GrowingTextEdit* editor(const QString& enrollmentId) const;
    // Whether a decision on the item is on its way.
    bool deciding(const QString& enrollmentId) const { return m_deciding.contains(enrollmentId); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void decide(const ReviewItem& item, const ReviewDecision& decision);
    // Applies a load that has ended: the queue, and the end of the decisions that waited for it.
    void settle();
    void approve(const QString& enrollmentId);
    void present();
    void say(const QString& text);
    void restyle();

    AppState& m_state;
    std::function<void()> m_reloadOverview;
    Loader<ReviewQueue>* m_loader;
    // The editors by enrollment id; one goes when a decision on its item succeeds, so that a
    // message that comes back starts from the service's text.
    QHash<QString, QPointer<GrowingTextEdit>> m_editors;
    QSet<QString> m_deciding;
    // Decisions that went through, waiting for the queue after them.
    QSet<QString> m_settling;
    // Cards are made a few at a time, so a long queue shows its first cards at once.
    int m_made = 0;
    bool m_growing = false;
    QWidget* m_busy;
    QScrollArea* m_scroll;
    QLabel* m_empty;
    QLabel* m_more;
    std::unique_ptr<KeyedRows> m_rows;
};
