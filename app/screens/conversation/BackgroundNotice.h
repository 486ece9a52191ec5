#pragma once

#include <QWidget>

// The line under a run that goes on in the background.
class BackgroundNotice : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundNotice(QWidget* parent = nullptr);
};
