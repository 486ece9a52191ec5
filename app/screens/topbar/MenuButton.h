#pragma once

#include "theme/KeltoTokens.h"

#include <QToolButton>

class BusyRing;
class QLabel;
class QMenu;

// A flat button of the top bar that opens its menu below itself: a leading mark (an icon or a
// spinner), a 13-point label and, optionally, a down-arrow. Children: "<name>Mark", "<name>Ring",
// "<name>Label", "<name>Arrow".
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    using TokenOf = QColor (*)(const KeltoTokens&);

    static constexpr int height = 36;
    // Every entry of the menu is this high.
    static constexpr int entryHeight = 48;

    MenuButton(const QString& objectName, bool arrow, TokenOf labelInk, QWidget* parent = nullptr);

    // The leading mark: an icon of `px`, or a spinner of `px` in the muted text colour.
    void setMark(const QString& icon, TokenOf ink, int px);
    void setSpinner(int px);
    bool spinning() const;
    void setLabel(const QString& text);
    QString label() const;
    // Compact: the mark and the arrow only, for a bar too short to give the label its room.
    void setCompact(bool compact);
    bool compact() const { return m_compact; }

    // Empties the menu; then addChoice() fills it.
    void clearChoices();
    // An entry marked (or not) as the current choice.
    QAction* addChoice(const QString& text, bool marked);
    // A plain entry.
    QAction* addEntry(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The box drawn under the pointer: the button's height less this above and below, rounded so.
    static constexpr int boxInset = 2;
    static constexpr int boxRadius = 8;

    void restyle();

    QMenu* m_menu;
    QLabel* m_mark;
    BusyRing* m_ring = nullptr;
    QLabel* m_label;
    QLabel* m_arrow = nullptr;
    QString m_markIcon;
    TokenOf m_markInk = nullptr;
    int m_markPx = 18;
    TokenOf m_labelInk;
    bool m_compact = false;
};
