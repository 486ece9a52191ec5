/*
 * Flattens trips and their contacts into one list of rows, paints them and turns clicks and Enter
 * into signals. The model keeps a row table pointing into the trips, and its lookups tell header
 * rows from contact rows for the delegate, the view and the accessibility roles alike. The view
 * sends mouse and keyboard through activate(), which emits either a contact's id or a trip's
 * index. Painting and hit testing share planRect(), so the drawn label and its clickable area stay
 * together.
 */
#include "TripList.h"

#include "PersonRow.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/PicturePool.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QString planLabel = QStringLiteral("Plan meetings");

QFont headerFont() {
    return ui::textFont(14.5, QFont::Bold);
}
// Used both to measure the label in planRect() and to draw it; different fonts would let the text
// outgrow its area.
QFont planFont() {
    return ui::textFont(13.5, QFont::Medium);
}

// Casts the index's model straight to TripListModel, so it can't be used behind a proxy model.
class TripDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const auto* model = static_cast<const TripListModel*>(index.model());
        const int row = index.row();
        const Trip* trip = model->tripAt(row);
        if (!trip) return;
        if (model->isHeader(row)) {
            // The header branch changes font and pen, so it saves and restores the painter that
            // the view also uses for the rows after it.
            p->save();
            const bool plan = model->plans(row);
            const QRect planArea = TripListView::planRect(option.rect);
            // The title ends 8 px before the plan area, or at the side padding if there is none,
            // and is elided to that width. The top 8 px stay free: a header of 48 leaves 40 for
            // the text.
            const int right = plan ? planArea.left() - 8 : option.rect.right() - PersonRow::sidePadding;
            const QRect text(option.rect.left() + PersonRow::sidePadding, option.rect.top() + 8,
                             right - option.rect.left() - PersonRow::sidePadding, option.rect.height() - 8);
            p->setFont(headerFont());
            p->setPen(t.text);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(p->font()).elidedText(trip->header(), Qt::ElideRight, text.width()));
            if (plan) {
                // On a header, keyboard focus is marked on the plan area rather than the whole
                // row, since that is what Enter triggers.
                if (ui::keyboardCurrent(option))
                    p->fillRect(planArea, KeltoTokens::blendOver(t.accent, 0.1, t.bg));
                p->setFont(planFont());
                p->setPen(t.accent);
                p->drawText(planArea, Qt::AlignCenter, planLabel);
            }
            p->restore();
            return;
        }
        const Contact* contact = model->contactAt(row);
        if (option.state.testFlag(QStyle::State_MouseOver) || ui::keyboardCurrent(option))
            p->fillRect(option.rect, t.surfaceAlt);
        // The contact can't be null here: the row is in range and is not a header. A picture that
        // arrives later triggers a repaint through the connection in the view's constructor.
        PersonRow::paint(*p, option.rect, *contact, PersonRow::secondLine(*contact, std::nullopt),
                         PicturePool::shared().picture(contact->pictureUrl), {}, t);
        p->fillRect(QRect(option.rect.left() + PersonRow::sidePadding, option.rect.bottom(),
                          option.rect.width() - 2 * PersonRow::sidePadding, 1),
                    t.border);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const auto* model = static_cast<const TripListModel*>(index.model());
        return {200, model->isHeader(index.row()) ? TripListView::headerHeight : TripListView::contactHeight};
    }
};

} // namespace

TripListModel::TripListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// Rebuilds the row table inside a model reset, so views drop their indexes, and pointers from
// tripAt() or contactAt() must not be kept across it. Two trips with two and no contacts give four
// rows: {0,-1}, {0,0}, {0,1}, {1,-1}.
void TripListModel::setTrips(QList<Trip> trips) {
    beginResetModel();
    m_trips = std::move(trips);
    m_rows.clear();
    qsizetype rows = m_trips.size();
    for (const Trip& trip : std::as_const(m_trips))
        rows += trip.contacts.size();
    m_rows.reserve(rows);
    for (int i = 0; i < m_trips.size(); ++i) {
        m_rows.append({i, -1});
        for (int c = 0; c < m_trips.at(i).contacts.size(); ++c)
            m_rows.append({i, c});
    }
    endResetModel();
}

