#pragma once

#include "models/SlashCommand.h"
#include "ui/KeyedRows.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class RoundedPanel;

// The menu of slash commands over the composer's input: one entry per match (the command, its
// label and its hint), the highlighted one tinted, or "No commands match". At most `maxHeight`
// high; longer lists scroll inside it. The pointer entering an entry reports its index; a click
// picks its command. Keys are handled by the composer, which keeps the focus.
// Children: "slashBox", "slashList", "slashRow" (accessible name: the command), "slashEmpty".
class SlashMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 260;
    static constexpr qreal radius = 14;

    explicit SlashMenu(QWidget* parent = nullptr);

    // Entries are rebuilt only when the matches change; a new highlight only re-tints them.
    void set(const QList<SlashCommand>& matches, int highlight);
    int highlight() const { return m_highlight; }

    // The box's height for a list of that height inside its border: never above maxHeight.
    static int boxHeight(int listHeight);
    // The part of an entry's rectangle that lies inside the rounded box (both in one coordinate
    // system), so a highlighted first or last entry keeps the box's corners.
    static QPainterPath highlightShape(const QRectF& entry, const QRectF& box);

Q_SIGNALS:
    void picked(const SlashCommand& command);
    void hovered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showRows();
    void restyle();
    void fitHeight();

    QList<SlashCommand> m_matches;
    int m_highlight = 0;
    RoundedPanel* m_box;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    std::unique_ptr<KeyedRows> m_rowList;
    QLabel* m_empty;
};
