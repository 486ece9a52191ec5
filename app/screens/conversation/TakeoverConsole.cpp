/*
 * Shows a remote browser as a repeatedly fetched screenshot and sends the user's clicks, typing,
 * keys and addresses back to it. Fetches run through refresh and onScreenshot, inputs through act,
 * and both end in showState, which sets the title, address, button and picture area from the
 * members and the message's record. m_busy lets one input travel at a time, m_fetching keeps the
 * timer from overlapping fetches, and m_closed makes refresh, act and late replies do nothing. The
 * service callbacks hold a QPointer, since a reply may come after the console is gone.
 * showTakeoverConsole puts the console in a dialog over a veil and ties their closing together.
 */
#include "screens/conversation/TakeoverConsole.h"

#include "screens/conversation/FadingLine.h"
#include "state/AppState.h"
#include "state/TakeoverCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NoticeHost.h"
#include "ui/Pictures.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"
#include "ui/Veil.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int textPx = 13;
constexpr int iconPx = 18;
constexpr int edge = 16;

const QString unreachable =
    QStringLiteral("The browser session is not reachable any more (it closes after 10 idle "
                   "minutes). Ask the agent to run the task again.");
const QString refused = QStringLiteral("The browser did not take that action");

// Reads a size from the reply, cutting fractions: 1280.7 gives 1280. A missing key, a value that
// is not a number, or one below 1 or above a million gives the fallback.
int positive(const Json& reply, const char* key, int fallback) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) return fallback;
    const double value = it->get<double>();
    // The negated test also turns away not-a-number, and the upper bound keeps the cast to int in
    // range.
    if (!(value >= 1) || value > 1e6) return fallback;
    return static_cast<int>(value);
}

// The screenshot drawn the full width, stretched to the page's shape; a click reports the tap.
class PictureView : public QWidget {
public:
    // Receives the tap in this widget's own coordinates; turning it into page pixels is left to
    // the receiver. It may stay unset.
    std::function<void(QPointF)> onTap;

    explicit PictureView(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::CrossCursor);
    }

    // The height depends only on the width and the page's shape, so a new image of the same shape
    // needs a repaint but no new layout. That keeps the frequent calls from showState cheap.
    void display(const QImage& image, const QSize& page) {
        const bool reshaped = page != m_page;
        m_image = image;
        m_page = page;
        if (reshaped) updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return TakeoverConsole::pictureHeight(width, m_page); }
    QSize sizeHint() const override { return {640, heightForWidth(640)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The box is computed from the page's shape rather than taken from height(), so a layout
        // that gives the widget more room does not change the scale that clicks are mapped with.
        const QRectF box(0, 0, width(), TakeoverConsole::pictureHeight(width(), m_page));
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        painter.setClipPath(shape);
        painter.drawImage(box, m_image);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPointF at = event->position();
        // The limits match the box that paintEvent draws: a press in spare room below the picture
        // is no tap.
        if (at.x() < 0 || at.y() < 0 || at.x() > width() ||
            at.y() > TakeoverConsole::pictureHeight(width(), m_page))
            return;
        if (onTap) onTap(at);
    }

private:
    QImage m_image;
    // Starts as a real size because pictureHeight divides by the page's width, and a layout may
    // ask for the height before the first screenshot.
    QSize m_page = TakeoverConsole::defaultPage;
};

QToolButton* iconButton(const QString& objectName, const QString& tip, QWidget* parent) {
    return IconButton::plain(objectName, tip, parent);
}

QPushButton* textButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

const QSize TakeoverConsole::defaultPage(1280, 900);

