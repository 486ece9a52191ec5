#pragma once

#include "models/Contact.h"

#include <QAbstractListModel>
#include <QListView>

// The contacts of a search, then one footer row with the number of matches ("42 people").
class ContactListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ContactIdRole = Qt::UserRole + 1, FooterRole };

    explicit ContactListModel(QObject* parent = nullptr);

    void setContacts(QList<Contact> contacts, qint64 total);
    const QList<Contact>& contacts() const { return m_contacts; }
    QString footer() const;
    // The contact of a row, or none for the footer.
    const Contact* contactAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Contact> m_contacts;
    qint64 m_total = 0;
};

// The painted list of contacts: rows are drawn as contact rows, and only the rows on screen ask
// for their pictures. A click or Enter on a contact emits personOpened() with its id.
class ContactListView : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 68;

    explicit ContactListView(ContactListModel* model, QWidget* parent = nullptr);
    ContactListModel* contactModel() const { return m_model; }

Q_SIGNALS:
    void personOpened(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();
    ContactListModel* m_model;
};
