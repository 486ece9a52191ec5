#include "HtmlFrame.h"

#include "CardParts.h"
#include "platform/TestMode.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WebSurface.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Inner corner of the card's rounded frame (10, less its one-pixel border).
constexpr qreal cornerRadius = 9;

// The engine's page, made the first time the frame is shown.
class WebFrame : public QWidget {
public:
    WebFrame(const QString& html, QWidget* parent)
        : QWidget(parent)
        , m_html(html) {
        setObjectName(QStringLiteral("htmlWebFrame"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void setHtml(const QString& html) {
        if (html == m_html) return;
        m_html = html;
        if (m_c) m_c->showHtml(m_html);
    }

    void setBackground(const QColor& color) {
        if (color == m_background) return;
        m_background = color;
        if (m_c) m_c->setBackground(m_background);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_c || m_failed) return;
        WebSurfaceFactory* factory = ui::webSurfaces();
        m_c = factory ? factory->createSurface(this) : nullptr;
        m_failed = !m_c;
        if (!m_c) return;
        m_c->setObjectName(QStringLiteral("htmlWebSurface"));
        layout()->addWidget(m_c);
        // Before the page: no white flash in a dark card.
        m_c->setBackground(m_background);
        m_c->showHtml(m_html);
    }

private:
    QString m_html;
    QColor m_background = Qt::white;
    QPointer<WebSurface> m_c;
    bool m_failed = false;
};

// The stand-in for the page where no engine runs. A frame too short for the icon shows only the
// text and the button.
class Placeholder : public QWidget {
public:
    static constexpr int iconFrom = 120;

    Placeholder(AppState& state, HtmlFrame* frame)
        : QWidget(frame) {
        setObjectName(QStringLiteral("htmlPlaceholder"));
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        setAutoFillBackground(true);
        ui::tint(this, QPalette::Window, tokens.surfaceAlt);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(6);
        layout->addStretch(1);
        m_icon = cards::iconLabel(QStringLiteral("web"), tokens.textMuted, 28, this);
        m_icon->setObjectName(QStringLiteral("htmlPlaceholderIcon"));
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        QLabel* text = cards::textLabel(QStringLiteral("Preview available in the web and Mac apps"), 13,
                                        QFont::Normal, tokens.textSecondary, this);
        text->setObjectName(QStringLiteral("htmlPlaceholderText"));
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        auto* copy = new IconButton(QStringLiteral("htmlPlaceholderCopy"), QString(),
                                    {.icon = QStringLiteral("content_copy_rounded"),
                                     .ink = ui::accentOf,
                                     .iconSide = 16,
                                     .side = 0,
                                     .text = QStringLiteral("Copy HTML"),
                                     .textInk = ui::accentOf,
                                     .font = cards::cardFont(13, QFont::Medium),
                                     .pointer = false},
                                    this);
        QObject::connect(copy, &QToolButton::clicked, this,
                         [&state, frame] { state.copyText(frame->html()); });
        layout->addWidget(copy, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_icon->setVisible(height() >= iconFrom);
    }

private:
    QLabel* m_icon;
};

// One rounded corner of the page. The engine's view cannot be clipped smoothly (a mask has
// jagged edges), so the card is drawn again over the corner outside the page's rounded edge,
// smoothed: its fill and the border that runs there.
class Corner : public QWidget {
public:
    Corner(QWidget* frame)
        : QWidget(frame) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QRectF page(parentWidget()->rect());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pos());
        QPainterPath outside;
        outside.addRect(QRectF(geometry()));
        QPainterPath inside;
        inside.addRoundedRect(page, cornerRadius, cornerRadius);
        p.fillPath(outside.subtracted(inside), t.bg);
        // The card's border runs a pixel outside the page, rounded one pixel wider.
        p.setPen(QPen(t.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(page.adjusted(-0.5, -0.5, 0.5, 0.5), cornerRadius + 1, cornerRadius + 1);
    }
};

} // namespace

HtmlFrame::HtmlFrame(AppState& state, const QString& html, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_html(html) {
    setObjectName(QStringLiteral("htmlFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (hasWebView()) {
        m_web = new WebFrame(html, this);
        layout->addWidget(m_web);
    } else {
        m_placeholder = new Placeholder(m_state, this);
        layout->addWidget(m_placeholder);
        // The stand-in holds nothing of its own, so a new theme simply draws it anew.
        ui::followTheme(this, [this] {
            QWidget* fresh = new Placeholder(m_state, this);
            delete this->layout()->replaceWidget(m_placeholder, fresh);
            delete m_placeholder;
            m_placeholder = fresh;
            // The corners stay drawn over the page, as over the stand-in they were raised above.
            for (QWidget* corner : std::as_const(m_corners))
                corner->raise();
        });
    }
    for (int i = 0; i < 4; ++i)
        m_corners << new Corner(this);
    setFrameHeight(height);
}

void HtmlFrame::setPageBackground(const QColor& color) {
    if (m_web) static_cast<WebFrame*>(m_web)->setBackground(color);
}

bool HtmlFrame::hasWebView() {
    return !testModeOn();
}

void HtmlFrame::setHtml(const QString& html, const QString& shown) {
    if (html != m_html) {
        m_html = html;
        ++m_loads;
    }
    if (m_web) static_cast<WebFrame*>(m_web)->setHtml(shown.isEmpty() ? html : shown);
}

void HtmlFrame::setFrameHeight(qreal height) {
    setFixedHeight(int(std::lround(height)));
}

void HtmlFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = int(std::ceil(cornerRadius)) + 1;
    const QPoint places[] = {
        {0, 0}, {width() - side, 0}, {0, height() - side}, {width() - side, height() - side}};
    for (int i = 0; i < 4; ++i) {
        m_corners[i]->setGeometry(QRect(places[i], QSize(side, side)));
        m_corners[i]->raise();
    }
}
