#include "screens/conversation/TextSelection.h"

#include "screens/conversation/SelectableText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTextCursor>
#include <QWidget>

TextSelection::TextSelection(QWidget* owner)
    : QObject(owner)
    , m_owner(owner) {
    // An owner that takes the focus by Tab already keeps it.
    if (owner->focusPolicy() == Qt::NoFocus) owner->setFocusPolicy(Qt::ClickFocus);
    owner->setContextMenuPolicy(Qt::DefaultContextMenu);
    owner->installEventFilter(this);
}

void TextSelection::setBlocks(const QList<SelectableText*>& blocks) {
    // The ends of the selection go with their texts to wherever those are in the new list.
    SelectableText* anchorText = at(m_anchor.block);
    SelectableText* focusText = at(m_focus.block);
    const bool had = hasSelection();
    QHash<const SelectableText*, int> next;
    next.reserve(blocks.size());
    for (int i = 0; i < blocks.size(); ++i)
        next.insert(blocks[i], i);
    QSet<const QWidget*> watched;
    for (const Text& old : std::as_const(m_blocks)) {
        if (!old.widget) continue;
        if (next.contains(old.text))
            watched.insert(old.widget);
        else
            old.widget->removeEventFilter(this);
    }
    QList<Text> list;
    list.reserve(blocks.size());
    for (SelectableText* block : blocks) {
        if (!watched.contains(block->textWidget())) {
            block->textWidget()->installEventFilter(this);
            block->setSelectable(true);
        }
        list.append({block->textWidget(), block});
    }
    m_blocks = std::move(list);
    const auto anchor = next.constFind(anchorText);
    const auto focus = next.constFind(focusText);
    if (anchorText && focusText && anchor != next.constEnd() && focus != next.constEnd()) {
        m_anchor.block = *anchor;
        m_focus.block = *focus;
        // Texts that came or went between the ends are drawn and counted anew.
        if (had) apply(true);
        return;
    }
    // A text holding an end of the selection is gone.
    m_anchor = m_focus = Point{};
    m_dragging = false;
    if (had) apply(true);
}

int TextSelection::indexOf(const QObject* widget) const {
    for (int i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].widget == widget) return i;
    return -1;
}

SelectableText* TextSelection::at(int index) const {
    if (index < 0 || index >= m_blocks.size() || !m_blocks[index].widget) return nullptr;
    return m_blocks[index].text;
}

TextSelection::Point TextSelection::endOf(int block) const {
    SelectableText* text = at(block);
    return {block, text ? text->length() : 0};
}

TextSelection::Point TextSelection::pointAt(const QPoint& global) const {
    // Above a text, between two or below the last, the point is the end of the text before it.
    // Only that text is measured: the ones passed may not even have read their markup yet.
    int before = -1;
    for (int i = 0; i < m_blocks.size(); ++i) {
        SelectableText* text = at(i);
        if (!text || !m_blocks[i].widget->isVisibleTo(m_owner)) continue;
        const QPoint local = m_blocks[i].widget->mapFromGlobal(global);
        if (local.y() < 0) break;
        if (local.y() < m_blocks[i].widget->height()) return {i, text->positionAt(local)};
        before = i;
    }
    return before < 0 ? Point{} : endOf(before);
}

QString TextSelection::selectedText() const {
    if (!hasSelection()) return {};
    const Point from = std::min(m_anchor, m_focus);
    const Point to = std::max(m_anchor, m_focus);
    QString out;
    bool first = true;
    for (int i = from.block; i <= to.block && i < m_blocks.size(); ++i) {
        SelectableText* text = at(i);
        if (!text) continue;
        const int start = i == from.block ? from.pos : 0;
        const int end = i == to.block ? to.pos : text->length();
        // A text touched only at its edge adds nothing, not an empty line.
        if (start == end && i != from.block) continue;
        // Blocks are paragraphs apart, as in the markdown they came from, unless one goes on
        // the text above it.
        if (!std::exchange(first, false)) out += text->joint();
        out += text->textBetween(start, end);
    }
    return out;
}

void TextSelection::selectAll() {
    if (m_beforeSelectAll) m_beforeSelectAll();
    if (m_blocks.isEmpty()) return;
    m_anchor = {0, 0};
    m_focus = endOf(int(m_blocks.size()) - 1);
    apply(true);
}

void TextSelection::select(int fromBlock, int fromPos, int toBlock, int toPos) {
    if (m_blocks.isEmpty()) return;
    const int last = int(m_blocks.size()) - 1;
    m_anchor = {qBound(0, fromBlock, last), qMax(0, fromPos)};
    m_focus = {qBound(0, toBlock, last), qMax(0, toPos)};
    apply(true);
}

void TextSelection::clear() {
    m_anchor = m_focus;
    apply(true);
}

