#pragma once

#include "DashDensity.h"
#include "base/Json.h"
#include "theme/KeltoTokens.h"
#include "ui/KeyedRows.h"

#include <QWidget>
#include <optional>

// One highlight.
struct InsightModel {
    QString tone;
    QString icon;
    QString title;
    QString body;
    bool operator==(const InsightModel&) const = default;
};

// Short highlights as tinted tiles, as many per row as the width allows, without a card around.
class InsightsSection : public QWidget, public DenseView {
    Q_OBJECT
public:
    static constexpr int gap = 10;

    explicit InsightsSection(const Json& payload, QWidget* parent = nullptr);

    static QList<InsightModel> read(const Json& payload);
    // Tiles per row: 4 from 1000 wide, 2 from 700, else 1.
    static int perRow(double width);
    // The colour of a tone: good, warn, money, else the sky blue.
    static QColor toneColor(const KeltoTokens& tokens, const QString& tone);

    void setPayload(const Json& payload);
    const QList<InsightModel>& insights() const { return m_insights; }
    QList<QWidget*> tiles() const;
    void densityChanged() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    QList<QRect> boxes(int width) const;
    void place();

    QList<InsightModel> m_insights;
    QWidget* m_empty = nullptr;
    KeyedRows m_tiles;
    std::optional<bool> m_syncedDense;
};
