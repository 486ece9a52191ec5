#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;

// A compact control that shows the current value's label (the value itself when the options have
// no label for it) and a downward chevron; a click opens a menu of every option, 48 high each,
// with a check on the current one. Choosing an item calls the change operation, also for the
// current value; dismissing the menu calls nothing. It is never disabled.
// Children: "sDropdownLead", "sDropdownLabel"; the menu: "sDropdownMenu" with items
// "sDropdownItem" (the value in the action's data).
class SDropdown : public QWidget {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>; // value, label; in order
    // The picture shown before a value's label (an accent colour's dot, a voice's flag).
    using Lead = std::function<QIcon(const QString& value)>;

    static constexpr int itemHeight = 48;

    SDropdown(const QString& current, Options options, std::function<void(const QString&)> change,
              Lead lead = {}, QWidget* parent = nullptr);

    void setCurrent(const QString& value);
    void setOptions(Options options);
    QString current() const { return m_current; }
    QString label() const;

    // Opens the menu under the control; it deletes itself when it closes.
    QMenu* openMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    QMenu* makeMenu();

    QString m_current;
    Options m_options;
    std::function<void(const QString&)> m_change;
    Lead m_lead;
    QLabel* m_leadView;
    QLabel* m_label;
    QLabel* m_chevron;
};
