#include "HtmlFrame.h"

#include "CardParts.h"
#include "platform/TestMode.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Icons.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WebSurface.h"

#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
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
        m_c->showHtml(m_html);
    }

private:
    QString m_html;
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
        auto* copy = new QToolButton(this);
        copy->setObjectName(QStringLiteral("htmlPlaceholderCopy"));
        copy->setAutoRaise(true);
        copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        copy->setText(QStringLiteral("Copy HTML"));
        copy->setIcon(ui::icon(QStringLiteral("content_copy_rounded"), tokens.accent, 16));
        copy->setIconSize(QSize(16, 16));
        copy->setFont(cards::cardFont(13, QFont::Medium));
        ui::setTextColor(copy, tokens.accent);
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
        });
    }
    setFrameHeight(height);
}

bool HtmlFrame::hasWebView() {
    return !testModeOn();
}

void HtmlFrame::setHtml(const QString& html) {
    if (html == m_html) return;
    m_html = html;
    ++m_loads;
    if (m_web) static_cast<WebFrame*>(m_web)->setHtml(html);
}

void HtmlFrame::setFrameHeight(qreal height) {
    setFixedHeight(int(std::lround(height)));
}

void HtmlFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
