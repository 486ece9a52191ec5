#pragma once

#include <QColor>
#include <QList>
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

    // A different document is loaded in place; the same one changes nothing. The engine loads
    // `shown` for it when given (the document in the theme's colours); html() stays the document.
    void setHtml(const QString& html, const QString& shown = {});
    // Only resizes; the page is not loaded again.
    void setFrameHeight(qreal height);
    // What shows before the page is drawn and where it draws no background of its own.
    void setPageBackground(const QColor& color);
    QString html() const { return m_html; }
    // Documents this frame was given to show, the first one included.
    int loads() const { return m_loads; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& m_state;
    QString m_html;
    QWidget* m_web = nullptr;
    QList<QWidget*> m_corners;
    QWidget* m_placeholder = nullptr;
    int m_loads = 1;
};
