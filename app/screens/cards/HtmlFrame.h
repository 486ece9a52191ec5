#pragma once

#include <QString>
#include <QWidget>

class AppState;

// The page of an HTML preview at a fixed height: the engine's view where one is available,
// otherwise (test mode) a plain box that offers to copy the document.
class HtmlFrame : public QWidget {
    Q_OBJECT
public:
    HtmlFrame(AppState& state, const QString& html, qreal height, QWidget* parent = nullptr);

    // False in test mode: no engine is loaded there.
    static bool hasWebView();

    // A different document is loaded in place; the same one changes nothing.
    void setHtml(const QString& html);
    // Only resizes; the page is not loaded again.
    void setFrameHeight(qreal height);
    QString html() const { return m_html; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& m_state;
    QString m_html;
    QWidget* m_web = nullptr;
};
