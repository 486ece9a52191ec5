/*
 * Shows the voices as a draggable strip of orbs, with dots, arrows and rows for model, language
 * and reading aloud, and writes the choices to AppState. Drags, wheel turns and glides all go
 * through one fractional offset in setOffset(), which selects the nearest page and repaints.
 * selectedChanged follows the page in the middle, while settled comes once movement rests and is
 * what stores the voice. refresh() reads AppState into a snapshot and updates the widgets when it
 * differs from the last one shown. The strip must get the stored voice before the first refresh(),
 * because the first non-empty list fixes where it starts.
 */
#include "VoiceSection.h"

#include "KeyboardSection.h"
#include "SettingsSections.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "state/Catalogue.h"
#include "state/VoiceSample.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Vertical layout of a page at full size: the orb starts at 12 and is 200 high, and after this gap
// the name starts at 12 + 200 + 18 = 230, which leaves 70 of the strip's 300 for the texts.
constexpr int nameGap = 18;
constexpr int orbTop = 12;
// Sideways pixels a press must travel before it counts as a drag; anything shorter stays a tap.
constexpr int dragStart = 6;
constexpr int wheelRestMs = 180;
constexpr int dotSide = 8;
// The clickable square around the 8 pixel dot. The dots sit in a row without spacing, so this is
// also the distance between their centres.
constexpr int dotHit = 18;

// Colours go by a voice's position in the list, not by its id, so a voice that moves in the list
// changes colour. palette() has the length 9 written into its arithmetic, so both must change
// together.
const std::array<std::pair<QRgb, QRgb>, 9> orbColors{{
    {0xFF93C5FD, 0xFFE0E7FF},
    {0xFFFCA5A5, 0xFFFDE68A},
    {0xFF86EFAC, 0xFFBAE6FD},
    {0xFFC4B5FD, 0xFFFBCFE8},
    {0xFFFDBA74, 0xFFFEF3C7},
    {0xFF67E8F9, 0xFFA5B4FC},
    {0xFFF9A8D4, 0xFFFECACA},
    {0xFF6EE7B7, 0xFFD9F99D},
    {0xFFFCD34D, 0xFFFCA5A5},
}};

// A missing key and a value that is not a string both give a null QString, so callers need no
// check of their own.
QString textAt(const Json& map, const char* key) {
    const Json* value = json::find(map, key);
    return value && value->is_string() ? json::toQString(value->get_ref<const std::string&>()) : QString();
}

QList<VoiceInfo> voicesOf(const AppState& state) {
    QList<VoiceInfo> out;
    const Json* list = json::find(state.catalogue(), "voices");
    if (!list || !list->is_array()) return out;
    for (const Json& entry : *list) {
        // Entries that are not maps are dropped, but a map that lacks a text is kept with that
        // text empty. Positions in the result can therefore differ from positions in the
        // catalogue's array.
        if (!entry.is_object()) continue;
        out << VoiceInfo{textAt(entry, "id"), textAt(entry, "name"), textAt(entry, "tagline")};
    }
    return out;
}

SDropdown::Options languagesOf(const AppState& state) {
    SDropdown::Options out;
    if (const Json* map = json::find(state.catalogue(), "languages"); map && map->is_object())
        for (const auto& [code, label] : map->items())
            out.append({QString::fromStdString(code), json::anyText(label)});
    // With no list in the catalogue, or an empty one, the dropdown still has one entry to show.
    if (out.isEmpty()) out = {{QStringLiteral("auto"), QStringLiteral("Auto-detect")}};
    return out;
}

int indexOfVoice(const QList<VoiceInfo>& voices, const QString& id) {
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].id == id) return i;
    // An id that is not in the list, such as that of a voice no longer offered, falls back to the
    // first voice. An empty list gives 0 too, so the result is no proof that the index exists.
    return 0;
}

// One dot under the strip: filled in the text colour for the selected voice.
class Dot : public QAbstractButton {
public:
    explicit Dot(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(dotHit, dotHit);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOn(bool on) {
        if (on == m_on) return;
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_on ? t.text : t.border);
        const QPointF c = QRectF(rect()).center();
        p.drawEllipse(c, dotSide / 2.0, dotSide / 2.0);
    }

private:
    bool m_on = false;
};

} // namespace

// --- The strip ---------------------------------------------------------------------------------------

