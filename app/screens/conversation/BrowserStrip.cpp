/*
 * Shows a run's browser steps and lets the user open the page, enlarge the screenshot, unfold
 * older steps or take over. Data enters through setMessage() or setInputs(), which store it and
 * call refresh(); that redraws the address, badge, picture, summary and older steps from the
 * stored fields, and a theme change takes the same path. Screenshots load asynchronously, with
 * m_reply and m_pictureUrl telling a current result from an outdated one. The helper widgets here
 * are held as plain QWidget pointers and cast back, so the constructor must keep creating those
 * exact types.
 */
#include "screens/conversation/BrowserStrip.h"

#include "base/BoundedBody.h"
#include "screens/conversation/FadingLine.h"
#include "screens/conversation/TakeoverConsole.h"
#include "state/AppState.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NetworkImage.h"
#include "ui/PictureDialog.h"
#include "ui/Pictures.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int textPx = 13;
constexpr int smallPx = 12;
constexpr int iconPx = 14;

// Three window dots of 10 pixels, 6 apart, in the colours every desktop user knows.
class WindowDots : public QWidget {
public:
    explicit WindowDots(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(3 * 10 + 2 * 6, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor colors[] = {QColor(0xFF5F57), QColor(0xFEBC2E), QColor(0x28C840)};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colors[i]);
            // Each step of 16 is a dot plus its gap: the dots start at 0, 16 and 32, and the last
            // ends at 42, the fixed width.
            painter.drawEllipse(QRectF(i * 16, 0, 10, 10));
        }
    }
};

