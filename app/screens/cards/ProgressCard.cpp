/*
 * Shows a long job from a JSON payload and updates it in place whenever a new payload comes.
 * setPayload stores the payload, decides whether the percentage moves through m_move or is set at
 * once, and then calls rebuild, which brings marks, texts and item rows in line with m_payload,
 * m_percent and m_halted. The bar keeps no amount of its own but asks the card through
 * shownFraction, so m_percent has to be set before rebuild reaches it. The full texts stay in
 * m_titleText and m_statusText, and the labels are cut from them again on each resize.
 */
#include "screens/cards/ProgressCard.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A mark keeps this size whether it holds an 18-pixel icon, a 16-pixel one or a spinner, so the
// text beside it does not shift when a state changes.
constexpr int markBox = 18;
constexpr int sweepMs = 1200;

// The mark of an item: an icon in a colour, or a spinner.
struct Mark {
    QString icon;
    QColor color;
    bool spinner = false;
};

// What was still going when the run stopped.
Mark stoppedMark(const KeltoTokens& t) {
    return {QStringLiteral("pause_circle_outline"), t.textMuted};
}

// Halting changes the running state alone; done and failed keep their marks. Pending, an empty
// string and any unknown state share the empty circle at the end.
Mark stateIcon(const QString& state, bool halted, const KeltoTokens& t) {
    if (state == QLatin1String("done")) return {QStringLiteral("check_circle"), t.success};
    if (state == QLatin1String("failed")) return {QStringLiteral("cancel"), t.danger};
    if (state == QLatin1String("running")) return halted ? stoppedMark(t) : Mark{QString(), t.accent, true};
    return {QStringLiteral("radio_button_unchecked"), t.textMuted};
}

QWidget* markWidget(const Mark& mark, int iconPx, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedSize(markBox, markBox);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* inner;
    if (mark.spinner) {
        inner = new BusyRing(12, 1.5, BusyRing::Tone::Accent, box);
    } else {
        auto* icon = new ui::PlainLabel(box);
        icon->setPixmap(ui::icon(mark.icon, mark.color, iconPx).pixmap(iconPx, iconPx));
        inner = icon;
    }
    layout->addWidget(inner, 0, Qt::AlignCenter);
    box->setObjectName(QStringLiteral("mark"));
    box->setProperty("icon", mark.spinner ? QStringLiteral("spinner") : mark.icon);
    return box;
}

// What a mark draws, as a key: a kept mark draws the same.
QString markKey(const Mark& mark) {
    // The spinner's key has no colour in it, so a theme switch alone does not change it. An icon's
    // key includes the colour, so a recoloured icon counts as a new mark.
    return mark.spinner ? QStringLiteral("spinner")
                        : mark.icon + QLatin1Char('\n') + mark.color.name(QColor::HexArgb);
}

// The 4-pixel bar: filled to the card's fraction, or sweeping while open-ended.
class Bar : public QWidget {
public:
    Bar(const ProgressCard* card, QWidget* parent)
        : QWidget(parent)
        , m_card(card) {
        setObjectName(QStringLiteral("progressBar"));
        setFixedHeight(ProgressCard::barHeight);
        // A child of the bar, found among its children like any view's animations.
        m_sweep.setParent(this);
        m_sweep.setStartValue(0.0);
        m_sweep.setEndValue(1.0);
        m_sweep.setDuration(sweepMs);
        m_sweep.setLoopCount(-1);
        QObject::connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // rebuild calls this after a new payload, a halt or a theme switch, so the sweep is checked
    // again here even when the complete flag stays the same.
    void setComplete(bool complete) {
        m_complete = complete;
        followSweep();
        update();
    }
    void followSweep() {
        // Three things must hold for the sweep to run: no percentage, no halt and a visible bar. A
        // sweep already running is left at its phase, so updates do not make it jump back.
        const bool open = !m_card->shownFraction().has_value() && !m_card->halted() && isVisible();
        if (open && m_sweep.state() != QAbstractAnimation::Running) m_sweep.start();
        if (!open) m_sweep.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(track, t.surfaceAlt);
        // The clip keeps the part inside the rounded track, as sweepRect starts left of 0 and ends
        // past the right edge.
        painter.setClipPath(track);
        const std::optional<qreal> fraction = m_card->shownFraction();
        // A stopped open-ended bar shows no part: it has no amount to show.
        if (!fraction && m_card->halted()) return;
        const QRectF fill = fraction ? ProgressCard::fillRect(width(), *fraction)
                                     : ProgressCard::sweepRect(width(), m_sweep.currentValue().toReal());
        QPainterPath part;
        part.addRoundedRect(fill, 3, 3);
        // Complete is tested first, so a finished job keeps the success colour even when halted. A
        // halted one with a percentage keeps its length and turns muted.
        painter.fillPath(part, m_complete ? t.success : m_card->halted() ? t.textMuted : t.accent);
    }
    // The first setComplete comes from the card's constructor, before the bar is visible, so an
    // open-ended bar gets its sweep started here.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        followSweep();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        m_sweep.stop();
    }

private:
    // Borrowed: the card creates the bar as its own child and holds the fraction and the halted
    // flag that the bar reads.
    const ProgressCard* m_card;
    QVariantAnimation m_sweep;
    bool m_complete = false;
};

} // namespace