// Each field is read on its own, so a reply with an unusable picture still yields its address and
// page size. A reply that is not an object gives the defaults throughout.
TakeoverConsole::Screenshot TakeoverConsole::readScreenshot(const Json& reply) {
    Screenshot shot;
    if (!reply.is_object()) return shot;
    const auto png = reply.find("png_base64");
    if (png != reply.end() && png->is_string()) {
        // With the abort option one bad character fails the whole decoding, so png stays empty
        // instead of holding damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(png->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) shot.png = *decoded;
    }
    if (const Json* url = json::find(reply, "url")) shot.url = json::anyText(*url);
    // The page's shape comes from the service: it is held to a sane size and aspect, so that the
    // picture neither grows out of reach of the controls nor collapses to nothing.
    const int width = std::clamp(positive(reply, "width", defaultPage.width()), minPageWidth, maxPageWidth);
    // The width is settled first because the height's limits derive from it. A claimed 100 by 5000
    // becomes width 240, then height 960, the most that four times the width allows.
    const int height = std::clamp(positive(reply, "height", defaultPage.height()), width / maxPageAspect,
                                  width * maxPageAspect);
    shot.page = QSize(width, height);
    return shot;
}

int TakeoverConsole::pictureHeight(int width, const QSize& page) {
    // Computed in double so that the scale is not cut to a whole number: a 1280 by 900 page drawn
    // 640 wide is 450 high. The page's width must not be zero.
    return static_cast<int>(std::round(double(page.height()) * width / page.width()));
}

// Both axes use the horizontal scale, since the picture's height is itself derived from its width.
// For a 1280 wide page drawn 640 wide, a tap at (100.25, 50) gives 200.5 and 100, so the click
// goes to (201, 100). The drawn width must not be zero.
QPoint TakeoverConsole::pageClick(const QPointF& tap, int width, const QSize& page) {
    // Multiplying first keeps exact halves exact, so they round away from zero as they should.
    const double factor = double(page.width());
    return {static_cast<int>(std::round(tap.x() * factor / width)),
            static_cast<int>(std::round(tap.y() * factor / width))};
}

bool TakeoverConsole::navigable(const QString& text) {
    // This test is case-sensitive and runs on the text as typed, so a leading space, an upper-case
    // scheme or a bare host name is refused. A longer scheme that merely begins with http passes
    // here and fails the exact comparison below.
    if (!text.startsWith(QLatin1String("http"))) return false;
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return url.isValid() && web && !url.host().isEmpty();
}

QString TakeoverConsole::titleFor(const TakeoverRequest& takeover) {
    // An empty reason is treated like a missing one, so the title does not end after the
    // separator.
    const QString text = takeover.reason.value_or(QString());
    return QStringLiteral("Your turn in the browser · ") +
           (text.isEmpty() ? QStringLiteral("a human check") : text);
}

TakeoverConsole::TakeoverConsole(AppState& state, ChatMessagePtr message, QWidget* parent, int interval)
    : QWidget(parent)
    , m_state(state)
    , m_message(std::move(message))
    , m_poller(new QTimer(this))
    , m_title(new ui::PlainLabel(this))
    , m_address(new FadingLine)
    , m_errorText(new ui::PlainLabel(this))
    , m_waiting(new QWidget(this))
    , m_picture(new PictureView(this))
    , m_typeField(new QLineEdit(this))
    , m_urlField(new QLineEdit(this))
    , m_done(textButton(QStringLiteral("takeoverDone"), {}, this)) {
    setObjectName(QStringLiteral("takeoverConsole"));
    setMaximumWidth(maxWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    root->addLayout(buildHeader());
    root->addWidget(buildInstruction());
    root->addWidget(buildAddressBar());
    // Takes the layout itself because it adds three alternative widgets rather than one.
    buildPicture(root);
    root->addLayout(buildKeys());
    root->addLayout(buildAddressAndDone());
    // Polling comes last because it calls showState, which writes to the widgets the builders have
    // just set up.
    startPolling(interval);
}

// The hand, the title, refresh and close.
QHBoxLayout* TakeoverConsole::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* hand = new ui::PlainLabel(this);
    ui::themedIcon(hand, QStringLiteral("front_hand"), ui::ink(&KeltoTokens::warning), iconPx);
    header->addWidget(hand);
    m_title->setObjectName(QStringLiteral("takeoverTitle"));
    // The title carries the record's reason, so it is shown literally and any markup in it is not
    // interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui::textFont(15, QFont::DemiBold));
    m_title->setWordWrap(true);
    ui::themedTextColor(m_title, ui::ink(&KeltoTokens::text));
    header->addWidget(m_title, 1);
    auto* refreshButton = iconButton(QStringLiteral("takeoverRefresh"), QStringLiteral("Refresh"), this);
    ui::themedIcon(refreshButton, QStringLiteral("refresh"), ui::ink(&KeltoTokens::textSecondary), iconPx);
    // Unlike the timer, the button does not look at m_fetching, so a press asks for a new
    // screenshot even while another is on its way.
    connect(refreshButton, &QToolButton::clicked, this, &TakeoverConsole::refresh);
    header->addWidget(refreshButton);
    auto* closeButton = iconButton(QStringLiteral("takeoverClose"), QStringLiteral("Close"), this);
    ui::themedIcon(closeButton, QStringLiteral("close"), ui::ink(&KeltoTokens::textSecondary), iconPx);
    connect(closeButton, &QToolButton::clicked, this, &TakeoverConsole::closeRequested);
    header->addWidget(closeButton);
    return header;
}

