/*
 * Builds the message input with its slash menu, queued texts, attachments and dictation, and turns
 * keys and clicks into calls on AppState. State flows one way: refresh reads a ComposerViewState,
 * compares it with the one last shown and refills only the parts that differ, so whatever the
 * snapshot does not hold needs m_shown reset first. Input flows the other way, from the field
 * through eventFilter and onInput to submit, sendBackground or the slash menu. Changes in height
 * are passed on by reportHeight, because the holder may have no layout to notice them.
 */
#include "Composer.h"

#include "AttachmentChip.h"
#include "ComposerDictation.h"
#include "SlashCommands.h"
#include "SlashMenu.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "state/Catalogue.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/ElidedLabel.h"
#include "ui/FocusHandover.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NoticeHost.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"
#include "ui/WrapLayout.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString backgroundNotice =
    QStringLiteral("Working in the background; the answer lands here and in notifications.");
const QString listeningHint = QStringLiteral("Listening… speak now");
const QString disclaimerText =
    QStringLiteral("Sends, purchases and bookings always ask you first. Free tier: "
                   "answers may come from providers that use content to improve "
                   "their models.");
constexpr int buttonSize = 36;
// Space above and below the field's text.
constexpr int fieldPadding = 12;

QToolButton* iconButton(const QString& name, const QString& tip, int size, QWidget* parent) {
    auto* button = IconButton::plain(name, tip, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size, size);
    return button;
}

// The filled round button at the end of the input box: an upward arrow that sends, or a square
// that stops the live run.
class SendButton : public QAbstractButton {
public:
    // Starts as the sending button; refresh switches it as runs begin and end.
    explicit SendButton(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sendButton"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(buttonSize, buttonSize);
        setStop(false);
    }
    void setStop(bool stop) {
        // One flag decides the picture, the tip and, through stop(), what the click handler in
        // Composer does, so they cannot disagree.
        m_stop = stop;
        const QString tip = stop ? QStringLiteral("Stop") : QStringLiteral("Send");
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }
    bool stop() const { return m_stop; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Colours are read at each paint, so a change of theme needs no more than an update().
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? t.textSecondary : t.text);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const int px = m_stop ? 18 : 20;
        const QPixmap glyph = ui::iconPixmap(m_stop ? QStringLiteral("stop") : QStringLiteral("arrow_upward"),
                                             t.bg, px, devicePixelRatioF());
        // Centred in logical pixels: in a button of 36, the arrow of 20 starts at 8 and the square
        // of 18 at 9. The pixmap itself is made for the screen's pixel ratio, so its whole rect is
        // the source.
        p.drawPixmap(QRectF((width() - px) / 2.0, (height() - px) / 2.0, px, px), glyph,
                     QRectF(glyph.rect()));
    }

private:
    bool m_stop = false;
};

