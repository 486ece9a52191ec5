#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// A calendar in a small dialog for picking one day between 1 January 1900 and 1 January 2100.
// OK (or a double click on a day) picks the selected day; Cancel, Escape or closing picks nothing.
// Children: "datePickerCalendar", "datePickerOk", "datePickerCancel".
class DatePicker : public QDialog {
    Q_OBJECT
public:
    static const QDate first;
    static const QDate last;

    // Opens on `initial`, moved into the range when it lies outside.
    explicit DatePicker(const QDate& initial, QWidget* parent = nullptr);

    QDate date() const;
    // `date` moved to the nearest end of the range when outside it; today for an invalid date.
    static QDate clamp(const QDate& date);

Q_SIGNALS:
    void picked(const QDate& date);

private:
    QCalendarWidget* m_calendar;
};
