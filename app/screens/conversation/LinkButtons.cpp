/*
 * Turns a list of links into a wrapping row of chips, each captioned by label() and opening its
 * link through the app state when clicked.
 */
#include "screens/conversation/LinkButtons.h"

#include "state/AppState.h"
#include "ui/Chip.h"
#include "ui/WrapLayout.h"

#include <QUrl>

LinkButtons::LinkButtons(AppState& state, const QStringList& links, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("linkButtons"));
    auto* layout = new WrapLayout(8, 6, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& link : links) {
        auto* button = new Chip(label(link), QStringLiteral("open_in_new"), this);
        button->setObjectName(QStringLiteral("linkButton"));
        // The link is captured by value because the list belongs to the caller; the state is
        // captured by reference and must outlive the buttons.
        connect(button, &Chip::clicked, this, [&state, link] {
            const QString scheme = QUrl(link).scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) state.openUrl(link);
        });
        layout->addWidget(button);
    }
}

QString LinkButtons::label(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    QString host = url.isValid() ? url.host() : QString();
    if (host.isEmpty()) return QStringLiteral("Open link");
    const qsizetype www = host.indexOf(QLatin1String("www."));
    if (www >= 0) host.remove(www, 4);
    return QStringLiteral("Open ") + host;
}
