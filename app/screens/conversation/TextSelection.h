#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <compare>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class SelectableText;

// One selection over texts in reading order: those of one part of a message (a reasoning text),
// or the answers' paragraphs and code blocks across the rows of a conversation. The mouse drags it across the
// texts, a double click takes a word; with the owner focused, Shift and the arrow, Home and End keys extend
// it, Ctrl+A takes everything and Ctrl+C copies; the context menu offers Copy and Select All. It holds only
// what is shown: the copied text is the texts' plain text, never their markup. Losing the focus to another
// part clears it, so at most one part of the conversation has a selection.
class TextSelection : public QObject {
    Q_OBJECT
public:
    // `owner` takes the focus and the keys; it holds the texts.
    explicit TextSelection(QWidget* owner);

    // The texts, top to bottom. The selection keeps its ends in the texts that stay, wherever
    // they moved; it is cleared when a text holding one of its ends is gone.
    void setBlocks(const QList<SelectableText*>& blocks);

    QString selectedText() const;
    bool hasSelection() const { return m_anchor != m_focus; }
    void selectAll();
    // Runs before everything is selected: an owner still building its texts builds the rest.
    void setBeforeSelectAll(std::function<void()> complete) { m_beforeSelectAll = std::move(complete); }
    // Selects from a position of one text to a position of another (text indexes, top to bottom).
    void select(int fromBlock, int fromPos, int toBlock, int toPos);
    void clear();
    // Puts the selected text on the clipboard; nothing when there is none.
    void copy() const;

Q_SIGNALS:
    // The selected text after a change of the selection; empty when cleared.
    void selectionChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Point {
        int block = 0;
        int pos = 0;
        auto operator<=>(const Point&) const = default;
    };
    Point pointAt(const QPoint& global) const;
    Point endOf(int block) const;
    bool mouse(int index, QMouseEvent* event);
    bool key(QKeyEvent* event);
    void showMenu(const QPoint& global);
    // Draws the selection in the texts and reports it when it changed.
    void apply(bool report);
    int indexOf(const QObject* widget) const;
    // The text at `index`, or none once its widget is gone.
    SelectableText* at(int index) const;

    struct Text {
        QPointer<QWidget> widget;
        SelectableText* text = nullptr;
    };
    QWidget* m_owner;
    QList<Text> m_blocks;
    Point m_anchor;
    Point m_focus;
    bool m_dragging = false;
    QString m_reported;
    std::function<void()> m_beforeSelectAll;
};