void TextSelection::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TextSelection::apply(bool report) {
    const Point from = std::min(m_anchor, m_focus);
    const Point to = std::max(m_anchor, m_focus);
    for (int i = 0; i < m_blocks.size(); ++i) {
        SelectableText* text = at(i);
        if (!text) continue;
        if (from == to || i < from.block || i > to.block) {
            text->setSelection(0, 0);
            continue;
        }
        text->setSelection(i == from.block ? from.pos : 0, i == to.block ? to.pos : text->length());
    }
    if (!report) return;
    const QString text = selectedText();
    if (text == m_reported) return;
    m_reported = text;
    Q_EMIT selectionChanged(text);
}

bool TextSelection::mouse(int index, QMouseEvent* event) {
    SelectableText* block = at(index);
    if (!block) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton) return false;
        // A press on a live link follows the link; the text under it is not selected.
        if (!block->anchorAt(event->position().toPoint()).isEmpty()) return false;
        m_owner->setFocus(Qt::MouseFocusReason);
        const Point at{index, block->positionAt(event->position().toPoint())};
        if (event->modifiers() & Qt::ShiftModifier)
            m_focus = at;
        else
            m_anchor = m_focus = at;
        m_dragging = true;
        apply(false);
        event->accept();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging) return false;
        m_focus = pointAt(event->globalPosition().toPoint());
        apply(false);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_dragging || event->button() != Qt::LeftButton) return false;
        m_dragging = false;
        apply(true);
        return true;
    case QEvent::MouseButtonDblClick: {
        if (event->button() != Qt::LeftButton) return false;
        const int pos = block->positionAt(event->position().toPoint());
        m_anchor = {index, block->moved(pos, QTextCursor::StartOfWord)};
        m_focus = {index, block->moved(pos, QTextCursor::EndOfWord)};
        m_dragging = false;
        apply(true);
        return true;
    }
    default:
        return false;
    }
}

bool TextSelection::key(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return hasSelection();
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    if (event->key() == Qt::Key_Escape && hasSelection()) {
        clear();
        return true;
    }
    if (!(event->modifiers() & Qt::ShiftModifier) || m_blocks.isEmpty()) return false;
    const bool word = event->modifiers() & Qt::ControlModifier;
    int operation = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        operation = word ? QTextCursor::WordLeft : QTextCursor::PreviousCharacter;
        break;
    case Qt::Key_Right:
        operation = word ? QTextCursor::NextWord : QTextCursor::NextCharacter;
        break;
    case Qt::Key_Up:
        operation = QTextCursor::Up;
        break;
    case Qt::Key_Down:
        operation = QTextCursor::Down;
        break;
    case Qt::Key_Home:
        operation = QTextCursor::StartOfLine;
        break;
    case Qt::Key_End:
        operation = QTextCursor::EndOfLine;
        break;
    default:
        return false;
    }
    SelectableText* text = at(m_focus.block);
    if (!text) return false;
    const int pos = text->moved(m_focus.pos, operation);
    const bool backwards = operation == QTextCursor::PreviousCharacter ||
                           operation == QTextCursor::WordLeft || operation == QTextCursor::Up ||
                           operation == QTextCursor::StartOfLine;
    if (pos != m_focus.pos) {
        m_focus.pos = pos;
    } else if (backwards && m_focus.block > 0) {
        // At the edge of one text the selection goes on into the next one.
        m_focus = endOf(m_focus.block - 1);
    } else if (!backwards && m_focus.block + 1 < m_blocks.size()) {
        m_focus = {m_focus.block + 1, 0};
    }
    apply(true);
    return true;
}

void TextSelection::showMenu(const QPoint& global) {
    // The platform's usual text menu, shown without waiting for it.
    auto* menu = new QMenu(m_owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(QStringLiteral("&Copy"), this, &TextSelection::copy);
    copyAction->setObjectName(QStringLiteral("selectionCopy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* all = menu->addAction(QStringLiteral("Select All"), this, &TextSelection::selectAll);
    all->setObjectName(QStringLiteral("selectionSelectAll"));
    all->setShortcut(QKeySequence::SelectAll);
    menu->popup(global);
}

bool TextSelection::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_owner) {
        if (type == QEvent::KeyPress) return key(static_cast<QKeyEvent*>(event));
        if (type == QEvent::ShortcutOverride) {
            // Copy and select-all belong to the focused text, not to a window shortcut.
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (keyEvent->matches(QKeySequence::Copy) || keyEvent->matches(QKeySequence::SelectAll)) {
                event->accept();
                return true;
            }
        }
        if (type == QEvent::ContextMenu) {
            showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (type == QEvent::FocusOut) {
            // Another part took the focus: one selection in the conversation at a time. A menu
            // opened over the text keeps it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && hasSelection())
                clear();
        }
        return false;
    }
    // The texts' paint and geometry events pass by without a search for the text.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (const int index = indexOf(watched); index >= 0)
            return mouse(index, static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::ContextMenu:
        if (indexOf(watched) < 0) return false;
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}
