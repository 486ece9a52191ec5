/*
 * Wraps a calendar in a dialog and reports the chosen day through a signal. OK and an activated
 * day both end in `accept`, and one connection on `accepted` turns that into `picked`, so
 * rejecting the dialog emits nothing. The range is enforced twice: the calendar gets it as its
 * limits, and the starting day is clamped before it is selected.
 */
#include "DatePicker.h"
#include "ui/DialogButton.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

const QDate DatePicker::first(1900, 1, 1);
const QDate DatePicker::last(2100, 1, 1);

DatePicker::DatePicker(const QDate& initial, QWidget* parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("datePicker"));
    auto* layout = new QVBoxLayout(this);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(clamp(initial));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    auto* cancel = ui::dialogButton(QStringLiteral("datePickerCancel"), QStringLiteral("Cancel"),
                                    ui::DialogRole::cancel, this);
    auto* ok =
        ui::dialogButton(QStringLiteral("datePickerOk"), QStringLiteral("OK"), ui::DialogRole::primary, this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(this, &QDialog::accepted, this, [this] { Q_EMIT picked(date()); });
}

QDate DatePicker::date() const {
    return m_calendar->selectedDate();
}

// The invalid case calls itself with today, which is valid, so it recurses once at most and today
// is clamped too. For example, 5 March 1850 becomes 1 January 1900.
QDate DatePicker::clamp(const QDate& date) {
    if (!date.isValid()) return clamp(QDate::currentDate());
    return std::clamp(date, first, last);
}
