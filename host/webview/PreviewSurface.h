#pragma once

#include "ui/WebSurface.h"

class PreviewPage;
class QWebEngineView;

// A preview page in an engine view, filling the surface; wheel and drags inside it go to the page.
class PreviewSurface : public WebSurface {
public:
    explicit PreviewSurface(QWidget* parent = nullptr);

    void showHtml(const QString& html) override;
    void setBackground(const QColor& color) override;
    PreviewPage* page() const { return m_page; }

private:
    QWebEngineView* m_view;
    PreviewPage* m_page;
};