std::pair<QColor, QColor> VoiceCarousel::palette(int index) {
    // The remainder of a negative number is negative or zero in C++, so 9 is added before the
    // second remainder: -1 gives -1, then 8, the last pair, while 9 wraps round to 0.
    const auto& [start, end] = orbColors[std::size_t(((index % 9) + 9) % 9)];
    return {QColor::fromRgba(start), QColor::fromRgba(end)};
}

QRectF VoiceCarousel::pageRect(int index, double offset, int width) {
    const double page = width * pageShare;
    // The page whose index equals the offset is centred, and the others follow at whole page
    // widths. In a view 400 wide a page is 280: at offset 0, page 0 starts at 60 and page 1 at
    // 340, so 60 pixels of page 1 show.
    const double left = (width - page) / 2.0 + (index - offset) * page;
    return {left, 0, page, double(stripHeight)};
}

QRectF VoiceCarousel::orbRect(int index, double offset, double scale, int width) {
    const QRectF page = pageRect(index, offset, width);
    const QPointF centre = page.center();
    // Scaled about the page's centre, as the whole page is.
    const QRectF orb(page.center().x() - orbSide / 2.0, orbTop, orbSide, orbSide);
    // Scaling about the page's centre moves the orb as well as shrinking it, since the orb sits
    // above that centre. At 0.86 the side becomes 172 and the top goes from 12 to 150 - 138 * 0.86
    // = 31.32.
    return {centre.x() + (orb.left() - centre.x()) * scale, centre.y() + (orb.top() - centre.y()) * scale,
            orb.width() * scale, orb.height() * scale};
}

VoiceCarousel::VoiceCarousel(QWidget* parent)
    : QWidget(parent)
    , m_move(new QVariantAnimation(this))
    , m_scale(new QVariantAnimation(this))
    , m_wheelRest(new QTimer(this)) {
    setObjectName(QStringLiteral("voiceCarousel"));
    setFixedHeight(stripHeight);
    setCursor(Qt::PointingHandCursor);
    m_move->setDuration(moveMs);
    m_move->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toDouble()); });
    // finished comes only when a glide reaches its end; stopping it early does not emit it. A
    // glide cut short by a drag, the wheel or another moveTo() therefore reports no choice.
    connect(m_move, &QVariantAnimation::finished, this, &VoiceCarousel::settle);
    m_scale->setDuration(scaleMs);
    // The animation runs over a fraction from 0 to 1, not over a scale, so that one animation can
    // drive all pages, each from its own starting size.
    m_scale->setStartValue(0.0);
    m_scale->setEndValue(1.0);
    connect(m_scale, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        for (int i = 0; i < m_scales.size() && i < m_scalesFrom.size(); ++i) {
            const double target = i == m_selected ? 1.0 : smallScale;
            // Each page goes from the size it had when the selection changed towards its target.
            // Halfway, a page growing from 0.86 stands at 0.93; if the selection then moves on, it
            // shrinks from 0.93 without a jump.
            m_scales[i] = m_scalesFrom[i] + (target - m_scalesFrom[i]) * t;
        }
        update();
    });
    m_wheelRest->setSingleShot(true);
    m_wheelRest->setInterval(wheelRestMs);
    // Wheel turns have no release event, so a pause of wheelRestMs counts as the end of the
    // gesture, and the strip then glides to the nearest page.
    connect(m_wheelRest, &QTimer::timeout, this, [this] { moveTo(int(std::lround(m_offset))); });
    ui::followTheme(this);
}

void VoiceCarousel::setVoices(const QList<VoiceInfo>& voices, int start) {
    // An unchanged list must not disturb the strip: going on would stop a glide and snap to the
    // selected page whenever some other setting is refreshed.
    if (voices == m_voices) return;
    m_voices = voices;
    // Handled before the clamps below, because the last index would be -1 and std::clamp is
    // undefined when its upper bound is under its lower one. The selected index and m_started stay
    // as they are, so a list that comes back resumes at the same position.
    if (m_voices.isEmpty()) {
        m_scales.clear();
        update();
        return;
    }
    const int last = int(m_voices.size()) - 1;
    if (!m_started) {
        m_started = true;
        m_selected = std::clamp(start, 0, last);
        // The starting page counts as already rested on, so that merely showing it is not reported
        // as a choice.
        m_rested = m_selected;
    } else {
        // The position is kept, not the voice's id: with page 5 selected, a new list of four
        // voices selects page 3.
        m_selected = std::clamp(m_selected, 0, last);
        m_rested = std::clamp(m_rested, 0, last);
    }
    m_move->stop();
    m_offset = m_selected;
    m_scales.clear();
    for (int i = 0; i <= last; ++i)
        m_scales << (i == m_selected ? 1.0 : smallScale);
    // Sent even when the index is the same, because another voice may now stand at it. settled is
    // not sent from here, so a new list does not store a voice by itself.
    Q_EMIT selectedChanged(m_selected);
    update();
}

