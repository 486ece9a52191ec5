#pragma once

#include <QString>
#include <QTextDocument>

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

// A tooltip that shows `text` as it is: tooltips read markup whenever a text looks like it.
QString plainTip(const QString& text);

} // namespace ui
