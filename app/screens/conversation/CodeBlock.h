#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class AppState;
class CodeLines;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class RichTextBlock;
class SelectableText;

// A code block of an answer: the code unwrapped in the fixed-pitch font, scrolling sideways, on
// a rounded box, with its language and a copy button in the top right corner. The buttons show
// while the pointer is over the block, or always in a narrow window. Long code is shown in pieces
// laid out as they come into sight (CodeLines); shorter code is laid out whole.
class CodeBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int narrowWindow = 600;
    static constexpr int fadeMs = 120;

    CodeBlock(AppState& state, const QString& code, const std::optional<QString>& language,
              QWidget* parent = nullptr);

    // Shows a new code or language in place; the scroll position and hover state stay. Code that
    // grows long enough to be shown in pieces gets a new text (see selectable()).
    void setCode(const QString& code, const std::optional<QString>& language);
    const QString& code() const { return m_code; }
    // Empty room under the box. Text lines carry their extra height below the text, so a
    // paragraph's last line leaves room under it and its first line none above: this much under
    // the box sets the text below as far off as the text above.
    void setSpaceBelow(int space);
    // The code's text, for a selection over the answer it belongs to.
    SelectableText* selectable() const;
    // The code laid out whole, or the long code in pieces; one of them is none.
    RichTextBlock* textBlock() const { return m_text; }
    CodeLines* lines() const { return m_lines; }
    // Whether the buttons are meant to be visible now (their fade may still be running).
    bool buttonsShown() const { return m_buttonsShown; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy();
    // Makes the text that shows `code`: laid out whole, or in pieces when it is long.
    void makeText(bool inPieces);
    QWidget* text() const;
    void applyTheme();
    void updateButtons(bool animate);
    void placeButtons();
    // Where the box is drawn: the block less its space below.
    QRect box() const;

    AppState& m_state;
    QString m_code;
    RichTextBlock* m_text = nullptr;
    CodeLines* m_lines = nullptr;
    QScrollArea* m_scroll;
    QToolButton* m_copyButton;
    QWidget* m_buttons;
    QLabel* m_language;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    QWidget* m_watchedWindow = nullptr;
    int m_spaceBelow = 0;
    bool m_hovered = false;
    bool m_buttonsShown = false;
    bool m_filled = false;
};