void VoiceCarousel::moveTo(int index) {
    if (m_voices.isEmpty()) return;
    index = std::clamp(index, 0, int(m_voices.size()) - 1);
    // A pending wheel rest would otherwise fire during the glide and replace its target with the
    // page nearest at that moment.
    m_wheelRest->stop();
    m_move->stop();
    // No glide is needed, but settle() still has to run: a drag or the wheel may have brought the
    // strip exactly onto a page that has not been reported yet.
    if (std::abs(m_offset - index) < 1e-6) {
        setOffset(index);
        settle();
        return;
    }
    m_move->setStartValue(m_offset);
    m_move->setEndValue(double(index));
    m_move->start();
}

void VoiceCarousel::setOffset(double offset) {
    m_offset = offset;
    // The selection changes halfway between pages: going from 1 to 2, offset 1.49 still selects 1
    // and 1.5 selects 2.
    select(int(std::lround(offset)));
    update();
}

void VoiceCarousel::select(int index) {
    if (m_voices.isEmpty()) return;
    index = std::clamp(index, 0, int(m_voices.size()) - 1);
    if (index == m_selected) return;
    m_selected = index;
    // The current sizes become the new starting point, and m_selected is already set because the
    // animation's handler reads it to find the targets. The stop() matters, as start() does
    // nothing on an animation that is still running.
    m_scalesFrom = m_scales;
    m_scale->stop();
    m_scale->start();
    Q_EMIT selectedChanged(index);
}

void VoiceCarousel::settle() {
    // Saved once, where the move comes to rest: the pages passed on the way are not choices.
    if (m_voices.isEmpty() || m_selected == m_rested) return;
    m_rested = m_selected;
    Q_EMIT settled(m_selected);
}

int VoiceCarousel::orbAt(const QPointF& point) const {
    // Tests the drawn ellipse at its present offset and scale, so a tap in the corner of an orb's
    // bounding square misses. Gives -1 when no orb is hit.
    for (int i = 0; i < m_voices.size(); ++i)
        if (QRegion(orbRect(i, m_offset, scaleOf(i), width()).toRect(), QRegion::Ellipse)
                .contains(point.toPoint()))
            return i;
    return -1;
}

void VoiceCarousel::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = ui::textFont(22, QFont::Bold);
    const QFont taglineFont = ui::textFont(15);
    for (int i = 0; i < m_voices.size(); ++i) {
        const QRectF page = pageRect(i, m_offset, width());
        if (page.right() < 0 || page.left() > width()) continue;
        const double scale = scaleOf(i);
        // This rectangle is already scaled, so the orb is drawn before the painter's own scaling
        // is set up; drawn under it, the orb would shrink twice.
        const QRectF orb = orbRect(i, m_offset, scale, width());
        const auto [start, end] = palette(i);
        QLinearGradient fill(orb.topLeft(), orb.bottomRight());
        fill.setColorAt(0, start);
        fill.setColorAt(1, end);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(orb);

        // The texts are scaled with the page about its centre.
        p.save();
        // Read from the last call to the first: the page's centre goes to the origin, is scaled
        // there and is put back. This matches the arithmetic of orbRect(), which keeps the texts
        // in line with the orb while both change size.
        p.translate(page.center());
        p.scale(scale, scale);
        p.translate(-page.center());
        const double textLeft = page.left() + 8;
        const double textWidth = page.width() - 16;
        double y = orbTop + orbSide + nameGap;
        p.setFont(nameFont);
        p.setPen(t.text);
        const QFontMetricsF nameMetrics(nameFont);
        p.drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                   nameMetrics.elidedText(m_voices[i].name, Qt::ElideRight, textWidth));
        y += nameMetrics.height() + 2;
        p.setFont(taglineFont);
        p.setPen(t.textSecondary);
        const QFontMetricsF taglineMetrics(taglineFont);
        // The description wraps onto a second line before it is cut.
        for (const QString& line :
             ElidedLabel::linesFor(m_voices[i].tagline, taglineFont, int(textWidth), 2)) {
            p.drawText(QRectF(textLeft, y, textWidth, taglineMetrics.height()),
                       Qt::AlignHCenter | Qt::AlignTop, line);
            y += taglineMetrics.height();
        }
        p.restore();
    }
}

