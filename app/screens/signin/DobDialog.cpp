/*
 * Explains in a small dialog why the birth date is asked for. It is built entirely in the
 * constructor: a wrapped title, a wrapped text and one button that closes it. It holds no state
 * and reports nothing beyond the usual dialog result.
 */
#include "DobDialog.h"

#include "theme/KeltoThemeX.h"
#include "ui/BalancedLines.h"
#include "ui/DialogButton.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/Themed.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DobDialog::DobDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dobDialog"));
    setWindowTitle(QStringLiteral("Why we ask for your date of birth"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new ui::PlainLabel(QStringLiteral("Why we ask for your date of birth"), this);
    title->setObjectName(QStringLiteral("dobTitle"));
    title->setFont(ui::textFont(18, QFont::DemiBold));
    title->setWordWrap(true);
    auto* text = new ui::PlainLabel(
        QStringLiteral("It confirms you're old enough to use Morvik AI (13 or over), and it lets "
                       "answers about health, money, insurance and exams fit your age. It is "
                       "never shown to anyone."),
        this);
    text->setObjectName(QStringLiteral("dobText"));
    // The body size of every other dialog.
    text->setFont(ui::textFont(14));
    text->setWordWrap(true);
    ui::balanceLines(text);
    ui::themedTextColor(text, ui::ink(&KeltoTokens::textSecondary));
    auto* ok =
        ui::dialogButton(QStringLiteral("dobOk"), QStringLiteral("Got it"), ui::DialogRole::primary, this);
    // As the default button it also answers the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(text);
    // The alignment keeps the button at its own width instead of stretching it across the dialog.
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Caps the width, so the long text wraps into several lines.
    setMaximumWidth(420);
}
