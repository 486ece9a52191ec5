#include "DatePicker.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("datePickerOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("datePickerCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(this, &QDialog::accepted, this, [this] { Q_EMIT picked(date()); });
}

QDate DatePicker::date() const {
    return m_calendar->selectedDate();
}

QDate DatePicker::clamp(const QDate& date) {
    if (!date.isValid()) return clamp(QDate::currentDate());
    return std::clamp(date, first, last);
}