// Text of at most `maxLines` lines, the last one cut with an ellipsis when more would follow.
class ClampedText : public QWidget {
public:
    ClampedText(int maxLines, QWidget* parent)
        : QWidget(parent)
        , m_maxLines(maxLines) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth() only when the size policy says so; without this the
        // text would not get the height its wrapped lines need.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setText(const QString& text) {
        // Setting the same text again costs no new layout, which matters because every refresh of
        // the strip passes the summary through here.
        if (text == m_text) return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Counts lines with the same clamp() that paints them, so the height and the drawing agree.
    // Empty text still takes one line, which keeps the row from collapsing.
    int heightForWidth(int width) const override {
        const qsizetype lines = std::max<qsizetype>(1, clamp(width).size());
        return static_cast<int>(lines) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // The zero width lets the text shrink with its row instead of forcing the strip wider.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_color);
        const QFontMetrics metrics(font());
        // drawText() places the baseline, not the top, so the first line starts one ascent down.
        int y = metrics.ascent();
        for (const QString& line : clamp(width())) {
            painter.drawText(0, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    // Wraps the text at the given width with QTextLayout and returns the lines to draw, at most
    // m_maxLines of them. Empty text or a width of zero or less gives no lines.
    QStringList clamp(int width) const {
        QStringList lines;
        if (m_text.isEmpty() || width <= 0) return lines;
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        while (lines.size() < m_maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            const QString rest = m_text.mid(line.textStart());
            // On the last allowed line, text left over means the whole remainder is elided, not
            // just this line's share, so the ellipsis lands at the right edge. With two lines and
            // 100 characters, if the second line covers 40 to 79, then 80 is less than 100 and
            // everything from 40 on is cut to the width.
            if (lines.size() == m_maxLines - 1 && line.textStart() + line.textLength() < m_text.size()) {
                lines << QFontMetrics(font()).elidedText(rest.simplified(), Qt::ElideRight, width);
                break;
            }
            lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    int m_maxLines;
    QString m_text;
    QColor m_color;
};

// A widget that runs an action when clicked with the left button.
class Clickable : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must fall inside the widget, so dragging away cancels the click; without an
        // action nothing happens.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};

// The screenshot area: 1.6 to 1, the picture covering it from the top centre, a globe when the
// picture could not be had.
class ScreenshotArea : public Clickable {
public:
    explicit ScreenshotArea(QWidget* parent)
        : Clickable(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Takes the image and its state together, so that painting never pairs a new state with an old
    // image. The hand cursor appears only when there is a picture to enlarge.
    void display(const QImage& image, BrowserStrip::Picture state) {
        m_image = image;
        m_state = state;
        setCursor(state == BrowserStrip::Picture::shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // A width of 320 gives a height of 200.
    int heightForWidth(int width) const override { return qRound(width / BrowserStrip::aspect); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const KeltoTokens& t = KeltoThemeX::tokens();
        if (m_state == BrowserStrip::Picture::shown) {
            painter.drawImage(QRectF(rect()), m_image, BrowserStrip::coverSource(m_image.size(), size()));
            return;
        }
        painter.fillRect(rect(), t.surfaceAlt);
        // While loading, the plain ground painted above is all that shows; the globe is kept for a
        // failure.
        if (m_state != BrowserStrip::Picture::failed) return;
        const int px = 32;
        painter.drawPixmap((width() - px) / 2, (height() - px) / 2,
                           ui::icon(QStringLiteral("public"), t.textMuted, px).pixmap(px));
    }

private:
    QImage m_image;
    BrowserStrip::Picture m_state = BrowserStrip::Picture::none;
};

} // namespace

// A cleared takeover falls through to the run's flags. A failure counts only once the run has
// finished: live and failed without finished still gives live.
BrowserStrip::Badge BrowserStrip::badgeFor(bool live, bool finished, bool failed,
                                           const std::optional<TakeoverRequest>& takeover) {
    if (takeover && !takeover->cleared) return Badge::takeover;
    if (finished && failed) return Badge::failed;
    if (finished) return Badge::finished;
    if (live) return Badge::live;
    return Badge::none;
}

QList<BrowserStep> BrowserStrip::earlierSteps(const QList<BrowserStep>& steps) {
    QList<BrowserStep> earlier;
    // Starts at the last but one and walks back. With 20 steps it takes indexes 18 down to 7,
    // twelve in all; with one step or none the signed index starts below zero and the list stays
    // empty.
    for (qsizetype i = steps.size() - 2; i >= 0 && earlier.size() < maxEarlier; --i)
        earlier << steps[i];
    return earlier;
}

QRectF BrowserStrip::coverSource(const QSizeF& image, const QSizeF& area) {
    // Guards the divisions below against a zero width or height.
    if (image.isEmpty() || area.isEmpty()) return {};
    const double scale = std::max(area.width() / image.width(), area.height() / image.height());
    const QSizeF seen(area.width() / scale, area.height() / scale);
    return {(image.width() - seen.width()) / 2, 0, seen.width(), seen.height()};
}

// Members are initialised in the order the header declares them, and several use an earlier one as
// parent: the title bar comes before its buttons, the summary row before its text, and m_earlier
// before its layout and the keyed list. Keep that order when moving declarations.
BrowserStrip::BrowserStrip(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_titleBar(new QWidget(this))
    , m_address(new FadingLine)
    , m_lock(new ui::PlainLabel)
    , m_takeoverButton(IconButton::plain(QStringLiteral("browserTakeover"), QString(), m_titleBar))
    , m_badgeIcon(new ui::PlainLabel(m_titleBar))
    , m_badgeText(new ui::PlainLabel(m_titleBar))
    , m_openButton(IconButton::plain(QStringLiteral("browserOpen"), QStringLiteral("Open in your browser"),
                                     m_titleBar))
    , m_screenshot(new ScreenshotArea(this))
    , m_summaryRow(new Clickable(this))
    , m_summary(new ClampedText(2, m_summaryRow))
    , m_chevron(new ui::PlainLabel(m_summaryRow))
    , m_earlier(new QWidget(this))
    , m_earlierRows(new QVBoxLayout(m_earlier))
    , m_earlierList(m_earlierRows) {
    setObjectName(QStringLiteral("browserStrip"));
    m_address->setObjectName(QStringLiteral("browserAddress"));
    m_badgeText->setObjectName(QStringLiteral("browserBadge"));
    m_badgeText->setTextFormat(Qt::PlainText);
    m_screenshot->setObjectName(QStringLiteral("browserScreenshot"));
    m_summaryRow->setObjectName(QStringLiteral("browserSummaryRow"));
    m_summary->setObjectName(QStringLiteral("browserSummary"));
    m_chevron->setObjectName(QStringLiteral("browserChevron"));
    m_earlier->setObjectName(QStringLiteral("browserEarlier"));

    auto* root = new QVBoxLayout(this);
    // One pixel on each side stays free of children, so they do not cover the border drawn in
    // paintEvent().
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(0);

    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(12, 8, 8, 8);
    bar->setSpacing(10);
    bar->addWidget(new WindowDots(m_titleBar));
    auto* addressBox = new QWidget(m_titleBar);
    addressBox->setObjectName(QStringLiteral("browserAddressBox"));
    auto* address = new QHBoxLayout(addressBox);
    address->setContentsMargins(8, 3, 8, 3);
    address->setSpacing(6);
    // The lock and the address were created without a parent because their box did not exist yet;
    // from here on the box owns them.
    m_lock->setParent(addressBox);
    m_address->setParent(addressBox);
    address->addWidget(m_lock);
    address->addWidget(m_address, 1);
    m_address->setFonts(ui::textFont(smallPx, QFont::Normal), ui::textFont(smallPx, QFont::Normal));
    bar->addWidget(addressBox, 1);
    m_takeoverButton->setText(QStringLiteral("Needs you · Take over"));
    m_takeoverButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_takeoverButton->setFont(ui::textFont(smallPx, QFont::Bold));
    m_takeoverButton->setCursor(Qt::PointingHandCursor);
    // The action is looked up at the click, so setMessage() and setOnTakeover() can replace it
    // without connecting again.
    connect(m_takeoverButton, &QToolButton::clicked, this, [this] {
        if (m_onTakeover) m_onTakeover();
    });
    bar->addWidget(m_takeoverButton);
    bar->addWidget(m_badgeIcon);
    bar->addWidget(m_badgeText);
    connect(m_openButton, &QToolButton::clicked, this, &BrowserStrip::openAddress);
    bar->addWidget(m_openButton);
    root->addWidget(m_titleBar);

    root->addWidget(m_screenshot);
    static_cast<ScreenshotArea*>(m_screenshot)->onClick = [this] {
        // The area reports clicks in every state, so the check for a loaded picture belongs here.
        if (m_picture != Picture::shown) return;
        ui::openDialog(new PictureDialog(m_image, window()));
    };

    auto* summary = new QHBoxLayout(m_summaryRow);
    summary->setContentsMargins(12, 10, 12, 10);
    summary->setSpacing(8);
    summary->addWidget(m_summary, 1);
    summary->addWidget(m_chevron, 0, Qt::AlignTop);
    m_summary->setFont(ui::textFont(textPx, QFont::Normal));
    static_cast<Clickable*>(m_summaryRow)->onClick = [this] { toggle(); };
    root->addWidget(m_summaryRow);

    m_earlierRows->setContentsMargins(12, 0, 12, 10);
    m_earlierRows->setSpacing(6);
    root->addWidget(m_earlier);
    m_earlier->hide();

    ui::followTheme(this, [this] {
        // The summary mark is rebuilt only when its kind changes; forgetting the kind forces a new
        // one, as the check's pixmap holds the old theme's colour.
        m_summaryMarkKind.clear();
        refresh();
    });
}

BrowserStrip::~BrowserStrip() {
    // abort() can emit finished at once and so run the handler from loadPicture(). In the
    // destructor's body the members and child widgets that handler uses still exist.
    if (m_reply) m_reply->abort();
}

void BrowserStrip::setMessage(const ChatMessagePtr& message) {
    if (message->takeover) {
        // The action is stored in the strip, so it holds the message weakly and does not keep it
        // alive; if the message is gone by the time of the click, nothing opens.
        std::weak_ptr<ChatMessage> weak = message;
        m_onTakeover = [this, weak] {
            if (auto held = weak.lock()) showTakeoverConsole(m_state, held, window());
        };
    } else {
        // Drops the action of the previous message, and also one given through setOnTakeover(), so
        // call that after setMessage().
        m_onTakeover = {};
    }
    setInputs(message->browserSteps, !message->browserDone, message->browserDone, message->browserFailed,
              message->takeover);
}

// Replaces the steps and all flags at once and redraws. The take-over action is left as it is.
void BrowserStrip::setInputs(const QList<BrowserStep>& steps, bool live, bool finished, bool failed,
                             const std::optional<TakeoverRequest>& takeover) {
    m_steps = steps;
    m_live = live;
    m_finished = finished;
    m_failed = failed;
    m_takeover = takeover;
    refresh();
}

void BrowserStrip::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the straight
    // edges sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 14, 14);
    painter.setClipPath(shape);
    painter.fillRect(rect(), t.bg);
    // The title bar paints no ground of its own; it is filled here, inside the clip, so that its
    // upper corners follow the rounded frame.
    painter.fillRect(m_titleBar->geometry(), t.surfaceAlt);
    // The border runs along the clip's own edge, so clipping would cut off the outer half of the
    // line.
    painter.setClipping(false);
    QColor border = t.border;
    if (m_live) {
        border = t.accent;
        border.setAlphaF(0.6f);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void BrowserStrip::refresh() {
    // Without steps there is no latest one to read, so the strip keeps what it showed before. The
    // code below, and refreshSummary(), rely on at least one step.
    if (m_steps.isEmpty()) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const BrowserStep& latest = m_steps.last();
    m_lock->setPixmap(ui::icon(QStringLiteral("lock"), t.textMuted, 11).pixmap(11));
    m_address->setColors(t.textSecondary, t.textSecondary);
    m_address->setContent(latest.url.value_or(QString()));
    m_openButton->setIcon(ui::icon(QStringLiteral("open_in_new"), t.textSecondary, iconPx));
    m_openButton->setVisible(latest.url.has_value() && !latest.url->isEmpty());
    refreshBadge();
    loadPicture(latest.screenshotUrl);
    refreshSummary();
    refreshEarlier();
    update();
}

void BrowserStrip::refreshBadge() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_badge = badgeFor(m_live, m_finished, m_failed, m_takeover);
    m_takeoverButton->setVisible(m_badge == Badge::takeover);
    // A warning pill that reads as the button it is: the warning's text shade on its own tint,
    // a little deeper under the pointer (not so deep that the label stops reading).
    const QColor warningInk = contrast::textTone(t, t.warning);
    m_takeoverButton->setIcon(ui::icon(QStringLiteral("front_hand"), warningInk, iconPx));
    ui::setTextColor(m_takeoverButton, warningInk);
    m_takeoverButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 11px;"
                       " padding: 2px 10px 2px 8px; }"
                       "QToolButton:hover, QToolButton:pressed { background: %3; }")
            .arg(KeltoTokens::blendOver(t.warning, 0.15, t.surfaceAlt).name(),
                 KeltoTokens::blendOver(t.warning, 0.45, t.surfaceAlt).name(),
                 KeltoTokens::blendOver(t.warning, 0.2, t.surfaceAlt).name()));
    // A takeover is shown by the button instead, and none shows nothing, so in both cases the icon
    // and the text are hidden and left unfilled.
    const bool plain = m_badge == Badge::failed || m_badge == Badge::finished || m_badge == Badge::live;
    m_badgeIcon->setVisible(plain);
    m_badgeText->setVisible(plain);
    if (!plain) return;
    QFont font = ui::textFont(smallPx, m_badge == Badge::live ? QFont::Bold : QFont::DemiBold);
    if (m_badge == Badge::live) font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_badgeText->setFont(font);
    if (m_badge == Badge::failed) {
        const QColor ink = contrast::textTone(t, t.danger);
        m_badgeIcon->setPixmap(ui::icon(QStringLiteral("error_outline"), ink, iconPx).pixmap(iconPx));
        m_badgeText->setText(QStringLiteral("Failed"));
        ui::setTextColor(m_badgeText, ink);
    } else if (m_badge == Badge::finished) {
        const QColor ink = contrast::textTone(t, t.success);
        m_badgeIcon->setPixmap(ui::icon(QStringLiteral("check"), ink, iconPx).pixmap(iconPx));
        m_badgeText->setText(QStringLiteral("Finished"));
        ui::setTextColor(m_badgeText, ink);
    } else {
        QPixmap dot(8, 8);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.danger);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
        // The painter is closed before the label takes the pixmap, as a pixmap should not be
        // shared while it is still being painted on.
        painter.end();
        m_badgeIcon->setPixmap(dot);
        m_badgeText->setText(QStringLiteral("LIVE"));
        ui::setTextColor(m_badgeText, contrast::textTone(t, t.danger));
    }
}

void BrowserStrip::refreshSummary() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // Through setInputs() both flags can be true; finished then wins and the check replaces the
    // ring.
    const bool working = m_live && !m_finished;
    const QString kind = working ? QStringLiteral("spinner") : QStringLiteral("check");
    // An unchanged kind keeps the existing widget, so a turning ring is not replaced on every
    // refresh.
    if (kind != m_summaryMarkKind) {
        // On the first pass this is null, which delete accepts. Later, deleting the old mark also
        // takes it out of the row's layout.
        delete m_summaryMark;
        if (working) {
            m_summaryMark = new BusyRing(iconPx - 2, m_summaryRow);
        } else {
            auto* check = new ui::PlainLabel(m_summaryRow);
            check->setPixmap(ui::icon(QStringLiteral("check_circle"), t.success, iconPx).pixmap(iconPx));
            m_summaryMark = check;
        }
        m_summaryMark->setObjectName(QStringLiteral("browserMark_") + kind);
        // Index 0 puts the mark before the summary text, which the constructor has already added.
        static_cast<QHBoxLayout*>(m_summaryRow->layout())->insertWidget(0, m_summaryMark, 0, Qt::AlignTop);
        m_summaryMarkKind = kind;
    }
    auto* summary = static_cast<ClampedText*>(m_summary);
    summary->setText(m_steps.last().summary);
    summary->setColor(t.text);
    // With a single step there is nothing earlier to unfold, so the chevron and the hand cursor go
    // away.
    const bool foldable = m_steps.size() >= 2;
    m_chevron->setVisible(foldable);
    m_chevron->setPixmap(ui::icon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                  t.textMuted, iconPx)
                             .pixmap(iconPx));
    m_summaryRow->setCursor(foldable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BrowserStrip::refreshEarlier() {
    // m_expanded outlives a drop to fewer than two steps: the list hides, and unfolds again by
    // itself when a second step arrives.
    const bool shown = m_expanded && m_steps.size() >= 2;
    m_earlier->setVisible(shown);
    // A folded list is not updated; its rows are filled when it is next shown, since toggle() and
    // refresh() both come through here.
    if (!shown) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const QList<BrowserStep> earlier = earlierSteps(m_steps);
    // Builds an empty row; the numbers, texts and colours are set by the fill function below,
    // which finds the two children by these object names.
    const auto make = [this](const QString&) {
        auto* row = new QWidget(m_earlier);
        row->setObjectName(QStringLiteral("browserEarlierRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* number = new ui::PlainLabel(row);
        number->setObjectName(QStringLiteral("browserEarlierNumber"));
        number->setFont(ui::textFont(smallPx, QFont::Normal));
        auto* text = new ClampedText(2, row);
        text->setObjectName(QStringLiteral("browserEarlierText"));
        text->setFont(ui::textFont(smallPx, QFont::Normal));
        layout->addWidget(number, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        return row;
    };
    // Rows are keyed by position, not by step. When a new step arrives, row 0 is refilled with the
    // step that was the latest until then, and the others take the text of their newer neighbour.
    m_earlierList.syncFill(KeyedRows::indexKeys(earlier.size()), make, [&](QWidget* row, const QString& key) {
        const BrowserStep& step = earlier[key.toInt()];
        auto* number = row->findChild<QLabel*>(QStringLiteral("browserEarlierNumber"));
        number->setText(QString::number(step.step) + QLatin1Char('.'));
        ui::setTextColor(number, t.textMuted);
        auto* text =
            static_cast<ClampedText*>(row->findChild<QWidget*>(QStringLiteral("browserEarlierText")));
        text->setText(step.summary);
        text->setColor(t.textSecondary);
    });
}

void BrowserStrip::loadPicture(const std::optional<QString>& address) {
    auto* area = static_cast<ScreenshotArea*>(m_screenshot);
    const QUrl resolved = address ? m_state.api()->resolve(*address) : QUrl();
    // An empty result counts as no URL, so an address that does not resolve can be told from one
    // that can be fetched.
    const std::optional<QUrl> url = resolved.isEmpty() ? std::nullopt : std::optional<QUrl>(resolved);
    // Visibility follows the raw address, so one that does not resolve still shows the area, with
    // the globe in it.
    m_screenshot->setVisible(address.has_value() && !address->isEmpty());
    // The same URL is not fetched again, whether it is loading, shown or failed. A theme change or
    // a new step with the same screenshot therefore costs no request, and a failed one is not
    // retried until the URL changes.
    if (url == m_pictureUrl && m_picture != Picture::none) return;
    // The abort can run the finished handler while m_reply still names the old request, which
    // marks the picture as failed. It must come before the assignments below, which overwrite that
    // state.
    if (m_reply) m_reply->abort();
    m_pictureUrl = url;
    m_image = QImage();
    if (!address || address->isEmpty()) {
        m_picture = Picture::none;
    } else if (!url) {
        m_picture = Picture::failed;
    } else {
        m_picture = Picture::loading;
        // The manager is made at the first download and reused for later ones; the strip owns it.
        if (!m_network) m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(*url);
        // Redirects are followed, except those leading from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_network->get(request);
        m_reply = reply;
        // A screenshot is a picture: held within the pictures' cap while it arrives.
        auto* body = new BoundedBody(reply, NetworkImage::maxBytes);
        connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
            // Comes before the check for an outdated reply, so that replaced requests are freed as
            // well.
            reply->deleteLater();
            if (reply != m_reply) return;
            m_reply = nullptr;
            const auto show = [this](const QImage& image) {
                m_image = image;
                // A null image stands for every kind of failure, so a network error, an oversized
                // body and data that cannot be decoded all end at the globe.
                m_picture = image.isNull() ? Picture::failed : Picture::shown;
                static_cast<ScreenshotArea*>(m_screenshot)->display(m_image, m_picture);
            };
            if (reply->error() != QNetworkReply::NoError || body->tooLarge()) return show({});
            // Remembers the URL this body belongs to. If the strip has moved on to another one
            // when the decoded picture comes back, the result is dropped instead of covering the
            // newer screenshot.
            const std::optional<QUrl> asked = m_pictureUrl;
            ui::pictures::decode({body->take()}, this,
                                 [this, show, asked](const ui::pictures::Picture& shot) {
                                     if (asked == m_pictureUrl) show(shot.image);
                                 });
        });
    }
    // Shows the new state at once: while a download runs, the image is empty and the previous
    // screenshot is already gone.
    area->display(m_image, m_picture);
}

void BrowserStrip::toggle() {
    // The summary row stays clickable with a single step, where only the cursor changes, so the
    // guard is needed here too.
    if (m_steps.size() < 2) return;
    m_expanded = !m_expanded;
    refreshSummary();
    refreshEarlier();
}

void BrowserStrip::openAddress() {
    if (m_steps.isEmpty() || !m_steps.last().url) return;
    // The address comes from the agent's browser: only web pages are opened.
    const QUrl url(*m_steps.last().url);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        m_state.openUrl(*m_steps.last().url);
}
