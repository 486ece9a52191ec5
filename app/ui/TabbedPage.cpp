#include "TabbedPage.h"

#include "SegmentedControl.h"

#include <QVBoxLayout>

TabbedPage::TabbedPage(const QString& title, const QStringList& tabs, int initialTab, QWidget* parent)
    : PageFrame(title, parent) {
    SegmentedControl::Options options;
    for (int i = 0; i < tabs.size(); ++i)
        options.append({i, tabs.at(i)});
    m_tabs = new SegmentedControl(options, std::clamp(initialTab, 0, int(tabs.size()) - 1), this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    connect(m_tabs, &SegmentedControl::picked, m_tabs, &SegmentedControl::setCurrent);
    body()->addWidget(m_tabs, 0, Qt::AlignLeft);
    body()->addStretch();
}

int TabbedPage::currentTab() const {
    return m_tabs->current();
}

void TabbedPage::setCurrentTab(int index) {
    m_tabs->setCurrent(index);
}
