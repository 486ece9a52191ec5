/*
 * Turns the HTML text of a payload into a full page and shows it in a frame below a header with
 * open and copy buttons. Two forms of the page are kept apart: m_document carries no theme colours
 * and goes to the browser and the clipboard, while shownDocument() puts the same text in the
 * theme's colours for the frame to draw. A new payload or theme hands the existing frame its
 * background first and then the page. Opening writes m_document to a new file in the private
 * temporary folder and passes the path to the services.
 */
#include "HtmlCard.h"

#include "CardParts.h"
#include "HtmlFrame.h"
#include "services/BrowserServices.h"
#include "services/PrivateTempDir.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/CardFrame.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NoticeHost.h"
#include "ui/ThemeFollow.h"
#include "ui/WhileShown.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr qreal minHeight = 80;
constexpr qreal maxHeight = 2000;
constexpr qreal defaultHeight = 360;

const QString pageHead = QStringLiteral(
    "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width, initial-scale=1\"><style>%1"
    "body{margin:12px;font:14px/1.5 -apple-system,BlinkMacSystemFont,\"Segoe UI\",Roboto,system-ui,"
    "sans-serif}</style></head><body>");

// Looks for an opening html tag anywhere in the text, in upper or lower case. The character after
// the name must be a space or ">", so "<HTML lang=..." matches and "<htmlx>" does not.
bool isWholePage(const QString& text) {
    static const QRegularExpression ownPage(QStringLiteral("<html[\\s>]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return text.contains(ownPage);
}

QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = IconButton::plain(objectName, tip, parent);
    // The colour is fixed into the icon here, which is why a theme switch needs a newly made
    // header.
    button->setIcon(ui::icon(icon, KeltoThemeX::tokens().textMuted, 16));
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

QString htmlDocumentFor(const QString& text, const std::optional<PageColors>& colors) {
    if (isWholePage(text)) return text;
    const QString scheme = colors ? QStringLiteral(":root{color-scheme:%1}html{background:%2;color:%3}")
                                        .arg(colors->dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                             colors->background.name(), colors->text.name())
                                  : QStringLiteral(":root{color-scheme:light dark}");
    // Only the head goes through arg(). The text is joined on afterwards, so a "%1" inside it
    // stays as written.
    return pageHead.arg(scheme) + text + QStringLiteral("</body></html>");
}

QString writePreviewFile(const QString& folder, const QString& document, qint64 msSinceEpoch) {
    // With an empty folder the path would start at the root of the file system.
    if (folder.isEmpty()) return {};
    const QByteArray bytes = document.toUtf8();
    const QString stem = folder + QStringLiteral("/preview-") + QString::number(msSinceEpoch);
    // Two presses within one millisecond still get two files.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString path = stem + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt)) +
                             QStringLiteral(".html");
        QFile file(path);
        // O_CREAT|O_EXCL: an existing file or a planted link of that name is never opened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            // Only a taken name is worth another try; any other failure, such as a missing folder,
            // would repeat for each name. exists() follows links and is false for one that points
            // nowhere, hence the second test.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
            return {};
        }
        // Writes are buffered, so a full disk may show only at the flush. A file that was not
        // written completely is removed, and the caller gets no path to open.
        if (file.write(bytes) == bytes.size() && file.flush()) return path;
        file.remove();
        return {};
    }
    return {};
}

void openHtmlInNewTab(AppState& state, const QString& document) {
    const QString path =
        writePreviewFile(PrivateTempDir::path(), document, QDateTime::currentMSecsSinceEpoch());
    if (!path.isEmpty() && state.services()) state.services()->openFile(path);
}