void VoiceCarousel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    m_pressOffset = m_offset;
}

void VoiceCarousel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || m_voices.isEmpty()) return;
    const double dx = event->position().x() - m_pressAt.x();
    // Only sideways travel counts, so a press that wanders straight up or down stays a tap. Once
    // dragging, the threshold no longer applies and the strip also follows the pointer back to
    // where it started.
    if (!m_dragging && std::abs(dx) < dragStart) return;
    if (!m_dragging) {
        m_dragging = true;
        m_move->stop();
        m_wheelRest->stop();
    }
    const double page = width() * pageShare;
    // Computed from the press rather than from the last event, so rounding does not add up. With
    // pages 280 wide, pulling 140 to the left gives dx = -140 and adds 0.5 to the offset. The
    // clamp stops the strip at its first and last page.
    setOffset(std::clamp(m_pressOffset - dx / page, 0.0, double(m_voices.size() - 1)));
}

void VoiceCarousel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        moveTo(int(std::lround(m_offset)));
        return;
    }
    // The tap reports the orb under the pointer at release, which may be a neighbour's; it neither
    // moves the strip nor changes the selection.
    if (const int orb = orbAt(event->position()); orb >= 0) Q_EMIT orbTapped(orb);
}

void VoiceCarousel::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Only sideways turns page; an upright wheel scrolls the settings around the strip.
    if (m_voices.isEmpty() || std::abs(delta.x()) <= std::abs(delta.y())) {
        // An ignored wheel event is passed on to the parent widget. Equal amounts on both axes
        // count as upright, and so does an event with no movement at all.
        event->ignore();
        return;
    }
    m_move->stop();
    // An angle of 480 turns one whole page, so a step of 120 moves a quarter of one, and a
    // positive angle goes towards the first voice.
    setOffset(std::clamp(m_offset - delta.x() / 480.0, 0.0, double(m_voices.size() - 1)));
    // Each event starts the wait again, so the strip settles once after the last turn rather than
    // between turns.
    m_wheelRest->start();
    event->accept();
}

// --- The section -------------------------------------------------------------------------------------

namespace {

// Names the combination that toggles reading aloud now, as the keyboard settings show it.
QString autoReadLine(const Json& shortcuts) {
    const std::optional<QString> keys = shortcutInForce(shortcuts, QStringLiteral("voice"));
    if (!keys) return QStringLiteral("Toggle any time with a keyboard shortcut, set under Keyboard.");
    const Json* entry = json::find(shortcuts, "voice");
    // The words "by default" appear only when both entries exist and are equal; if either is
    // missing, the combination is shown without them.
    const bool byDefault = entry && json::find(*entry, "keys") && json::find(*entry, "default_keys") &&
                           *json::find(*entry, "keys") == *json::find(*entry, "default_keys");
    return QStringLiteral("Toggle any time with the keyboard shortcut (") + *keys +
           (byDefault ? QStringLiteral(" by default).") : QStringLiteral(")."));
}

// What the section shows, as values that can be compared. The stored voice is left out on purpose
// of the comparison: after the start the carousel holds the selection, and a stored choice does
// not move it.
struct VoiceViewState {
    QList<VoiceInfo> voices;
    SDropdown::Options languages;
    QString language;
    QString model;
    bool autoRead = false;
    QString autoReadHint;

