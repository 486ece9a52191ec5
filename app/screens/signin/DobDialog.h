#pragma once

#include <QDialog>

// Why the sign-up asks for the date of birth.
class DobDialog : public QDialog {
    Q_OBJECT
public:
    explicit DobDialog(QWidget* parent = nullptr);
};
