#pragma once

class QWidget;

// App's entry point: builds the root view inside the host's main window.
QWidget* startApp(QWidget* parent);
