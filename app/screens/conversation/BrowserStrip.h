#pragma once

#include "base/Json.h"
#include "models/BrowserStep.h"
#include "models/ChatMessage.h"
#include "ui/KeyedRows.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class FadingLine;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QToolButton;
class QVBoxLayout;

// The agent's remote browser as a small window: the latest address, a state badge, the latest
// screenshot and summary, and on request the earlier steps. When the browser waits for a person
// the badge becomes the button that opens the takeover console.
class BrowserStrip : public QWidget {
    Q_OBJECT
public:
    enum class Badge { takeover, failed, finished, live, none };
    enum class Picture { none, loading, shown, failed };

    static constexpr double aspect = 1.6;
    static constexpr int maxEarlier = 12;

    // The first badge that applies: an uncleared takeover, failed, finished, live.
    static Badge badgeFor(bool live, bool finished, bool failed,
                          const std::optional<TakeoverRequest>& takeover);
    // The steps listed when unfolded: newest first, the latest left out, at most twelve.
    static QList<BrowserStep> earlierSteps(const QList<BrowserStep>& steps);
    // The part of an image that covers an area of another shape, anchored at the top centre.
    static QRectF coverSource(const QSizeF& image, const QSizeF& area);

    BrowserStrip(AppState& state, QWidget* parent = nullptr);
    ~BrowserStrip() override;

    // The message's browser steps and flags; "live" is the negation of "finished". A message with
    // a takeover record gets the console for it behind the take-over button.
    void setMessage(const ChatMessagePtr& message);
    void setInputs(const QList<BrowserStep>& steps, bool live, bool finished, bool failed,
                   const std::optional<TakeoverRequest>& takeover);
    // What the take-over button runs; without one it does nothing.
    void setOnTakeover(std::function<void()> action) { m_onTakeover = std::move(action); }

    bool expanded() const { return m_expanded; }
    Badge badge() const { return m_badge; }
    Picture picture() const { return m_picture; }
    // The screenshot address being shown, resolved against the service's address.
    std::optional<QUrl> pictureUrl() const { return m_pictureUrl; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshBadge();
    void refreshSummary();
    void refreshEarlier();
    void loadPicture(const std::optional<QString>& address);
    void toggle();
    void openAddress();

    AppState& m_state;
    QList<BrowserStep> m_steps;
    bool m_live = true;
    bool m_finished = false;
    bool m_failed = false;
    std::optional<TakeoverRequest> m_takeover;
    std::function<void()> m_onTakeover;
    bool m_expanded = false;
    Badge m_badge = Badge::none;

    Picture m_picture = Picture::none;
    std::optional<QUrl> m_pictureUrl;
    QImage m_image;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;

    QWidget* m_titleBar;
    FadingLine* m_address;
    QLabel* m_lock;
    QToolButton* m_takeoverButton;
    QLabel* m_badgeIcon;
    QLabel* m_badgeText;
    QToolButton* m_openButton;
    QWidget* m_screenshot;
    QWidget* m_summaryRow;
    QWidget* m_summaryMark = nullptr;
    QString m_summaryMarkKind;
    QWidget* m_summary;
    QLabel* m_chevron;
    QWidget* m_earlier;
    QVBoxLayout* m_earlierRows;
    KeyedRows m_earlierList;
};