    static VoiceViewState read(const AppState& state) {
        VoiceViewState out;
        out.voices = voicesOf(state);
        out.languages = languagesOf(state);
        const QString stored = state.pref(prefs::voiceLanguage);
        out.language = QStringLiteral("auto");
        // A stored language counts only if it is among the options; otherwise the dropdown shows
        // "auto" while the preference itself stays untouched.
        for (const auto& option : out.languages)
            if (option.first == stored) out.language = stored;
        out.model = state.pref(prefs::voiceModel);
        out.autoRead = state.autoRead();
        out.autoReadHint = autoReadLine(catalogue::shortcuts(state));
        return out;
    }
    bool operator==(const VoiceViewState&) const = default;
};

class VoiceView : public SectionView {
public:
    explicit VoiceView(AppState& state)
        : SectionView(state, AppState::Change::preferences) {
        setObjectName(QStringLiteral("voiceSection"));
        column()->addWidget(new SHeader(QStringLiteral("Voice"), std::nullopt, this));

        m_strip = new QWidget(this);
        m_strip->setObjectName(QStringLiteral("voiceStrip"));
        auto* strip = new QVBoxLayout(m_strip);
        strip->setContentsMargins(0, 8, 0, 8);
        strip->setSpacing(8);
        m_carousel = new VoiceCarousel(m_strip);
        strip->addWidget(m_carousel);
        auto* controls = new QHBoxLayout;
        controls->setSpacing(4);
        controls->addStretch();
        m_prev = new IconButton(QStringLiteral("voicePrev"), QStringLiteral("chevron_left"),
                                QStringLiteral("Previous voice"), m_strip);
        controls->addWidget(m_prev);
        m_dots = new QHBoxLayout;
        m_dots->setSpacing(0);
        controls->addLayout(m_dots);
        m_next = new IconButton(QStringLiteral("voiceNext"), QStringLiteral("chevron_right"),
                                QStringLiteral("Next voice"), m_strip);
        controls->addWidget(m_next);
        controls->addStretch();
        strip->addLayout(controls);
        m_hint = new ui::PlainLabel(QStringLiteral("Tap the orb to hear a sample"), m_strip);
        m_hint->setObjectName(QStringLiteral("voiceHint"));
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setFont(ui::textFont(14));
        strip->addWidget(m_hint);
        column()->addWidget(m_strip);
        m_loading = new SEmpty(QStringLiteral("Loading…"), this);
        m_loading->setObjectName(QStringLiteral("voiceLoading"));
        column()->addWidget(m_loading);

        connect(m_prev, &QToolButton::clicked, this,
                [this] { m_carousel->moveTo(m_carousel->selected() - 1); });
        connect(m_next, &QToolButton::clicked, this,
                [this] { m_carousel->moveTo(m_carousel->selected() + 1); });
        connect(m_carousel, &VoiceCarousel::selectedChanged, this, [this] { showSelection(); });
        connect(m_carousel, &VoiceCarousel::settled, this, [this](int index) {
            const QList<VoiceInfo>& voices = m_carousel->voices();
            // Writing "this->" is needed because the constructor's parameter "state" hides the
            // inherited state() inside these lambdas.
            if (index >= 0 && index < voices.size()) this->state().setPref(prefs::voice, voices[index].id);
        });
        connect(m_carousel, &VoiceCarousel::orbTapped, this, [this](int index) { speak(index); });

        m_model =
            new SDropdown(state.pref(prefs::voiceModel),
                          {{QStringLiteral("standard"), QStringLiteral("Standard")},
                           {QStringLiteral("live"), QStringLiteral("Live · coming soon")}},
                          [this](const QString& value) {
                              // This entry only raises a notice; returning here keeps it from ever
                              // being stored by this dropdown.
                              if (value == QLatin1String("live")) {
                                  ui::toast(this, QStringLiteral("Live voice (server-side, real-time) is "
                                                                 "coming soon. Standard uses your browser."));
                                  return;
                              }
                              this->state().setPref(prefs::voiceModel, value);
                          });
        m_model->setObjectName(QStringLiteral("voiceModel"));
        column()->addWidget(
            new SRow({.title = QStringLiteral("Model"), .trailing = m_model, .divider = true}, this));
        m_language = new SDropdown(QStringLiteral("auto"), {}, [this](const QString& code) {
            this->state().setPref(prefs::voiceLanguage, code);
        });
        m_language->setObjectName(QStringLiteral("voiceLanguage"));
        column()->addWidget(new SRow({.title = QStringLiteral("Language"),
                                      .subtitle = QStringLiteral("Used for dictation and read-aloud."),
                                      .trailing = m_language,
                                      .divider = true},
                                     this));
        // The switch's new value is ignored and the state flips its own, so the switch has to show
        // the state's value for a click to do what it appears to do; refresh() sees to that.
        m_autoRead = new SSwitch(false, [this](bool) { this->state().toggleAutoRead(); });
        m_autoRead->setObjectName(QStringLiteral("voiceAutoRead"));
        m_autoReadRow = new SRow({.title = QStringLiteral("Read answers aloud automatically"),
                                  .trailing = m_autoRead,
                                  .divider = false},
                                 this);
        m_autoReadRow->setObjectName(QStringLiteral("voiceAutoReadRow"));
        column()->addWidget(m_autoReadRow);

        ui::followTheme(this, [this] { restyle(); });
        restyle();
        // The strip starts on the stored voice only when the list is there from the start.
        const QList<VoiceInfo> voices = voicesOf(state);
        // Has to come before refresh(), which passes 0 as the start: the other way round, the
        // strip would open on the first voice and this call would do nothing, the list being
        // unchanged. It may reach showSelection() before there are dots, which then only sets the
        // arrows.
        m_carousel->setVoices(voices, indexOfVoice(voices, state.pref(prefs::voice)));
        refresh();
    }

protected:
    void refresh() override {
        VoiceViewState now = VoiceViewState::read(state());
        // m_shown is empty until the first pass, so that pass fills in the widgets whatever the
        // state holds.
        if (m_shown && *m_shown == now) return;
        // A list that arrives later starts on its first voice.
        m_carousel->setVoices(now.voices, 0);
        m_strip->setVisible(!now.voices.isEmpty());
        m_loading->setVisible(now.voices.isEmpty());
        syncDots(int(now.voices.size()));
        // Needed besides the signal from setVoices(): dots made just now have no name or fill yet,
        // and an empty list sends no signal although the arrows must be disabled.
        showSelection();
        m_model->setCurrent(now.model);
        m_language->setOptions(now.languages);
        m_language->setCurrent(now.language);
        m_autoRead->setValue(now.autoRead);
        m_autoReadRow->setSubtitle(now.autoReadHint);
        m_shown = std::move(now);
    }

private:
    void syncDots(int count) {
        while (m_dotViews.size() > count)
            delete m_dotViews.takeLast();
        while (m_dotViews.size() < count) {
            auto* dot = new Dot(m_strip);
            // Dots are added and removed only at the end, so the index captured here stays the
            // dot's position for as long as it lives.
            const int index = int(m_dotViews.size());
            dot->setObjectName(QStringLiteral("voiceDot_") + QString::number(index));
            connect(dot, &QAbstractButton::clicked, this, [this, index] { m_carousel->moveTo(index); });
            m_dots->addWidget(dot);
            m_dotViews << dot;
        }
    }

