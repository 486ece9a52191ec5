/*
 * Builds a modal dialog whose content area switches between a spinner, an empty text, an error
 * text and a scrolling list of rows. It starts on the spinner; showList() and showError() each
 * hide what they do not show, so one of the four is visible at a time. showList() chooses by the
 * keys the row list holds, so the rows have to be synced before it is called.
 */
#include "ListDialog.h"

#include "ui/BusyRing.h"
#include "ui/DialogButton.h"
#include "ui/EmptyState.h"
#include "ui/Fonts.h"
#include "ui/ScrollPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ListDialog::ListDialog(const QString& name, const QString& title, const QString& emptyText, QWidget* parent)
    : QDialog(parent)
    , m_spinner(new QWidget(this))
    , m_empty(new EmptyState(emptyText, this))
    , m_error(new EmptyState(QString(), this)) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("listDialogTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));

    m_spinner->setObjectName(QStringLiteral("listSpinner"));
    m_spinner->setFixedSize(contentWidth, spinnerHeight);
    auto* ringLine = new QHBoxLayout(m_spinner);
    ringLine->addWidget(new BusyRing(24, m_spinner), 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("listEmpty"));
    m_empty->setFixedWidth(contentWidth);
    m_empty->hide();
    m_error->setObjectName(QStringLiteral("listError"));
    m_error->setFixedWidth(contentWidth);
    m_error->hide();

    const ui::ScrollPage list = ui::scrollPage(QStringLiteral("listScroll"), this);
    m_scroll = list.scroll;
    list.column->setContentsMargins(0, 0, 8, 0);
    list.column->setSpacing(0);
    // Replaces the layoutless value the member starts with; rows synced before this would not
    // enter the scroll area.
    m_rowList = KeyedRows(list.column);
    m_scroll->setFixedSize(contentWidth, listHeight);
    m_scroll->hide();

    auto* done =
        ui::dialogButton(QStringLiteral("listDone"), QStringLiteral("Done"), ui::DialogRole::primary, this);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    // Ties the dialog to its layout's size hint, so it grows when the 80 pixel spinner box gives
    // way to the 380 pixel list, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(heading);
    column->addWidget(m_spinner);
    column->addWidget(m_empty);
    column->addWidget(m_error);
    column->addWidget(m_scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);
    column->addLayout(buttons);
}

void ListDialog::showList() {
    m_spinner->hide();
    // An earlier failure may still be showing when a later fetch succeeds.
    m_error->hide();
    const bool empty = m_rowList.keys().isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}

void ListDialog::showError(const QString& text) {
    m_error->setText(text);
    m_spinner->hide();
    m_empty->hide();
    m_scroll->hide();
    m_error->show();
}
