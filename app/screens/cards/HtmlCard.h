#pragma once

#include "base/Json.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class AppState;
class HtmlFrame;
class QVBoxLayout;

// The colours a page made from a fragment is shown in: the card's own, so that in the dark theme
// it is a dark page rather than a white box.
struct PageColors {
    bool dark = false;
    QColor background;
    QColor text;
};

// The full page of an agent's HTML text: a text with its own html element stays as it is, any
// other text goes into the body of a plain page, in `colors` when given (else in the browser's).
QString htmlDocumentFor(const QString& text, const std::optional<PageColors>& colors = std::nullopt);

// Creates a new file for the document in `folder`, exclusively (never through an existing name or
// link), readable only by the user: "preview-<ms>.html", or with "-2", "-3"… before ".html" when
// that name is taken. Its path, or empty on any failure.
QString writePreviewFile(const QString& folder, const QString& document, qint64 msSinceEpoch);

// Writes the document into the private temporary folder and opens the file in the default
// browser. Each call makes a new file; failures open nothing and are not reported.
void openHtmlInNewTab(AppState& state, const QString& document);

// An agent-made page ("html", "height", "title"): a header with the title and the open and copy
// buttons above the page in a rounded frame of the payload's height.
class HtmlCard : public QWidget {
    Q_OBJECT
public:
    HtmlCard(AppState& state, const Json& payload, QWidget* parent = nullptr);

    // The card sent again: a different page loads in the same frame, a new height only resizes it.
    void setPayload(const Json& payload);

    // The frame height of a payload: a number clamped to 80…2000, otherwise 360.
    static qreal heightFor(const Json& payload);
    QString document() const { return m_document; }

private:
    QWidget* makeHeader();
    void restyle();
    // The page in the theme's colours, and what shows behind it before it is drawn.
    QString shownDocument() const;
    QColor pageBackground() const;

    AppState& m_state;
    QString m_text;
    QString m_document;
    QString m_title;
    QVBoxLayout* m_layout;
    QWidget* m_header;
    HtmlFrame* m_frame;
};
