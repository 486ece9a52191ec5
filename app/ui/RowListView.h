#pragma once

#include "ListRow.h"

#include <QListView>
#include <functional>
#include <utility>

class RowListModel;

// A long list of painted rows (ui::ListRow) from a RowListModel: title, subtitle, an optional
// leading icon and the row's controls at its end, drawn from the theme's tokens, rows separated
// by thin dividers. Only the rows on screen are painted, so thousands of rows stay cheap.
//
// A click on a control, or Return on the current row and a pick from its menu of controls, emits
// controlUsed(); a click elsewhere on a row, or Return on a row without controls, rowActivated().
// The model's tail row is a note and emits neither.
// An embedded row shows a widget that the owner's factory makes once per key; it stays while the
// row's key stays, so what was typed into it survives reloads.
// With no rows the list shows its empty text, muted and centred.
class RowListView : public QListView {
    Q_OBJECT
public:
    // Where the parts of a row land in a row of `rect`; controls right-aligned in order.
    struct Geometry {
        QRect icon;
        QRect title;
        QRect subtitle;
        QList<QRect> controls;
        QRect trailing;
        bool trailingBelow = false; // the trailing text on a line of its own under the subtitle
    };
    static Geometry geometry(const ui::ListRow& row, const QRect& rect);
    // The height of a painted row `width` wide: one to four lines.
    static int rowHeight(const ui::ListRow& row, int width = QWIDGETSIZE_MAX);
    static constexpr int sidePadding = 16;
    static constexpr int embedPadding = 8;
    static constexpr int trailingWidth = 220;
    // Narrower rows put their trailing text under the subtitle, so the text keeps the width.
    static constexpr int trailingBelowUnder = 560;

    explicit RowListView(RowListModel* model, QWidget* parent = nullptr);

    RowListModel* rowModel() const { return m_model; }
    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }
    using EmbedFactory = std::function<QWidget*(const ui::ListRow& row)>;
    void setEmbedFactory(EmbedFactory factory);
    // The widget shown in the embedded row of `key`, or none.
    QWidget* embeddedWidget(const QString& key) const;
    // The control's rectangle in viewport coordinates; empty when the row or control is not there.
    QRect controlRect(const QString& key, const QString& controlId) const;

Q_SIGNALS:
    // `anchor` is the control's bottom-left corner in global coordinates, for a menu.
    void controlUsed(const QString& key, const QString& controlId, const QPoint& anchor);
    void rowActivated(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control under `pos` (viewport coordinates): row and control index, or -1.
    std::pair<int, int> controlAt(const QPoint& pos) const;
    void useControl(int row, int control);
    void openRowMenu(int row);
    // Makes or drops the widgets of the embedded rows among rows first to last.
    void syncEmbedded(int first, int last);
    void restyle();

    RowListModel* m_model;
    QString m_emptyText;
    EmbedFactory m_factory;
};
