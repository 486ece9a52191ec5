#pragma once

#include <QStringList>
#include <QWidget>

class AppState;

// One outlined button per link of an answer, in a wrapping line; a button opens its link in the
// browser (web links only).
class LinkButtons : public QWidget {
    Q_OBJECT
public:
    LinkButtons(AppState& state, const QStringList& links, QWidget* parent = nullptr);

    // "Open " and the link's host without its first "www.", or "Open link" when it has none.
    static QString label(const QString& link);
};
