#include "KeltoApp.h"

#include <QWidget>

QWidget* startApp(QWidget* parent) { return new QWidget(parent); }
