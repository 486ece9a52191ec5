#pragma once

#include "base/Json.h"
#include "ui/KeyedRows.h"

#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

// The body of a "progress" card: a long job's title, its percentage or an open-ended bar, a
// status line and the states of its items. The service sends the card again to update it; a
// changed percentage moves the bar, the first one is drawn at once.
class ProgressCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 450;
    static constexpr int barHeight = 4;
    static constexpr int statusLines = 2;

    explicit ProgressCard(const Json& payload, QWidget* parent = nullptr);

    void setPayload(const Json& payload);
    // The run that sends the card ended in an error or was stopped: no update will come, so
    // what was still going shows as stopped rather than moving.
    void setHalted(bool halted);
    bool halted() const { return m_halted; }

    // Complete only when "done" is the boolean true.
    static bool isDone(const Json& payload);
    // 0 to 100, or none when there is no number; 100 when complete.
    static std::optional<double> percentOf(const Json& payload);
    // The percentage rounded to a whole number, halves away from zero, with "%".
    static QString percentText(double percent);
    // The filled part of a bar `width` wide at `fraction` (0 to 1).
    static QRectF fillRect(qreal width, qreal fraction);
    // The moving part of the open-ended bar at phase `phase` (0 to 1 per sweep).
    static QRectF sweepRect(qreal width, qreal phase);
    // `text` in at most `lines` lines of `width`, the last one cut with an ellipsis.
    static QString elideLines(const QString& text, const QFont& font, int width, int lines);

    // The fraction the bar shows now (moving while animated); none when open-ended.
    std::optional<qreal> shownFraction() const;
    bool animating() const { return m_move.state() == QAbstractAnimation::Running; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void elide();
    void elideTitle();

    Json m_payload;
    std::optional<double> m_percent;
    bool m_halted = false;
    QVariantAnimation m_move;
    QWidget* m_bar;
    QLabel* m_title;
    QLabel* m_status;
    QVBoxLayout* m_items;
    std::unique_ptr<KeyedRows> m_headerParts;
    std::unique_ptr<KeyedRows> m_itemRows;
    QWidget* m_header;
    QString m_titleText;
    QString m_statusText;
};
