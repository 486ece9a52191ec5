/*
 * Builds a fixed column of labels once, in the constructor; nothing here updates them later, so
 * changed notes need a new widget.
 */
#include "screens/conversation/NoteLines.h"

#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NoteLines::NoteLines(const QStringList& notes, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("noteLines"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An empty note still gets its row and bolt.
    for (const QString& note : notes) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        auto* bolt = new ui::PlainLabel(this);
        ui::themedIcon(bolt, QStringLiteral("bolt"), ui::ink(&KeltoTokens::textMuted), 13);
        // Aligned to the top, the bolt stays beside the first line when a note wraps.
        row->addWidget(bolt, 0, Qt::AlignTop);
        auto* text = new ui::PlainLabel(note, this);
        text->setObjectName(QStringLiteral("noteText"));
        // Markup in a note shows as literal characters.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QFont font = ui::textFont(12.5);
        font.setItalic(true);
        text->setFont(font);
        ui::themedTextColor(text, ui::ink(&KeltoTokens::textMuted));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
}
