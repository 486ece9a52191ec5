#pragma once

#include "PageFrame.h"

#include <QStringList>

class SegmentedControl;

// A full page with a row of tabs under its header, opened at a given tab (clamped to the tabs).
// The workspace screens stand on it until their own views replace the body.
class TabbedPage : public PageFrame {
    Q_OBJECT
public:
    TabbedPage(const QString& title, const QStringList& tabs, int initialTab, QWidget* parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int index);

private:
    SegmentedControl* m_tabs;
};
