/*
 * Turns the entries of a campaign that have a contact into painted rows of one fixed height.
 * setEnrollments() filters what comes in, and the delegate and data() then look the entry up by
 * row number, so the painted text and the accessible text come from the same place. A model reset
 * makes the view work out its fixed height again, which is how the list grows and shrinks inside
 * the page around it. An arriving picture or a theme change needs a repaint but no new height.
 */
#include "EnrollmentList.h"

#include "PersonRow.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/PicturePool.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <iterator>

namespace {

const QString replyIcon = QStringLiteral("reply");

class EnrollmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const auto* model = static_cast<const EnrollmentListModel*>(index.model());
        const Enrollment* enrollment = model->enrollmentAt(index.row());
        // The second test guards the dereference below; such a row would stay blank.
        if (!enrollment || !enrollment->contact) return;
        // Filled before the row is painted, so that the text and picture lie on top of the
        // highlight.
        if (ui::keyboardCurrent(option)) p->fillRect(option.rect, t.surfaceAlt);
        const Contact& contact = *enrollment->contact;
        PersonRow::paint(*p, option.rect, contact, enrollment->stateLine(),
                         PicturePool::shared().picture(contact.pictureUrl),
                         enrollment->replied ? replyIcon : QString(), t, t.success);
        // QRect::bottom() is the last pixel line inside the row: a row of 76 starting at 0 gets
        // its rule at 75, so the rule does not spill into the next row.
        p->fillRect(QRect(option.rect.left() + PersonRow::sidePadding, option.rect.bottom(),
                          option.rect.width() - 2 * PersonRow::sidePadding, 1),
                    t.border);
    }

    // The height must be the one fitRows() multiplies by, or the list would not match its rows. It
    // has to be the same for each row, since the view is told that sizes are uniform.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, EnrollmentListView::rowHeight};
    }
};

} // namespace

EnrollmentListModel::EnrollmentListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void EnrollmentListModel::setEnrollments(const QList<Enrollment>& enrollments) {
    // When every enrollment has a row the campaign's own list is shared, not copied row by row.
    const auto hasRow = [](const Enrollment& enrollment) { return enrollment.contact.has_value(); };
    QList<Enrollment> rows;
    if (std::all_of(enrollments.cbegin(), enrollments.cend(), hasRow)) {
        rows = enrollments;
    } else {
        rows.reserve(enrollments.size());
        std::copy_if(enrollments.cbegin(), enrollments.cend(), std::back_inserter(rows), hasRow);
    }
    // Compared after the filtering, so a change among entries without a contact causes no reset
    // either.
    if (rows == m_rows) return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The pointer leads into m_rows and is good only until the rows are next replaced.
const Enrollment* EnrollmentListModel::enrollmentAt(int row) const {
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// A flat list has rows under the invalid root index alone; a row itself has no children.
int EnrollmentListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EnrollmentListModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes of another model or past the end, so at() stays in range. The contact is
    // then present because setEnrollments() lets no entry in without one.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Enrollment& enrollment = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return enrollment.contact->displayName();
    case Qt::AccessibleDescriptionRole:
        return enrollment.stateLine();
    case RepliedRole:
        return enrollment.replied;
    default:
        return {};
    }
}

Qt::ItemFlags EnrollmentListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Reachable by keyboard, but a row opens nothing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

EnrollmentListView::EnrollmentListView(EnrollmentListModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("campaignPeople"));
    setModel(model);
    setItemDelegate(new EnrollmentDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(model, &QAbstractItemModel::modelReset, this, &EnrollmentListView::fitRows);
    // The pool does not tell this view which row a picture belongs to, so the whole viewport
    // repaints and the delegate asks for the pictures again.
    connect(&PicturePool::shared(), &PicturePool::arrived, viewport(), qOverload<>(&QWidget::update));
    ui::followTheme(this, &EnrollmentListView::restyle);
    // The model may already hold rows, for which no reset will be signalled.
    fitRows();
    restyle();
}

void EnrollmentListView::fitRows() {
    // Three rows give 228 pixels, and an empty model gives a height of 0.
    setFixedHeight(m_model->rowCount() * rowHeight);
}

void EnrollmentListView::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(this, QPalette::Base, t.bg);
    ui::tint(viewport(), QPalette::Base, t.bg);
    viewport()->update();
}
