#pragma once

#include "models/SentinelFlag.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

// One tappable line under an answer saying that passages which tried to instruct the assistant
// were cut from what the agent read; tapping it lists them in a dialog.
class SentinelNotice : public QWidget {
    Q_OBJECT
public:
    explicit SentinelNotice(const QList<SentinelFlag>& flags, QWidget* parent = nullptr);

    void setFlags(const QList<SentinelFlag>& flags);
    const QList<SentinelFlag>& flags() const { return m_flags; }
    // Opens the dialog with the flags (what tapping the line does).
    void openDetails();

    // The distinct non-empty tools of the flags, in first-seen order.
    static QStringList toolNames(const QList<SentinelFlag>& flags);
    // "Zavezive removed 3 passages that tried to instruct the assistant (web, mail) · details".
    static QString lineText(const QList<SentinelFlag>& flags);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyTheme();

    QList<SentinelFlag> m_flags;
    QLabel* m_icon;
    QLabel* m_text;
    bool m_hovered = false;
};
