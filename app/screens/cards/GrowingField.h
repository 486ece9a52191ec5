#pragma once

#include <QPlainTextEdit>

// A multi-line text field at least `minLines` lines high that grows with its text up to `maxLines`
// lines, then scrolls. Enter starts a new line; Ctrl+Enter submits.
class GrowingField : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingField(int minLines, int maxLines, QWidget* parent = nullptr);

    // The height of `lines` lines of text, frame and padding included.
    int heightFor(int lines) const;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fit();

    int m_minLines;
    int m_maxLines;
};
