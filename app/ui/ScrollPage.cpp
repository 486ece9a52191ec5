#include "ScrollPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// The scroll area makes its widget at least as tall as the widget's minimum. A column of wrapped
// texts has its minimum at its narrowest width, far taller than at the shown one, which would
// leave empty room under the last item: such a column is sized by its height at the shown width
// alone. A column without wrapped texts asks its natural height, so its items are never squeezed.
class PageContent : public QWidget {
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override {
        QSize size = QWidget::minimumSizeHint();
        if (layout()) size.setHeight(layout()->hasHeightForWidth() ? 0 : sizeHint().height());
        return size;
    }
};

} // namespace

ScrollPage scrollPage(const QString& objectName, QWidget* parent, PagePlace place) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    return newPageIn(scroll, place);
}

ScrollPage newPageIn(QScrollArea* scroll, PagePlace place) {
    delete scroll->takeWidget();
    auto* content = new PageContent(scroll);
    // The room a short page leaves goes to stretches around the column, never between its items.
    auto* frame = new QVBoxLayout(content);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (place != PagePlace::top) frame->addStretch(1);
    auto* column = new QVBoxLayout;
    frame->addLayout(column);
    frame->addStretch(place == PagePlace::raised ? 2 : 1);
    scroll->setWidget(content);
    return {scroll, content, column};
}

} // namespace ui