QLabel* TakeoverConsole::buildInstruction() {
    auto* instruction =
        new ui::PlainLabel(QStringLiteral("Click where a person would click, type if a field is focused. "
                                          "This is the agent's own browser profile, so once you clear it "
                                          "the agent can carry on."),
                           this);
    instruction->setObjectName(QStringLiteral("takeoverInstruction"));
    instruction->setWordWrap(true);
    instruction->setFont(ui::textFont(textPx, QFont::Normal));
    ui::themedTextColor(instruction, ui::ink(&KeltoTokens::textSecondary));
    return instruction;
}

// The page's address under a lock, on a tinted strip.
QWidget* TakeoverConsole::buildAddressBar() {
    auto* addressBox = new QWidget(this);
    addressBox->setObjectName(QStringLiteral("takeoverAddressBox"));
    addressBox->setAutoFillBackground(true);
    auto* address = new QHBoxLayout(addressBox);
    address->setContentsMargins(10, 6, 10, 6);
    address->setSpacing(6);
    auto* lock = new ui::PlainLabel(addressBox);
    ui::themedIcon(lock, QStringLiteral("lock"), ui::ink(&KeltoTokens::textMuted), 12);
    address->addWidget(lock);
    m_address->setParent(addressBox);
    m_address->setObjectName(QStringLiteral("takeoverAddress"));
    m_address->setFonts(ui::textFont(12, QFont::Normal), ui::textFont(12, QFont::Normal));
    address->addWidget(m_address, 1);
    // Captures the two widgets instead of the console, as nothing else is needed to colour the
    // strip. It runs once here for the first colours and is then handed to followTheme.
    const auto restyle = [addressBox, line = m_address] {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::tint(addressBox, QPalette::Window, t.surfaceAlt);
        line->setColors(t.textSecondary, t.textSecondary);
    };
    restyle();
    ui::followTheme(addressBox, restyle);
    return addressBox;
}

