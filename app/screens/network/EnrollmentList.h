#pragma once

#include "models/Campaign.h"

#include <QAbstractListModel>
#include <QListView>

// The people of a campaign who have a contact, in the campaign's order, each with the line of
// where they stand.
class EnrollmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RepliedRole = Qt::UserRole + 1 };

    explicit EnrollmentListModel(QObject* parent = nullptr);

    // Keeps the rows when nothing changed, so a reload does not move the list.
    void setEnrollments(const QList<Enrollment>& enrollments);
    const Enrollment* enrollmentAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Enrollment> m_rows;
};

// The painted people of a campaign: a contact row each, with the state line in place of the
// role, and a reply mark in the success colour for those who replied. Rows do nothing when
// clicked. The list takes the height of all its rows and leaves scrolling to the page around it,
// which paints only the rows in view.
class EnrollmentListView : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 76;

    explicit EnrollmentListView(EnrollmentListModel* model, QWidget* parent = nullptr);
    EnrollmentListModel* enrollmentModel() const { return m_model; }

private:
    void fitRows();
    void restyle();
    EnrollmentListModel* m_model;
};