// Null when the row is out of range; otherwise points into m_trips.
const Trip* TripListModel::tripAt(int row) const {
    return row >= 0 && row < m_rows.size() ? &m_trips.at(m_rows.at(row).trip) : nullptr;
}

// Null for a header as well as for a row out of range, so callers that need to tell them apart
// check the range or isHeader().
const Contact* TripListModel::contactAt(int row) const {
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).contact < 0) return nullptr;
    return &m_trips.at(m_rows.at(row).trip).contacts.at(m_rows.at(row).contact);
}

bool TripListModel::isHeader(int row) const {
    return row >= 0 && row < m_rows.size() && m_rows.at(row).contact < 0;
}

// isHeader() comes first because it also checks the range, which makes the tripAt() call after it
// non-null. The test goes by the trip's total, not by the length of its contact list.
bool TripListModel::plans(int row) const {
    return isHeader(row) && tripAt(row)->total > 0;
}

// A flat list has no children, so a valid parent gets 0.
int TripListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TripListModel::data(const QModelIndex& index, int role) const {
    // After this check the row is in range, so the branches below can use tripAt() and m_rows
    // without testing again.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const int row = index.row();
    const Contact* contact = contactAt(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return contact ? contact->displayName() : tripAt(row)->header();
    case Qt::AccessibleDescriptionRole:
        if (contact) return PersonRow::secondLine(*contact, std::nullopt);
        return plans(row) ? planLabel : QString();
    case ContactIdRole:
        return contact ? QVariant(contact->id) : QVariant();
    case HeaderRole:
        return contact == nullptr;
    case TripRole:
        // Answers for contact rows too, with the index of the trip they belong to.
        return m_rows.at(row).trip;
    default:
        return {};
    }
}

// A header without "Plan meetings" is enabled but not selectable, as there is nothing to trigger
// on it.
Qt::ItemFlags TripListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return contactAt(index.row()) || plans(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                        : Qt::ItemIsEnabled;
}

// setModel() does not take ownership, so the model has to be kept alive by its own parent.
TripListView::TripListView(TripListModel* model, QWidget* parent)
    : QListView(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("tripList"));
    setModel(model);
    setItemDelegate(new TripDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Items are painted on the viewport, so that is what gets updated. An arriving picture
    // repaints all visible rows, not just its own.
    connect(&PicturePool::shared(), &PicturePool::arrived, viewport(), qOverload<>(&QWidget::update));
    ui::followTheme(this, &TripListView::restyle);
    restyle();
}

// The width is the label's plus 20, and the area reaches 8 px into the side padding. Vertically it
// is centred below the free top 8 px: for a header of 48 at top 0, 8 + (48 - 8 - 32) / 2 gives 12,
// so it covers 12 to 43.
QRect TripListView::planRect(const QRect& rect) {
    const int width = QFontMetrics(planFont()).horizontalAdvance(planLabel) + 20;
    return {rect.right() - PersonRow::sidePadding - width + 8, rect.top() + 8 + (rect.height() - 8 - 32) / 2,
            width, 32};
}

// A contact opens wherever its row is hit; `onPlan` matters for headers only. A header without the
// label emits nothing.
void TripListView::activate(int row, bool onPlan) {
    if (const Contact* contact = m_model->contactAt(row)) {
        Q_EMIT personOpened(contact->id);
        return;
    }
    if (onPlan && m_model->plans(row))
        Q_EMIT planRequested(m_model->data(m_model->index(row), TripListModel::TripRole).toInt());
}

// The base class handles the release first, then the row under the pointer is activated. Event
// position and visualRect() are both in viewport coordinates, so they compare directly.
void TripListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return;
    activate(index.row(), planRect(visualRect(index)).contains(at));
}

// Enter has no position, so it counts as being on the plan label. The key is consumed even without
// a current row and does not reach the base class.
void TripListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) activate(currentIndex().row(), true);
        return;
    }
    QListView::keyPressEvent(event);
}

// The delegate reads the theme while painting, so the repaint is what brings the rows to the new
// colours.
void TripListView::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(this, QPalette::Base, t.bg);
    ui::tint(viewport(), QPalette::Base, t.bg);
    viewport()->update();
}