    void showSelection() {
        const int selected = m_carousel->selected();
        const int count = int(m_carousel->voices().size());
        m_prev->setEnabled(count > 0 && selected > 0);
        m_next->setEnabled(count > 0 && selected < count - 1);
        for (int i = 0; i < m_dotViews.size(); ++i) {
            static_cast<Dot*>(m_dotViews[i])->setOn(i == selected);
            // When a list gets shorter, setVoices() calls in here before syncDots() has removed
            // the extra dots, so a dot can briefly have no voice behind it.
            m_dotViews[i]->setAccessibleName(i < count ? m_carousel->voices()[i].name : QString());
        }
    }

    void speak(int index) {
        const QList<VoiceInfo>& voices = m_carousel->voices();
        if (index < 0 || index >= voices.size()) return;
        const VoiceInfo& voice = voices[index];
        const QString text = QStringLiteral("Hi, I'm ") + voice.name + QStringLiteral(". ") + voice.tagline +
                             QStringLiteral(".");
        speakVoiceSample(state(), text, voice.id);
    }

    void restyle() { ui::setTextColor(m_hint, KeltoThemeX::tokens().textMuted); }

    QWidget* m_strip;
    VoiceCarousel* m_carousel;
    IconButton* m_prev;
    IconButton* m_next;
    QHBoxLayout* m_dots;
    // Held as plain buttons, but showSelection() casts them to Dot, so nothing else may be put in
    // this list.
    QList<QAbstractButton*> m_dotViews;
    QLabel* m_hint;
    SEmpty* m_loading;
    SDropdown* m_model;
    SDropdown* m_language;
    SSwitch* m_autoRead;
    SRow* m_autoReadRow;
    std::optional<VoiceViewState> m_shown;
};

} // namespace

SettingsSection voiceSection() {
    return {QStringLiteral("voice"), QStringLiteral("Voice"), QStringLiteral("graphic_eq"),
            QStringLiteral("read aloud speech voices model language"),
            [](AppState& state) -> QWidget* { return new VoiceView(state); }};
}
