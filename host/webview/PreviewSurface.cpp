/*
 * Hosts a preview page, made on the shared profile, in a web view that fills the widget.
 */
#include "PreviewSurface.h"

#include "PreviewPage.h"
#include "PreviewProfile.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

PreviewSurface::PreviewSurface(QWidget* parent)
    : WebSurface(parent)
    , m_view(new QWebEngineView(this))
    , m_page(new PreviewPage(PreviewProfile::shared(), m_view)) {
    m_view->setObjectName(QStringLiteral("previewWebView"));
    m_view->setPage(m_page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void PreviewSurface::showHtml(const QString& html) {
    // The empty base URL leaves relative links in the HTML with nothing to resolve against.
    m_page->setHtml(html, QUrl());
}

void PreviewSurface::setBackground(const QColor& color) {
    m_page->setBackgroundColor(color);
}
