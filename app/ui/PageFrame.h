#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A full page pushed over the shell: a header with a back button, the title and room for actions
// at the right, then the page's body. The back button only asks; the navigator pops the page.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 56;

    explicit PageFrame(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Trailing actions of the header, right-aligned in order of adding.
    QHBoxLayout* actions() const { return m_actions; }
    QVBoxLayout* body() const { return m_body; }
    // Asked when the back button or Escape asks to leave: true lets the page go at once; false
    // keeps it, and the guard may call `proceed` later to leave after all.
    using BackGuard = std::function<bool(std::function<void()> proceed)>;
    void setBackGuard(BackGuard guard) { m_backGuard = std::move(guard); }
    // Asks to leave, through the guard when there is one.
    void requestBack();

Q_SIGNALS:
    void backRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    QVBoxLayout* m_body;
    BackGuard m_backGuard;
};
