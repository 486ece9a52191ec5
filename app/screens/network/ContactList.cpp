/*
 * Lists contacts as painted rows, followed by one footer row with the total. The model takes the
 * contacts and the total together, and contactAt() is where a person is told from the footer: it
 * gives null for the footer, and painting, data, flags, clicks and Enter all rely on that. Opening
 * a person only emits personOpened with the contact's id; what follows is up to the receiver.
 */
#include "ContactList.h"

#include "PersonRow.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/PicturePool.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class ContactDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The cast is unchecked: the delegate works only on a view set directly on a
        // ContactListModel, without a proxy model between.
        const auto* model = static_cast<const ContactListModel*>(index.model());
        const Contact* contact = model->contactAt(index.row());
        if (!contact) {
            // The painter is shared by all rows, so the footer's font and pen must not leak into
            // the next one.
            p->save();
            p->setFont(ui::textFont(12.5));
            p->setPen(t.textMuted);
            p->drawText(option.rect, Qt::AlignCenter, model->footer());
            p->restore();
            return;
        }
        if (option.state.testFlag(QStyle::State_MouseOver) || ui::keyboardCurrent(option))
            p->fillRect(option.rect, t.surfaceAlt);
        PersonRow::paint(*p, option.rect, *contact, PersonRow::secondLine(*contact, std::nullopt),
                         PicturePool::shared().picture(contact->pictureUrl), {}, t);
        // bottom() is the last pixel row inside the rectangle, so the line stays within its own
        // row. With a padding of 16, a row 400 wide would get a line of 368.
        p->fillRect(QRect(option.rect.left() + PersonRow::sidePadding, option.rect.bottom(),
                          option.rect.width() - 2 * PersonRow::sidePadding, 1),
                    t.border);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Only the height matters, since the view widens its rows to the viewport.
        return {200, ContactListView::rowHeight};
    }
};

} // namespace

ContactListModel::ContactListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// The reset makes views drop their current row and selection. The total may exceed the contacts
// given: 100 contacts with a total of 250 make 101 rows, the last reading "250 people".
void ContactListModel::setContacts(QList<Contact> contacts, qint64 total) {
    beginResetModel();
    m_contacts = std::move(contacts);
    m_total = total;
    endResetModel();
}

QString ContactListModel::footer() const {
    return QString::number(m_total) + QStringLiteral(" people");
}

const Contact* ContactListModel::contactAt(int row) const {
    // Also covers row -1 of an invalid index. The pointer holds only until the next setContacts().
    return row >= 0 && row < m_contacts.size() ? &m_contacts.at(row) : nullptr;
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    // The footer is there even with no contacts, so an empty list still has one row. Rows have no
    // children.
    return parent.isValid() ? 0 : int(m_contacts.size()) + 1;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Contact* contact = contactAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return contact ? contact->displayName() : footer();
    case Qt::AccessibleDescriptionRole:
        // Gives screen readers the same second line that the delegate paints.
        return contact ? PersonRow::secondLine(*contact, std::nullopt) : QString();
    case ContactIdRole:
        return contact ? QVariant(contact->id) : QVariant();
    case FooterRole:
        return contact == nullptr;
    default:
        return {};
    }
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The footer stays enabled but can't be selected.
    return contactAt(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

ContactListView::ContactListView(ContactListModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("contactList"));
    setModel(model);
    setItemDelegate(new ContactDelegate(this));
    // Lets the view measure one row for all, which holds because sizeHint() is the same for the
    // footer.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const Contact* contact = m_model->contactAt(index.row())) Q_EMIT personOpened(contact->id);
    });
    // A picture may arrive after its row was painted; repainting the viewport makes the delegate
    // ask the pool again.
    connect(&PicturePool::shared(), &PicturePool::arrived, viewport(), qOverload<>(&QWidget::update));
    ui::followTheme(this, &ContactListView::restyle);
    restyle();
}

void ContactListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const Contact* contact = m_model->contactAt(currentIndex().row()))
            Q_EMIT personOpened(contact->id);
        // Enter is used up here even on the footer or with no current row.
        return;
    }
    QListView::keyPressEvent(event);
}

void ContactListView::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(this, QPalette::Base, t.bg);
    ui::tint(viewport(), QPalette::Base, t.bg);
    viewport()->update();
}