// The texts waiting behind a live run: a title line (with "Send queued" while the queue is
// paused) and one line per text with a button that removes it.
class QueueStrip : public RoundedPanel {
public:
    // Only the structure is built here; colours, texts and the visibility of "Send queued" come
    // with each call of set.
    QueueStrip(AppState& state, QWidget* parent)
        : RoundedPanel(12, parent)
        , m_state(state) {
        setObjectName(QStringLiteral("queueStrip"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(4);
        auto* title = new QHBoxLayout;
        title->setSpacing(8);
        m_icon = new ui::PlainLabel(this);
        m_icon->setObjectName(QStringLiteral("queueIcon"));
        m_title = new ui::PlainLabel(this);
        m_title->setObjectName(QStringLiteral("queueTitle"));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(ui::textFont(13));
        m_resume = new QPushButton(QStringLiteral("Send queued"), this);
        m_resume->setObjectName(QStringLiteral("sendQueued"));
        m_resume->setFlat(true);
        m_resume->setCursor(Qt::PointingHandCursor);
        m_resume->setFont(ui::textFont(13, QFont::Medium));
        connect(m_resume, &QPushButton::clicked, this, [this] { m_state.resumeQueue(); });
        title->addWidget(m_icon);
        title->addWidget(m_title, 1);
        title->addWidget(m_resume);
        column->addLayout(title);
        m_rows->setSpacing(2);
        column->addLayout(m_rows);
    }

    // Runs for a new queue and also after a change of theme, so it sets colours as well as
    // contents.
    void set(const QStringList& queue, bool paused) {
        const auto& t = KeltoThemeX::tokens();
        setFill(t.surfaceAlt);
        setBorder(t.border, 1);
        m_icon->setPixmap(ui::iconPixmap(paused ? QStringLiteral("pause") : QStringLiteral("schedule_send"),
                                         t.textMuted, 16, devicePixelRatioF()));
        m_icon->setProperty("iconName", paused ? QStringLiteral("pause") : QStringLiteral("schedule_send"));
        m_title->setText(Composer::queueTitle(paused, queue.size()));
        ui::setTextColor(m_title, t.textMuted);
        ui::setTextColor(m_resume, t.accent);
        m_resume->setVisible(paused);
        // A line removes the text at its place, so a line is kept while its place holds its text.
        QStringList keys;
        // With "a" and "b" queued the keys hold 0 and a, 1 and b. Once "a" is removed, "b" has the
        // key of place 0 and gets a new line, whose button removes place 0. The number also keeps
        // two equal texts apart.
        for (qsizetype i = 0; i < queue.size(); ++i)
            keys << QString::number(i) + QLatin1Char('\n') + queue.at(i);
        m_lines.syncFill(
            keys,
            [&](const QString& key) { return makeLine(int(keys.indexOf(key)), queue.at(keys.indexOf(key))); },
            [&](QWidget* line, const QString&) {
                line->findChild<ElidedLabel*>(QStringLiteral("queuedText"))->setColor(t.textSecondary);
                line->findChild<QToolButton*>(QStringLiteral("removeQueued"))
                    ->setIcon(ui::icon(QStringLiteral("close"), t.textMuted, 14));
            });
    }

    // The line whose remove button holds focus, or -1.
    int focusedLine() const {
        // Asked before the queue is filled again, since the place is lost once the line has gone.
        const QList<QWidget*> lines = m_lines.rows<QWidget>();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (ui::holdsFocus(lines.at(i))) return int(i);
        return -1;
    }
    // Takes focus in place of a button that went: the remove button of the line now at `place`
    // (or the last), else "Send queued". False when the strip has neither.
    bool takeFocus(int place) {
        const QList<QWidget*> lines = m_lines.rows<QWidget>();
        if (!lines.isEmpty()) {
            // If the last of three lines went, place 2 becomes 1, the new last one. Place -1, from
            // a focus on "Send queued", becomes the first line.
            QWidget* line = lines.at(qBound(qsizetype(0), qsizetype(place), lines.size() - 1));
            line->findChild<QToolButton*>(QStringLiteral("removeQueued"))->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // isHidden looks at the button's own flag, which set gave it, and not at whether the strip
        // around it is on screen.
        if (m_resume->isHidden()) return false;
        m_resume->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QWidget* makeLine(int index, const QString& queued) {
        const auto& t = KeltoThemeX::tokens();
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("queuedLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* text = new ElidedLabel(queued, 1, ui::textFont(13), t.textSecondary, line);
        // The object names given to the label and the button are what set, takeFocus and the
        // recolouring find them by; a changed name has to change there too.
        text->setObjectName(QStringLiteral("queuedText"));
        text->setAccessibleName(queued);
        auto* remove = iconButton(QStringLiteral("removeQueued"), QStringLiteral("Remove"), 22, line);
        remove->setIconSize(QSize(14, 14));
        // The index is fixed when the line is made. That holds because the place is part of the
        // line's key.
        connect(remove, &QToolButton::clicked, this, [this, index] { m_state.removeQueued(index); });
        // The text sits centred beside its button, not at the top of the button's height.
        row->addWidget(text, 1, Qt::AlignVCenter);
        row->addWidget(remove);
        return line;
    }

    AppState& m_state;
    QLabel* m_icon;
    QLabel* m_title;
    QPushButton* m_resume;
    QVBoxLayout* m_rows = new QVBoxLayout;
    KeyedRows m_lines{m_rows};
};

// The chip at the end of the attachment line while a file uploads.
// The key of the uploading chip among the attachment chips (file chips have a line break in theirs).
const QString uploadingKey = QStringLiteral("uploading");

void restyleUploadingChip(QWidget* chip) {
    const auto& t = KeltoThemeX::tokens();
    // The cast is unchecked, so only a chip made by uploadingChip may be passed in.
    auto* panel = static_cast<RoundedPanel*>(chip);
    panel->setFill(t.bg);
    panel->setBorder(t.border, 1);
    ui::setTextColor(chip->findChild<QLabel*>(), t.textSecondary);
}

// Left without colours here; restyleUploadingChip gives them.
QWidget* uploadingChip(QWidget* parent) {
    auto* chip = new RoundedPanel(12, parent);
    chip->setObjectName(QStringLiteral("uploadingChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new BusyRing(14, 2, BusyRing::Tone::Accent, chip));
    auto* label = new ui::PlainLabel(QStringLiteral("Uploading…"), chip);
    label->setFont(ui::textFont(13));
    row->addWidget(label);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// An entry without keys, or with null for them, means the default shortcut and not that there is
// none. Whether it is switched off is decided by "enabled" in ComposerViewState::read.
QString shortcutKeys(const Json& entry) {
    const Json* keys = json::find(entry, "keys");
    if (!keys || keys->is_null()) return QStringLiteral("Meta+Enter");
    return json::valueText(*keys);
}

} // namespace

// Gathers all that refresh shows into one value, so that a single comparison tells whether
// anything has to be done. eventFilter takes its key settings from the same value.
ComposerViewState ComposerViewState::read(const AppState& state) {
    ComposerViewState view;
    view.queue = state.sendQueue();
    view.queuePaused = state.queuePaused();
    view.pending = state.pendingAttachments();
    view.uploading = state.uploading();
    view.backgroundCount = state.backgroundCount();
    view.live = state.live() != nullptr;
    view.dictation = state.pref(prefs::dictation);
    const Json shortcuts = catalogue::shortcuts(state);
    // Enter sends unless the entry says "enabled": false outright; a missing entry or a missing
    // "enabled" leaves it on.
    const Json* send = json::find(shortcuts, "send");
    view.sendOnEnter =
        !(send && json::find(*send, "enabled") && *json::find(*send, "enabled") == Json(false));
    const Json* background = json::find(shortcuts, "send_background");
    const Json* enabled = background ? json::find(*background, "enabled") : nullptr;
    // Switched off, `background` stays empty and eventFilter has nothing to match. Keys that do
    // not parse fall back to the default instead of leaving the command without a shortcut.
    if (!(enabled && *enabled == Json(false))) {
        view.background =
            parseShortcut(background ? shortcutKeys(*background) : QStringLiteral("Meta+Enter"));
        if (!view.background) view.background = parseShortcut(QStringLiteral("Meta+Enter"));
    }
    return view;
}

std::optional<QString> Composer::mimeFor(const QString& fileName) {
    static const QHash<QString, QString> table{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "Report.PDF" gives "pdf" and "a.tar.gz" gives "gz", which the table lacks. A name without a
    // dot is looked up whole, so a file called "json" counts as JSON.
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    const auto it = table.constFind(extension);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

QString Composer::hintText(qsizetype backgroundCount) {
    // One task reads "1 task running", three read "3 tasks running"; with none the field shows the
    // plain hint.
    if (backgroundCount <= 0) return QStringLiteral("Ask anything, / for commands");
    return QStringLiteral("Ask anything — ") + QString::number(backgroundCount) + QStringLiteral(" task") +
           (backgroundCount == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" running in the background");
}

QString Composer::queueTitle(bool paused, qsizetype count) {
    if (!paused) return QStringLiteral("Queued · sends when this reply finishes");
    return QStringLiteral("Queue paused · ") + QString::number(count) + QStringLiteral(" waiting");
}

// Order matters at the end: m_dictation needs the field, and restyle and refresh ask m_dictation
// whether it is listening, so both run only after it exists.
Composer::Composer(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("composer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 14);
    layout->setSpacing(0);

    m_slashSlot = new QWidget(this);
    m_slashSlot->setObjectName(QStringLiteral("slashMenuSlot"));
    auto* slashLayout = new QVBoxLayout(m_slashSlot);
    slashLayout->setContentsMargins(0, 0, 0, 0);
    m_slashMenu = new SlashMenu(m_slashSlot);
    slashLayout->addWidget(m_slashMenu);
    // The pointer and the arrow keys move the same highlight, so Enter picks whichever line was
    // marked last.
    connect(m_slashMenu, &SlashMenu::hovered, this, [this](int index) {
        m_highlight = index;
        refreshSlash();
    });
    connect(m_slashMenu, &SlashMenu::picked, this, &Composer::pickSlash);
    m_slashSlot->hide();
    layout->addWidget(m_slashSlot);

    // The strip has a holder of its own so that hiding it takes the space below it away as well.
    // The attachment line works the same way.
    m_queueLine = new QWidget(this);
    auto* queueLayout = new QVBoxLayout(m_queueLine);
    queueLayout->setContentsMargins(4, 0, 4, 8);
    m_queue = new QueueStrip(state, m_queueLine);
    queueLayout->addWidget(m_queue);
    m_queueLine->hide();
    layout->addWidget(m_queueLine);

    m_attachmentLine = new QWidget(this);
    m_attachmentLine->setObjectName(QStringLiteral("attachmentLine"));
    auto* attachmentLayout = new QVBoxLayout(m_attachmentLine);
    attachmentLayout->setContentsMargins(0, 0, 0, 8);
    m_chips = new QWidget(m_attachmentLine);
    auto* chips = new WrapLayout(8, 8, m_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    m_chipRows = std::make_unique<KeyedRows>(chips);
    attachmentLayout->addWidget(m_chips);
    m_attachmentLine->hide();
    layout->addWidget(m_attachmentLine);

    m_inputBox = new RoundedPanel(26, this);
    m_inputBox->setObjectName(QStringLiteral("inputBox"));
    auto* row = new QHBoxLayout(m_inputBox);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(0);
    m_plus = iconButton(QStringLiteral("attachButton"), QStringLiteral("Add photos & files"), buttonSize,
                        m_inputBox);
    m_plus->setIconSize(QSize(22, 22));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("attachMenu"));
    m_menu->addAction(QStringLiteral("Take photo"))->setData(QStringLiteral("camera"));
    m_menu->addAction(QStringLiteral("Photos"))->setData(QStringLiteral("photos"));
    m_menu->addAction(QStringLiteral("Upload files"))->setData(QStringLiteral("files"));
    // There is no camera or photo library here: every entry picks files.
    connect(m_menu, &QMenu::triggered, this, [this] { pickFiles(); });
    // The menu's corner is put 150 pixels above the button's top, as the composer has little room
    // below it.
    connect(m_plus, &QToolButton::clicked, this,
            [this] { m_menu->popup(m_plus->mapToGlobal(QPoint(0, -150))); });
    m_field = new GrowingTextEdit(m_inputBox);
    m_field->setObjectName(QStringLiteral("composerField"));
    m_field->setTextFont(ui::textFont(15));
    m_field->setLineRange(1, 8);
    m_field->setPadding(fieldPadding);
    // Lets Composer see the field's keys before the field does, which the slash menu and sending
    // on Enter depend on.
    m_field->installEventFilter(this);
    // The buttons keep to the bottom as the text grows, centred on its last line.
    const int oneLine = int(std::ceil(QFontMetricsF(m_field->font()).height())) + 2 * fieldPadding;
    // With a text height of 18, one line takes 18 + 2 * 12 = 42, and a button of 36 is lifted by
    // 3. A font too small for the button gives 0.
    const int lift = qMax(0, (oneLine - buttonSize) / 2);
    const auto addButton = [row, lift](QWidget* button) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, lift);
        column->addWidget(button, 0, Qt::AlignBottom);
        row->addLayout(column);
    };
    addButton(m_plus);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    row->addSpacing(4);
    m_micSlot = new QWidget(m_inputBox);
    m_micSlot->setObjectName(QStringLiteral("microphoneSlot"));
    auto* micLayout = new QHBoxLayout(m_micSlot);
    micLayout->setContentsMargins(0, 0, 0, 0);
    m_mic = iconButton(QStringLiteral("microphoneButton"), QStringLiteral("Dictate"), buttonSize, m_micSlot);
    m_mic->setIconSize(QSize(22, 22));
    micLayout->addWidget(m_mic);
    m_micSlot->hide();
    addButton(m_micSlot);
    auto* send = new SendButton(m_inputBox);
    m_send = send;
    // The button's state is read at the time of the click. It calls submit directly and not
    // submitIntent, whose test for a live run is made for Enter.
    connect(send, &SendButton::clicked, this, [this, send] {
        if (send->stop())
            m_state.cancel();
        else
            submit();
    });
    addButton(send);
    layout->addWidget(m_inputBox);

    layout->addSpacing(6);
    m_disclaimer = new ui::PlainLabel(disclaimerText, this);
    m_disclaimer->setObjectName(QStringLiteral("disclaimer"));
    m_disclaimer->setWordWrap(true);
    m_disclaimer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_disclaimer->setFont(ui::textFont(11));
    layout->addWidget(m_disclaimer);

    m_dictation = new ComposerDictation(state, m_field, this);
    connect(m_mic, &QToolButton::clicked, m_dictation, &ComposerDictation::toggle);
    connect(m_dictation, &ComposerDictation::listeningChanged, this, &Composer::showListening);
    connect(m_dictation, &ComposerDictation::notice, this, &Composer::postNotice);
    // The slash query depends on the text, the caret and the selection, so all three signals lead
    // to onInput. One edit may send several of them; onInput drops the repeats.
    connect(m_field, &QTextEdit::textChanged, this, &Composer::onInput);
    connect(m_field, &QTextEdit::cursorPositionChanged, this, &Composer::onInput);
    connect(m_field, &QTextEdit::selectionChanged, this, &Composer::onInput);

    m_binding = new ViewBinding(this, [this] { refresh(); });
    // Only these kinds of change are listed, matching what ComposerViewState::read takes from the
    // state; a new field there may need its kind added here.
    m_binding->followChanges(&state, &AppState::changed,
                             AppState::Change::queue | AppState::Change::attachments | AppState::Change::run |
                                 AppState::Change::conversation | AppState::Change::preferences);
    connect(&state, &AppState::composerCommands, this, &Composer::onCommand);
    ui::followTheme(this, [this] {
        restyle();
        // The view is the same after a change of theme, so without this refresh would return early
        // and the queue and chips would keep their old colours.
        m_shown.reset();
        refresh();
    });
    restyle();
    refresh();
}

Composer::~Composer() {
    // Ends listening quietly: nothing is written into a field that goes away.
    m_dictation->end();
}

// Covers the parts whose looks depend on the theme or on listening. The queue and the attachments
// get their colours when refresh fills them.
void Composer::restyle() {
    const auto& t = KeltoThemeX::tokens();
    const bool listening = m_dictation->listening();
    m_inputBox->setFill(t.surfaceAlt);
    if (listening)
        m_inputBox->setBorder(t.accent, 1.5);
    else
        m_inputBox->setBorder(t.border, 1);
    m_mic->setIcon(listening ? ui::icon(QStringLiteral("mic"), t.accent, 22)
                             : ui::icon(QStringLiteral("mic_none"), t.textSecondary, 22));
    const QString micTip = listening ? QStringLiteral("Stop dictation") : QStringLiteral("Dictate");
    m_mic->setToolTip(micTip);
    m_mic->setAccessibleName(micTip);
    m_plus->setIcon(ui::icon(QStringLiteral("add"), t.textSecondary, 22));
    m_field->setTextColor(t.text);
    ui::setTextColor(m_disclaimer, t.textMuted);
    const QList<std::pair<QString, QString>> entries{
        {QStringLiteral("camera"), QStringLiteral("photo_camera")},
        {QStringLiteral("photos"), QStringLiteral("image")},
        {QStringLiteral("files"), QStringLiteral("attach_file")}};
    for (QAction* action : m_menu->actions()) {
        // Each menu entry finds its icon by the data value the constructor gave it, not by its
        // place or text.
        for (const auto& [value, icon] : entries)
            if (action->data().toString() == value) action->setIcon(ui::icon(icon, t.text, 18));
    }
    m_send->update();
}

void Composer::refresh() {
    // A text that could not be sent comes back, so nothing typed is lost.
    if (m_state.unsentText()) {
        if (const auto unsent = m_state.takeUnsentText()) restoreUnsent(*unsent);
    }
    const ComposerViewState view = ComposerViewState::read(m_state);
    // Many changes of state touch nothing shown here; they stop at this comparison. It comes after
    // the unsent text, which is no part of the view.
    if (m_shown && *m_shown == view) return;
    // The queue and the chips are filled only when their own part changed, so a run that starts or
    // ends leaves them alone. The cheap settings below are simply made again.
    if (!m_shown || m_shown->queue != view.queue || m_shown->queuePaused != view.queuePaused) fillQueue(view);
    if (!m_shown || m_shown->pending != view.pending || m_shown->uploading != view.uploading)
        fillAttachments(view);
    m_field->setPlaceholderText(m_dictation->listening() ? listeningHint : hintText(view.backgroundCount));
    m_micSlot->setVisible(view.dictation);
    m_plus->setEnabled(!view.uploading);
    static_cast<SendButton*>(m_send)->setStop(view.live);
    // Kept for the next comparison, and for eventFilter, which reads the shortcuts from it.
    m_shown = view;
    reportHeight();
}

void Composer::fillQueue(const ComposerViewState& view) {
    auto* strip = static_cast<QueueStrip*>(m_queue);
    // A strip button that goes ("Remove" with its line, "Send queued" once the queue runs) hands
    // focus to a neighbour in the strip, or to the attach button when the strip goes: Qt would
    // pass it on down into the text field, where the next keys would edit what is sent next.
    const QPointer<QWidget> held = ui::holdsFocus(strip) ? window()->focusWidget() : nullptr;
    // Both the focused button and its place are noted before set, which may remove the line they
    // belong to.
    const int place = strip->focusedLine();
    // Focus is parked on the strip itself, so that no button loses it while the lines are
    // exchanged.
    if (held) strip->setFocus(Qt::OtherFocusReason);
    strip->set(view.queue, view.queuePaused);
    // Goes on only if focus is still parked. A button that is still in the strip, shown and
    // enabled takes it back; otherwise takeFocus looks for a neighbour, and the buttons of the
    // input box come last.
    if (held && window()->focusWidget() == strip) {
        if (strip->isAncestorOf(held) && held->isVisibleTo(strip) && held->isEnabled())
            held->setFocus(Qt::OtherFocusReason);
        else if (!strip->takeFocus(place))
            ui::handFocus(strip, m_plus->isEnabled() ? static_cast<QWidget*>(m_plus) : m_send);
    }
    // Done last, when focus has already been handed on from a strip that is about to hide.
    m_queueLine->setVisible(!view.queue.isEmpty());
}

void Composer::fillAttachments(const ComposerViewState& view) {
    // A chip shows one file as it was added; a file whose details changed gets a new chip.
    const auto keyOf = [](const Attachment& attachment) {
        // Any detail that differs makes another key; missing ones count as empty.
        return QStringList{attachment.id.value_or(QString()), attachment.name.value_or(QString()),
                           attachment.kind.value_or(QString()),
                           attachment.size ? QString::number(*attachment.size) : QString(),
                           attachment.url.value_or(QString())}
            .join(QLatin1Char('\n'));
    };
    QStringList keys;
    QHash<QString, int> seen;
    for (const Attachment& attachment : view.pending) {
        // Three equal files get the plain key, then the key with 1 and with 2 added. Distinct keys
        // are needed below, where indexOf leads from a key back to its file.
        const QString key = keyOf(attachment);
        // The same file added twice shows twice.
        const int before = seen[key]++;
        keys << (before ? key + QLatin1Char('\n') + QString::number(before) : key);
    }
    // Added after the files, so a file's place among the keys is also its place in view.pending.
    if (view.uploading) keys << uploadingKey;
    m_chipRows->syncFill(
        keys,
        [&](const QString& key) -> QWidget* {
            if (key == uploadingKey) return uploadingChip(m_chips);
            const Attachment& attachment = view.pending.at(keys.indexOf(key));
            const QString id = attachment.id.value_or(QString());
            // The chip removes by id and not by place, so it stays right when files before it go.
            return new AttachmentChip(
                m_state, attachment, [this, id] { m_state.removePending(id); }, m_chips);
        },
        [](QWidget* chip, const QString& key) {
            if (key == uploadingKey) restyleUploadingChip(chip);
        });
    if (QWidget* chip = m_chipRows->row(uploadingKey)) {
        // As tall as the file chips beside it, whose close buttons make them taller.
        chip->setMinimumHeight(0);
        // The minimum starts again from 0 each time; otherwise the height of a tall chip since
        // removed would stay.
        for (const QString& key : m_chipRows->keys())
            if (key != uploadingKey)
                chip->setMinimumHeight(
                    qMax(chip->minimumHeight(), m_chipRows->row(key)->sizeHint().height()));
    }
    m_attachmentLine->setVisible(!view.pending.isEmpty() || view.uploading);
}

void Composer::restoreUnsent(const QString& text) {
    // With "hello" coming back and "and" typed since, the field holds both on two lines. A field
    // with nothing but blanks is simply replaced.
    const QString typed = m_field->toPlainText();
    // Whatever was typed since stays after the text that came back.
    m_field->setText(typed.trimmed().isEmpty() ? text : text + QLatin1Char('\n') + typed);
}

// The order decides who gets a key: an open slash menu first, then plain Enter, then the
// background shortcut, and the field gets what is left. Returning true keeps the key from the
// field.
bool Composer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        constexpr Qt::KeyboardModifiers counted =
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const ComposerViewState view = m_shown.value_or(ComposerViewState::read(m_state));
        if (slashOpen() && slashKey(*key)) return true;
        // The keypad flag is not among the counted modifiers, so Enter on the keypad sends too.
        // With Shift, Control, Alt or Meta held this test fails and the key goes on.
        if (enter && (key->modifiers() & counted) == Qt::NoModifier && view.sendOnEnter) {
            // The key is used up even when submitIntent does nothing, so Enter during a live run
            // adds no line break to the text.
            submitIntent();
            return true;
        }
        if (view.background && view.background->matches(*key)) {
            // Goes out as a command and comes back through onCommand, the same path a command from
            // elsewhere takes.
            Q_EMIT m_state.composerCommands(QStringLiteral("send_background"));
            return true;
        }
    }
    // The menu's keys reach the field before any window shortcut bound to them.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride && slashOpen()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier &&
            QList<int>{Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}
                .contains(key->key())) {
            // Accepting the override tells Qt to deliver the key as an ordinary press instead of a
            // shortcut; that press then reaches slashKey above.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Composer::submitIntent() {
    // While an answer streams in the foreground, Enter leaves the text where it is; an open slash
    // menu still takes it.
    if (!slashOpen() && m_state.live()) return;
    submit();
}

void Composer::submit() {
    // With the menu open, sending means picking the marked command. An open menu without hits
    // falls through, and the text is sent as it stands.
    if (slashOpen()) {
        const QList<SlashCommand> hits = slashHits();
        if (!hits.isEmpty()) {
            // The hits may have become fewer since the highlight was set, so it is held to the
            // list.
            pickSlash(hits.at(std::clamp(m_highlight, 0, int(hits.size()) - 1)));
            return;
        }
    }
    // Stopping may still deliver the last words, which then go out with the text.
    m_dictation->stop();
    const QString text = m_field->toPlainText();
    // Cleared before send, so that a text refresh puts back while send runs would not be wiped.
    m_field->clear();
    m_state.send(text);
    m_field->setFocus();
}

void Composer::onCommand(const QString& command) {
    // The signal comes from the shared state and reaches a composer that is not on screen as well;
    // that one must not listen, open a file dialog or send.
    if (!isVisible()) return;
    if (command == QLatin1String("dictation"))
        m_dictation->toggle();
    else if (command == QLatin1String("attach"))
        pickFiles();
    else if (command == QLatin1String("send_background"))
        sendBackground();
}

void Composer::sendBackground() {
    const QString text = m_field->toPlainText().trimmed();
    // Blank text ends here with the field untouched; otherwise the trimmed text goes out and the
    // field is emptied.
    if (text.isEmpty()) return;
    m_field->clear();
    m_state.sendBackground(text);
    if (NoticeHost* host = NoticeHost::find(this)) host->post(Notice{backgroundNotice, 420, 4000});
}

void Composer::pickFiles() {
    m_state.services()->openFiles(this, [this](const QStringList& paths) {
        if (paths.isEmpty()) return;
        // The list is shared because the uploads run one after another, long after this callback
        // has returned.
        uploadFrom(std::make_shared<const QStringList>(paths), 0);
    });
}

// Uploads one file and leaves the rest to the callback, which calls again with the next index. The
// loop itself only passes over files that are too large. When the list is used up, the field gets
// focus.
void Composer::uploadFrom(std::shared_ptr<const QStringList> paths, qsizetype index) {
    for (; index < paths->size(); ++index) {
        const QString path = paths->at(index);
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        // Never more than one byte past the limit is read, whatever the file claims to hold.
        const bool opened = file.size() <= maxFileBytes && file.open(QIODevice::ReadOnly);
        // The extra byte shows a file that holds more than size() told: a read longer than the
        // limit is refused below.
        const QByteArray bytes = opened ? file.read(maxFileBytes + 1) : QByteArray();
        if (file.size() > maxFileBytes || bytes.size() > maxFileBytes) {
            if (isVisible()) Q_EMIT m_state.notices(name + QStringLiteral(" is larger than 20 MB."));
            // One file that is too large does not stop the others. With three picked and the
            // second too large, the first and third are uploaded.
            continue;
        }
        // A file that cannot be read ends the picking like a lost connection: nothing half-read
        // is ever uploaded.
        if (!opened || file.error() != QFileDevice::NoError) return;
        m_state.attach(name, bytes, mimeFor(name),
                       ui::whileShown(this, [this, paths, index](std::optional<ApiException> failure) {
                           // A failed upload ends the chain, and the files after it are not tried.
                           if (failure) return;
                           uploadFrom(paths, index + 1);
                       }));
        // The next file waits for this one's answer, so the loop must not go on here.
        return;
    }
    m_field->setFocus();
}

int Composer::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

QSize Composer::sizeHint() const {
    // Before the first layout there is no width to measure with, so 780 is assumed, as in
    // reportHeight.
    const int width = this->width() > 0 ? this->width() : 780;
    return {width, heightForWidth(width)};
}

void Composer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (NoticeHost* host = NoticeHost::above(this)) host->keepClearOf(this);
    // Only the first showing takes focus; coming back to the composer later leaves focus where it
    // is.
    if (!std::exchange(m_focusedOnce, true)) m_field->setFocus();
    reportHeight();
}

void Composer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportHeight();
}

bool Composer::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A child that changes its size leads to a layout request. QWidget handles it first, and the
    // height is measured after that.
    if (event->type() == QEvent::LayoutRequest) reportHeight();
    return handled;
}

void Composer::reportHeight() {
    const int height = heightForWidth(width() > 0 ? width() : 780);
    // Stops the circle in which updateGeometry causes another layout request and that one calls
    // this again.
    if (height == m_reportedHeight) return;
    m_reportedHeight = height;
    updateGeometry();
    // The column that holds the composer has no layout of its own; it re-reads the height when told.
    if (QWidget* holder = parentWidget(); holder && !holder->layout()) holder->updateGeometry();
}

// --- Slash commands ---------------------------------------------------------------------------

bool Composer::slashOpen() const {
    // Open takes a query at the caret, one that Escape did not dismiss, and a loaded list with
    // commands in it. An open menu may still have no hits.
    return m_slashQuery && m_slashQuery != m_dismissedQuery && m_commands && !m_commands->isEmpty();
}

QList<SlashCommand> Composer::slashHits() const {
    if (!slashOpen()) return {};
    return filterCommands(*m_commands, *m_slashQuery);
}

void Composer::onInput() {
    const QTextCursor cursor = m_field->textCursor();
    const std::optional<QString> query =
        cursor.hasSelection() ? std::nullopt : slashQueryAt(m_field->toPlainText(), cursor.position());
    // Caret moves and edits that leave the query as it was return here, which also keeps the
    // highlight in place.
    if (query == m_slashQuery) return;
    m_slashQuery = query;
    m_highlight = 0;
    // A dismissal lasts only as long as its query: closed at "ab", the menu opens again at "abc",
    // and going back to "ab" opens it too.
    if (!(query && query == m_dismissedQuery)) m_dismissedQuery.reset();
    if (query && !m_commands) {
        // The commands are asked for with the first query and not at start. The menu stays closed
        // until they come, and the callback opens it then; the QPointer covers a composer deleted
        // in the meantime.
        m_state.loadCommands([self = QPointer<Composer>(this)](QList<SlashCommand> commands) {
            if (!self) return;
            self->m_commands = std::move(commands);
            self->refreshSlash();
        });
    }
    refreshSlash();
}

void Composer::refreshSlash() {
    const bool open = slashOpen();
    if (open) m_slashMenu->set(slashHits(), m_highlight);
    // isVisibleTo compares the slot's own state, so the test also holds while the whole composer
    // is hidden, and the height is reported only on a real change.
    if (m_slashSlot->isVisibleTo(this) != open) {
        m_slashSlot->setVisible(open);
        reportHeight();
    }
}

bool Composer::slashKey(const QKeyEvent& key) {
    // Enter on the keypad carries the keypad flag and counts as plain Enter. Any other modifier
    // leaves the key to the tests that follow in eventFilter.
    if (key.modifiers() != Qt::NoModifier && key.modifiers() != Qt::KeypadModifier) return false;
    const int count = int(slashHits().size());
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // Return, Enter and Tab all pick. submitIntent lets this through during a live run because
        // the menu is open.
        submitIntent();
        return true;
    case Qt::Key_Escape:
        // Remembers the query instead of clearing it, so that onInput can tell further input at
        // the same query from a new one.
        m_dismissedQuery = m_slashQuery;
        refreshSlash();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            const int step = key.key() == Qt::Key_Down ? 1 : -1;
            // Goes round at both ends. With 5 hits, Up from 0 gives (-1 % 5 + 5) % 5 = 4, and Down
            // from 4 gives 0; the added count is needed because % keeps the minus sign.
            m_highlight = ((m_highlight + step) % count + count) % count;
            refreshSlash();
        }
        return true;
    default:
        return false;
    }
}

void Composer::pickSlash(const SlashCommand& command) {
    const auto [caret, text] =
        insertCommand(m_field->toPlainText(), m_field->textCursor().position(), command.prompt);
    // Replacing the text moves the caret to the start, so the place insertCommand worked out is
    // set again below.
    m_field->setPlainText(text);
    QTextCursor cursor = m_field->textCursor();
    cursor.setPosition(int(caret));
    m_field->setTextCursor(cursor);
    // Setting the text and the caret ran onInput, which may have found a query in the new text.
    // Dropping it after that makes sure the menu closes.
    m_slashQuery.reset();
    refreshSlash();
    m_field->setFocus();
}

// --- Dictation --------------------------------------------------------------------------------

bool Composer::listening() const {
    return m_dictation->listening();
}

void Composer::showListening() {
    restyle();
    // Listening is no part of ComposerViewState, so without the reset refresh would see an equal
    // view and the hint in the field would not change.
    m_shown.reset();
    refresh();
}

void Composer::postNotice(const QString& text) {
    // Without a notice host around the composer the text is dropped silently.
    if (NoticeHost* host = NoticeHost::find(this)) host->post(Notice{text, 380, 4000});
}