// m_document is built from m_text, so m_text must stay declared before it.
HtmlCard::HtmlCard(AppState& state, const Json& payload, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_text(cards::textOr(payload, "html"))
    , m_document(htmlDocumentFor(m_text))
    , m_title(cards::textOr(payload, "title", QStringLiteral("Preview"))) {
    setObjectName(QStringLiteral("htmlCard"));
    // A page of its own keeps its scroll and script state across theme switches; one made from a
    // fragment is shown again in the new colours.
    setProperty("restylesItself", true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_header = makeHeader();
    m_layout->addWidget(m_header);

    // The page sits inside the border, clipped to its rounded corners.
    auto* frame = new CardFrame(this, 10, 1);
    frame->setObjectName(QStringLiteral("htmlFrameBox"));
    // The engine's surface is made when the frame is first shown. The themed page set just below
    // has replaced m_document by then, so only the themed one is loaded.
    m_frame = new HtmlFrame(state, m_document, heightFor(payload), frame);
    m_frame->setPageBackground(pageBackground());
    m_frame->setHtml(m_document, shownDocument());
    frame->content()->addWidget(m_frame);
    m_layout->addWidget(frame);
    ui::followTheme(this, &HtmlCard::restyle);
}

void HtmlCard::setPayload(const Json& payload) {
    // A different page loads in the same frame; a new height alone only resizes it.
    m_text = cards::textOr(payload, "html");
    m_document = htmlDocumentFor(m_text);
    m_frame->setPageBackground(pageBackground());
    m_frame->setHtml(m_document, shownDocument());
    m_frame->setFrameHeight(heightFor(payload));
    const QString title = cards::textOr(payload, "title", QStringLiteral("Preview"));
    // The title is the only part of the header that depends on the payload. restyle() also passes
    // the background and page again, but the frame's web view ignores values equal to those it
    // has.
    if (title != m_title) {
        m_title = title;
        restyle();
    }
}

// A whole page comes back unchanged whatever the theme, so the frame sees the same text after a
// theme switch and does not load it again.
QString HtmlCard::shownDocument() const {
    const KeltoTokens& t = KeltoThemeX::tokens();
    return htmlDocumentFor(m_text, PageColors{KeltoThemeX::brightness() == Brightness::Dark, t.bg, t.text});
}

QColor HtmlCard::pageBackground() const {
    // A page of its own that sets no background of its own is white, as in any browser.
    return isWholePage(m_text) ? QColor(Qt::white) : KeltoThemeX::tokens().bg;
}

void HtmlCard::restyle() {
    QWidget* fresh = makeHeader();
    // replaceWidget() returns the old layout item, which is the caller's to delete. The old header
    // widget is not deleted with it and needs its own delete.
    delete m_layout->replaceWidget(m_header, fresh);
    delete m_header;
    m_header = fresh;
    m_frame->setPageBackground(pageBackground());
    m_frame->setHtml(m_document, shownDocument());
}

QWidget* HtmlCard::makeHeader() {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("htmlHeader"));
    auto* header = new QHBoxLayout(row);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(cards::iconLabel(QStringLiteral("code"), tokens.accent, 16, row), 0, Qt::AlignVCenter);
    auto* title = new ElidedLabel(m_title, 1, cards::cardFont(15, QFont::DemiBold), tokens.text, row);
    title->setObjectName(QStringLiteral("htmlTitle"));
    header->addWidget(title, 1, Qt::AlignVCenter);
    QToolButton* open = iconButton(QStringLiteral("htmlOpen"), QStringLiteral("open_in_new"),
                                   QStringLiteral("Open in new tab"), row);
    // m_document is read at the click, so after setPayload() the button opens the new page without
    // being made again. The copy button below works the same way.
    connect(open, &QToolButton::clicked, this, [this] { openHtmlInNewTab(m_state, m_document); });
    header->addWidget(open, 0, Qt::AlignVCenter);
    QToolButton* copy = iconButton(QStringLiteral("htmlCopy"), QStringLiteral("content_copy_rounded"),
                                   QStringLiteral("Copy HTML"), row);
    connect(copy, &QToolButton::clicked, this, [this] {
        m_state.copyText(m_document, ui::whileShown(this, [this](bool copied) {
                             NoticeHost* host = NoticeHost::find(this);
                             if (copied && host)
                                 host->post(Notice{QStringLiteral("HTML copied"), 380, 1000, {}, {}});
                         }));
    });
    header->addWidget(copy, 0, Qt::AlignVCenter);
    return row;
}

qreal HtmlCard::heightFor(const Json& payload) {
    if (!payload.is_object()) return defaultHeight;
    const auto it = payload.find("height");
    // A height that is not a number is read as no height.
    if (it == payload.end() || !it->is_number()) return defaultHeight;
    // A height of 50 becomes 80, 5000 becomes 2000, and 640.5 passes through, to be rounded to 641
    // by the frame.
    return std::clamp(it->get<double>(), minHeight, maxHeight);
}
