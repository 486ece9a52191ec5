#pragma once

#include "base/Json.h"

#include <QString>
#include <QWidget>

class AppState;
class HtmlFrame;

// The full page of an agent's HTML text: a text with its own html element stays as it is, any
// other text goes into the body of a plain page.
QString htmlDocumentFor(const QString& text);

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

    // The frame height of a payload: a number clamped to 80…2000, otherwise 360.
    static qreal heightFor(const Json& payload);
    QString document() const { return m_document; }

private:
    AppState& m_state;
    QString m_document;
    HtmlFrame* m_frame;
};
