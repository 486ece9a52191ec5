#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The text fields of the settings: a hint inside, a length limit without a counter.
namespace settings {

// One line of at most `maxLength` characters.
QLineEdit* lineField(const QString& name, const QString& hint, int maxLength, QWidget* parent);
// A field whose text is masked as bullets, for tokens.
QLineEdit* secretField(const QString& name, const QString& hint, QWidget* parent);
// Several lines of at most `maxLength` characters in all (longer pasted text is cut there); the
// field grows with its lines from `minLines` to `maxLines` and scrolls beyond that.
QPlainTextEdit* multiLineField(const QString& name, const QString& hint, int maxLength, int minLines,
                               int maxLines, QWidget* parent);

} // namespace settings
