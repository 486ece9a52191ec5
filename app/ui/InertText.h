#pragma once

#include <QFont>
#include <QString>
#include <QTextDocument>
#include <memory>

namespace ui {

// A text document that never fetches anything: a picture or style sheet named in its text reads
// neither the disk nor the network. A picture gets an empty stand-in, since a missing one makes the
// layout try its name as a file.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// What an inert document gets for a resource its text names: a blank picture for a picture,
// nothing for anything else.
QVariant inertResource(int type);

// A new document that reads rich text with the style sheet `css` over `font`, with no margin and
// no undo. A style sheet is read once per style and copied into each new document: reading it
// costs more than most of the short texts read with it. The document is `owner`'s child and asks
// it for the resources its text names: `owner` answers with an invokable
// loadResource(int, QUrl) that returns inertResource, so nothing is fetched.
std::unique_ptr<QTextDocument> styledDocument(const QString& css, const QFont& font, QObject* owner);

// A tooltip that shows `text` as it is: tooltips read markup whenever a text looks like it.
QString plainTip(const QString& text);

} // namespace ui