// Everything rebuild touches has to exist before the setPayload call at the end. That first
// payload finds m_percent empty, so it is drawn without a move.
ProgressCard::ProgressCard(const Json& payload, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("progressCard"));
    // Its bar keeps moving through a theme switch: it restyles itself in place.
    setProperty("restylesItself", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_headerParts = std::make_unique<KeyedRows>(header);
    column->addWidget(m_header);

    m_title = new ui::PlainLabel(this);
    m_title->setObjectName(QStringLiteral("progressTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui::textFont(15, QFont::DemiBold));
    m_title->setMinimumWidth(0);
    // The ignored width keeps the text from deciding the label's width, so cutting the title in
    // answer to a resize does not lead to another change of width.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The title sits in the header's own layout, which places it after the card's resize has
    // been handled; it is cut again whenever it gets its real width.
    m_title->installEventFilter(this);

    m_bar = new Bar(this, this);
    column->addWidget(m_bar);

    m_status = new ui::PlainLabel(this);
    m_status->setObjectName(QStringLiteral("progressStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(ui::textFont(13));
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_status);

    auto* items = new QWidget(this);
    m_items = new QVBoxLayout(items);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(4);
    m_itemRows = std::make_unique<KeyedRows>(m_items);
    column->addWidget(items);

    m_move.setDuration(animationMs);
    m_move.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_move, &QVariantAnimation::valueChanged, m_bar, [this] { m_bar->update(); });
    ui::followTheme(this, &ProgressCard::rebuild);

    setPayload(payload);
}

bool ProgressCard::isDone(const Json& payload) {
    return json::onlyTrue(payload, "done");
}

std::optional<double> ProgressCard::percentOf(const Json& payload) {
    if (isDone(payload)) return 100.0;
    const Json* percent = json::find(payload, "percent");
    if (!percent || !percent->is_number()) return std::nullopt;
    const double value = percent->get<double>();
    // NaN would pass through the clamp and never equals itself, so a repeated NaN would look like
    // a change each time. It counts as no percentage instead.
    if (std::isnan(value)) return std::nullopt;
    return std::clamp(value, 0.0, 100.0);
}

QString ProgressCard::percentText(double percent) {
    // std::round takes halves away from zero.
    return QString::number(qint64(std::round(percent))) + QLatin1Char('%');
}

QRectF ProgressCard::fillRect(qreal width, qreal fraction) {
    return {0, 0, width * std::clamp(fraction, 0.0, 1.0), qreal(barHeight)};
}

QRectF ProgressCard::sweepRect(qreal width, qreal phase) {
    // A third of the bar slides in from the left and out at the right.
    const qreal part = width / 3;
    // With a width of 300 the part is 100 wide: phase 0 puts its left edge at -100, 0.5 at 100 and
    // 1 at 300. The track is empty at both ends, so the loop restarts without a visible jump.
    return {-part + (width + part) * std::clamp(phase, 0.0, 1.0), 0, part, qreal(barHeight)};
}

QString ProgressCard::elideLines(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0 || lines <= 0) return QString();
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList kept;
    const QFontMetrics metrics(font);
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int start = line.textStart();
        // The last allowed line takes all the remaining text, not just what fits, so the ellipsis
        // appears when something is cut. With two lines, the first is kept as wrapped and the
        // second holds the rest.
        if (n == lines - 1) {
            kept << metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
            break;
        }
        kept << text.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return kept.join(QLatin1Char('\n'));
}

std::optional<qreal> ProgressCard::shownFraction() const {
    if (!m_percent) return std::nullopt;
    if (animating()) return m_move.currentValue().toReal();
    return *m_percent / 100.0;
}

void ProgressCard::setPayload(const Json& payload) {
    // Anything but an object becomes an empty one, which shows the default title and an open-ended
    // bar.
    m_payload = payload.is_object() ? payload : Json::object();
    const std::optional<double> percent = percentOf(m_payload);
    // Only a change of a percentage already shown moves the bar.
    if (m_percent && percent && *m_percent != *percent && isVisible()) {
        // Read before the stop, because shownFraction gives the animated value only while m_move
        // runs. If 60 arrives while a move from 20 to 40 has reached 0.3, the bar goes on from 0.3
        // to 0.6.
        const qreal from = shownFraction().value_or(0.0);
        m_move.stop();
        m_move.setStartValue(from);
        m_move.setEndValue(*percent / 100.0);
        m_percent = percent;
        m_move.start();
    } else {
        // A move left running would keep shownFraction on its animated values instead of the new
        // percentage.
        m_move.stop();
        m_percent = percent;
    }
    rebuild();
}

void ProgressCard::setHalted(bool halted) {
    if (halted == m_halted) return;
    m_halted = halted;
    rebuild();
}

void ProgressCard::rebuild() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const bool done = isDone(m_payload);

    // Done wins over halted: a completed job keeps its check mark after the run stops.
    const Mark mark = done       ? Mark{QStringLiteral("check_circle"), t.success}
                      : m_halted ? stoppedMark(t)
                                 : Mark{{}, t.accent, true};
    m_titleText =
        json::absent(m_payload, "title") ? QStringLiteral("Working…") : json::anyText(m_payload["title"]);
    ui::setTextColor(m_title, t.text);
    // The mark is keyed by what it draws, so a spinner keeps turning through an update.
    QStringList headerKeys{markKey(mark), QStringLiteral("title")};
    // The fill step below dereferences m_percent, so the key is listed only when there is a value.
    if (m_percent) headerKeys << QStringLiteral("percent");
    m_headerParts->syncFill(
        headerKeys,
        [&](const QString& key) -> QWidget* {
            // The title label is made once in the constructor and handed over here, while the
            // other parts are created on demand.
            if (key == QLatin1String("title")) return m_title;
            if (key == QLatin1String("percent")) {
                auto* percent = new ui::PlainLabel(m_header);
                percent->setObjectName(QStringLiteral("progressPercent"));
                percent->setFont(ui::textFont(13, QFont::DemiBold));
                return percent;
            }
            return markWidget(mark, 18, m_header);
        },
        [&](QWidget* part, const QString& key) {
            if (key != QLatin1String("percent")) return;
            auto* percent = static_cast<QLabel*>(part);
            percent->setText(percentText(*m_percent));
            ui::setTextColor(percent, t.textMuted);
        });
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    // The stretch belongs to a position in the layout, so the title's index is looked up again
    // after the parts were synced.
    header->setStretch(header->indexOf(m_title), 1);

    static_cast<Bar*>(m_bar)->setComplete(done);

    m_statusText = json::absent(m_payload, "status") ? QString() : json::anyText(m_payload["status"]);
    ui::setTextColor(m_status, t.textSecondary);
    m_status->setVisible(!m_statusText.isEmpty());

    // An item is keyed by its place and all it shows, so a kept one (and its spinner) stays as it is.
    struct Item {
        Mark mark;
        QString text;
        QColor ink;
    };
    QList<Item> items;
    QStringList itemKeys;
    if (const Json* list = json::find(m_payload, "items"); list && list->is_array()) {
        for (const Json& item : *list) {
            // A skipped entry takes no number: in a list of a string and an object, the object
            // becomes item 0.
            if (!item.is_object()) continue;
            // A missing or non-text state becomes empty. It gets the same mark as pending but the
            // normal text colour, as the ink below is muted for pending alone.
            const QString state = item.contains("state") && item["state"].is_string()
                                      ? json::toQString(item["state"].get<std::string>())
                                      : QString();
            items.append({stateIcon(state, m_halted, t),
                          json::absent(item, "text") ? QString() : json::anyText(item["text"]),
                          state == QLatin1String("pending") ? t.textMuted : t.text});
            const Item& shown = items.last();
            // The index in front makes each key unique, even for two items with the same text and
            // state, so indexOf below finds the matching entry in items. An item that changes
            // place therefore gets a new key.
            itemKeys << QStringList{QString::number(items.size() - 1), markKey(shown.mark), shown.text,
                                    shown.ink.name(QColor::HexArgb)}
                            .join(QLatin1Char('\n'));
        }
    }
    m_itemRows->sync(itemKeys, [&](const QString& key) {
        const Item& item = items.at(itemKeys.indexOf(key));
        auto* row = new QWidget(m_items->parentWidget());
        row->setObjectName(QStringLiteral("progressItem"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(markWidget(item.mark, 16, row));
        auto* text = new ui::PlainLabel(item.text, row);
        text->setObjectName(QStringLiteral("itemText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(ui::textFont(13.5));
        ui::setTextColor(text, item.ink);
        line->addWidget(text, 1);
        return row;
    });
    // Hidden when there are no rows, so the column leaves no spacing for an empty block.
    m_items->parentWidget()->setVisible(!itemKeys.isEmpty());
    elide();
}

void ProgressCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

bool ProgressCard::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class's answer is returned, so the label still handles
    // its own resize.
    if (watched == m_title && event->type() == QEvent::Resize) elideTitle();
    return QWidget::eventFilter(watched, event);
}

void ProgressCard::elideTitle() {
    const int titleWidth = qMax(0, m_title->width());
    m_title->setText(QFontMetrics(m_title->font())
                         .elidedText(m_titleText, Qt::ElideRight, titleWidth > 0 ? titleWidth : 100000));
}

void ProgressCard::elide() {
    elideTitle();
    // Cut from the full text each time, so a card that grows wider shows words that were cut
    // before. elideLines returns nothing for a width of 0, hence the large width in its place.
    m_status->setText(
        elideLines(m_statusText, m_status->font(), width() > 0 ? width() : 100000, statusLines));
}