// Where the page shows: its picture, the wait before the first one, or the failure.
void TakeoverConsole::buildPicture(QVBoxLayout* root) {
    m_errorText->setObjectName(QStringLiteral("takeoverError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setFixedHeight(200);
    ui::themedTextColor(m_errorText, ui::ink(&KeltoTokens::danger));
    root->addWidget(m_errorText);
    m_waiting->setObjectName(QStringLiteral("takeoverWaiting"));
    m_waiting->setFixedHeight(300);
    auto* waiting = new QHBoxLayout(m_waiting);
    auto* ring = new BusyRing(24, m_waiting);
    ring->setTone(BusyRing::Tone::Muted);
    waiting->addWidget(ring, 0, Qt::AlignCenter);
    root->addWidget(m_waiting);
    m_picture->setObjectName(QStringLiteral("takeoverPicture"));
    // The member is a plain QWidget pointer because PictureView is known only in this source file,
    // hence the cast here and in showState.
    static_cast<PictureView*>(m_picture)->onTap = [this](QPointF at) {
        // The tap is mapped with the page size of the latest screenshot reply, the same size
        // showState passes to the picture for drawing.
        const QPoint page = pageClick(at, m_picture->width(), m_page);
        act(Json{{"kind", "click"}, {"x", page.x()}, {"y", page.y()}});
    };
    root->addWidget(m_picture);
}

// Typing into the focused field and the Enter, Tab and scroll keys.
QHBoxLayout* TakeoverConsole::buildKeys() {
    auto* keys = new QHBoxLayout;
    keys->setSpacing(8);
    m_typeField->setObjectName(QStringLiteral("takeoverType"));
    m_typeField->setPlaceholderText(QStringLiteral("Type into the focused field…"));
    connect(m_typeField, &QLineEdit::returnPressed, this, &TakeoverConsole::submitText);
    keys->addWidget(m_typeField, 1);
    auto* type = textButton(QStringLiteral("takeoverTypeButton"), QStringLiteral("Type"), this);
    connect(type, &QPushButton::clicked, this, &TakeoverConsole::submitText);
    keys->addWidget(type);
    // Each entry pairs a button with the fixed input it sends, so a further key needs only another
    // entry here.
    const struct {
        const char* name;
        const char* label;
        Json input;
    } sends[] = {
        {"takeoverEnter", "Enter", Json{{"kind", "keys"}, {"keys", "Enter"}}},
        {"takeoverTab", "Tab", Json{{"kind", "keys"}, {"keys", "Tab"}}},
        {"takeoverScroll", "", Json{{"kind", "scroll"}, {"dy", 600}}},
    };
    for (const auto& send : sends) {
        auto* button = textButton(QLatin1String(send.name), QLatin1String(send.label), this);
        // The scroll button has an arrow instead of a label.
        if (!*send.label)
            ui::themedIcon(button, QStringLiteral("arrow_downward"), ui::ink(&KeltoTokens::text), iconPx);
        // The input is copied into the handler, because the table is gone once this method
        // returns.
        connect(button, &QPushButton::clicked, this, [this, input = send.input] { act(input); });
        keys->addWidget(button);
    }
    return keys;
}

// Going to an address and handing the browser back.
QHBoxLayout* TakeoverConsole::buildAddressAndDone() {
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_urlField->setObjectName(QStringLiteral("takeoverUrl"));
    m_urlField->setPlaceholderText(QStringLiteral("Go to a URL (optional)"));
    connect(m_urlField, &QLineEdit::returnPressed, this, &TakeoverConsole::submitAddress);
    bottom->addWidget(m_urlField, 1);
    // The button has no text yet; showState sets it, as the wording depends on whether the record
    // is cleared.
    ui::themedIcon(m_done, QStringLiteral("check"), ui::ink(&KeltoTokens::text), iconPx);
    connect(m_done, &QPushButton::clicked, this, &TakeoverConsole::handBack);
    bottom->addWidget(m_done);
    return bottom;
}

// The state is shown first, so the waiting ring stands there while the first fetch travels. That
// fetch is made directly, as the timer's first tick comes only after a full interval.
void TakeoverConsole::startPolling(int interval) {
    m_poller->setInterval(interval);
    connect(m_poller, &QTimer::timeout, this, [this] {
        // A slow service would otherwise pile up fetches; the next tick asks again.
        if (m_fetching == 0) refresh();
    });
    showState();
    refresh();
    m_poller->start();
}

TakeoverConsole::~TakeoverConsole() {
    // Should a handler still run while the object is being taken down, refresh, act and
    // onScreenshot return at once.
    m_closed = true;
}

// Final for this console: m_closed is not set back anywhere, so a stopped console cannot resume
// and a new one has to be made. Calling it twice does no harm.
void TakeoverConsole::stop() {
    m_closed = true;
    m_poller->stop();
    m_typeField->clear();
    m_urlField->clear();
}

bool TakeoverConsole::polling() const {
    return m_poller->isActive();
}

int TakeoverConsole::pollInterval() const {
    return m_poller->interval();
}

// Read afresh for every request, so a change in the message's record takes effect with the next
// one. A record without a session gives an empty id.
QString TakeoverConsole::sessionId() const {
    return record().sessionId.value_or(QString());
}

const TakeoverRequest& TakeoverConsole::record() const {
    // Gives callers something valid to refer to when the message has no takeover record. Otherwise
    // the reference points into the message itself, so it should be used at once and not kept.
    static const TakeoverRequest none;
    return m_message->takeover ? *m_message->takeover : none;
}

void TakeoverConsole::refresh() {
    if (m_closed) return;
    // A count rather than a flag, because fetches from the button or after an input can overlap
    // one from the timer.
    ++m_fetching;
    QPointer<TakeoverConsole> self(this);
    takeover::screenshot(m_state, sessionId(), [self](std::optional<Json> reply) {
        if (!self) return;
        // Counted down before onScreenshot, which can return early. A reply left uncounted would
        // keep the number above zero, and the timer would fetch no more.
        --self->m_fetching;
        self->onScreenshot(reply);
    });
}

void TakeoverConsole::onScreenshot(const std::optional<Json>& reply) {
    if (m_closed) return;
    if (!reply) {
        // The image and the timer are left alone, so polling goes on and the next good reply
        // clears the error and brings the picture back.
        m_error = unreachable;
        showState();
        return;
    }
    const Screenshot shot = readScreenshot(*reply);
    m_error.reset();
    m_pageUrl = shot.url;
    m_page = shot.page;
    // Shows the new address and drops an old error without waiting for the decoding. Until that
    // finishes, an earlier image is drawn in the new page's shape.
    showState();
    // A picture that does not decode leaves the last good one in place.
    ui::pictures::decode({shot.png}, this, [this](const ui::pictures::Picture& picture) {
        // Decoding may finish after stop, so the closed state is checked again here.
        if (m_closed || picture.image.isNull()) return;
        m_image = picture.image;
        showState();
    });
}

// Sends one input and drops any other that comes while it travels; nothing is queued. Callers that
// must not lose the user's text check m_busy themselves, as submitText does.
void TakeoverConsole::act(const Json& input) {
    if (m_closed || m_busy) return;
    m_busy = true;
    showState();
    QPointer<TakeoverConsole> self(this);
    takeover::input(m_state, sessionId(), input, [self](bool taken) {
        // After closing there is nothing to update, and the notice and the new fetch would come
        // too late to be of use.
        if (!self || self->m_closed) return;
        self->m_busy = false;
        self->showState();
        if (!taken)
            if (NoticeHost* host = NoticeHost::find(self.data())) host->post({refused, 320, 4000, {}, {}});
        // Fetches at once whether or not the input was taken, so the user sees its effect without
        // waiting for the next tick.
        self->refresh();
    });
}

void TakeoverConsole::submitText() {
    const QString text = m_typeField->text();
    // A text typed while another input travels would be dropped; it stays for another try.
    if (m_busy) return;
    m_typeField->clear();
    // The text goes out as typed, spaces included. An empty field sends nothing.
    if (!text.isEmpty()) act(Json{{"kind", "text"}, {"text", json::toStd(text)}});
}

// The field keeps its text, so an address dropped by act during another input can be sent again
// with Enter. Text that is not navigable is ignored without a notice.
void TakeoverConsole::submitAddress() {
    const QString text = m_urlField->text();
    if (navigable(text)) act(Json{{"kind", "navigate"}, {"url", json::toStd(text)}});
}

void TakeoverConsole::handBack() {
    // Guards against a hand-back during an input, without a record, or for a record already
    // cleared. The first and last also disable the button in showState.
    if (m_busy || !m_message->takeover || m_message->takeover->cleared) return;
    QPointer<TakeoverConsole> self(this);
    // The console does not close itself: it emits closeRequested when the answer comes, unless the
    // user has closed it meanwhile.
    m_state.takeoverDone(m_message, [self] {
        if (self && !self->m_closed) Q_EMIT self->closeRequested();
    });
    // takeoverDone is given the same message whose record the button reads, so the button is
    // brought up to date right away.
    showState();
}

void TakeoverConsole::showState() {
    m_title->setText(titleFor(record()));
    // The address from the latest screenshot wins; without one, the address in the takeover record
    // is shown.
    m_address->setContent(m_pageUrl ? *m_pageUrl : record().url.value_or(QString()));
    const bool cleared = record().cleared;
    m_done->setText(cleared ? QStringLiteral("Continued") : QStringLiteral("I'm done — continue"));
    m_done->setEnabled(!m_busy && !cleared);
    m_errorText->setText(m_error.value_or(QString()));
    m_errorText->setVisible(m_error.has_value());
    m_waiting->setVisible(!m_error && m_image.isNull());
    m_picture->setVisible(!m_error && !m_image.isNull());
    if (!m_error && !m_image.isNull()) static_cast<PictureView*>(m_picture)->display(m_image, m_page);
}

QDialog* showTakeoverConsole(AppState& state, const ChatMessagePtr& message, QWidget* window,
                             std::function<void()> closed, int interval) {
    // Moves up to the top-level window, so the veil covers all of it even when a nested widget was
    // passed.
    window = window->window();
    auto* dialog = new QDialog;
    // Dimmed in the text colour rather than black, so the page under the console still reads.
    auto* veil = new Veil(window, [] {
        QColor shade = KeltoThemeX::tokens().text;
        shade.setAlphaF(0.35f);
        return shade;
    });
    veil->setObjectName(QStringLiteral("takeoverVeil"));
    // Works out the dialog's place from the veil's size. At 1400 by 900 the area inside the edges
    // is 1368 wide and the dialog takes 980 + 32 = 1012, so it starts at 16 + 178 = 194. In a
    // narrower window it fills the area between the edges.
    veil->hold(dialog, [](const QSize& size) {
        const QRect area = QRect(QPoint(), size).adjusted(edge, edge, -edge, -edge);
        const int width = std::min(area.width(), TakeoverConsole::maxWidth + 2 * edge);
        return QRect(area.x() + (area.width() - width) / 2, area.y(), width, area.height());
    });
    dialog->setObjectName(QStringLiteral("takeoverDialog"));
    dialog->setAutoFillBackground(true);
    const auto fill = [dialog] { ui::tint(dialog, QPalette::Window, KeltoThemeX::tokens().bg); };
    fill();
    ui::followTheme(dialog, fill);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The console sits in a scroll page, so its lower controls stay reachable when the picture is
    // taller than the window.
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("takeoverPage"), dialog);
    page.column->setContentsMargins(0, 0, 0, 0);
    auto* console = new TakeoverConsole(state, message, page.content, interval);
    console->setContentsMargins(edge, edge, edge, edge);
    page.column->addWidget(console);
    layout->addWidget(page.scroll);

    QObject::connect(console, &TakeoverConsole::closeRequested, dialog, &QDialog::accept);
    // Cleanup hangs on finished, which QDialog emits for accept and reject alike, so the Close
    // button, the hand-back and a dismissed dialog take the same path.
    QObject::connect(dialog, &QDialog::finished, veil, [veil, console, closed] {
        // Stopped first, because the console lives on until the veil's deferred deletion and its
        // timer would go on fetching until then.
        console->stop();
        veil->hide();
        // Deferred because this handler runs inside the dialog's own signal, with the veil as its
        // context object.
        veil->deleteLater();
        if (closed) closed();
    });
    veil->place();
    veil->show();
    veil->raise();
    dialog->show();
    console->setFocus();
    return dialog;
}
