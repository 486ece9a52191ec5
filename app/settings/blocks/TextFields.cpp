/*
 * Makes the settings' text inputs with a shared font and hint. secretField builds on lineField,
 * while multiLineField enforces its own limit and height from textChanged, as QPlainTextEdit has
 * no length limit to set.
 */
#include "TextFields.h"

#include "ui/Fonts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

namespace settings {

QLineEdit* lineField(const QString& name, const QString& hint, int maxLength, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMaxLength(maxLength);
    field->setFont(ui::textFont(14));
    field->setMinimumHeight(36);
    return field;
}

QLineEdit* secretField(const QString& name, const QString& hint, QWidget* parent) {
    // 32767 is QLineEdit's own default limit.
    QLineEdit* field = lineField(name, hint, 32767, parent);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    return field;
}

QPlainTextEdit* multiLineField(const QString& name, const QString& hint, int maxLength, int minLines,
                               int maxLines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFont(ui::textFont(14));
    // Tab moves to the next field instead of typing a tab character.
    field->setTabChangesFocus(true);
    const auto fit = [field, minLines, maxLines] {
        const int lineHeight = field->fontMetrics().lineSpacing();
        // With limits 2 and 6, one line gives 2 and nine give 6. minLines must not exceed
        // maxLines, which std::clamp requires.
        const int lines = std::clamp(field->document()->lineCount(), minLines, maxLines);
        // The frame, the document's margin and the field's inner padding above and below the lines.
        const int frame = 2 * field->frameWidth() + int(2 * field->document()->documentMargin()) + 20;
        field->setFixedHeight(lines * lineHeight + frame);
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength, fit] {
        const QString text = field->toPlainText();
        if (text.size() > maxLength) {
            QTextCursor cursor = field->textCursor();
            const int at = std::min(cursor.position(), maxLength);
            // Emits textChanged again; that nested run finds the text within the limit and only
            // fits the height.
            field->setPlainText(text.left(maxLength));
            cursor = field->textCursor();
            // setPlainText moved the cursor to the start. With a limit of 10, a cursor at 14 goes
            // to 10 and one at 4 stays there.
            cursor.setPosition(at);
            field->setTextCursor(cursor);
        }
        fit();
    });
    // Sets the height for the empty field, before any textChanged.
    fit();
    return field;
}

} // namespace settings
