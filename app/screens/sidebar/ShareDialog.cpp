/*
 * Creates a share link for a chat and presents it in a modal dialog. The request comes first: the
 * dialog is built only once a link has arrived, and a failure leads to a notice instead. Both copy
 * buttons go through the same method, which puts the link on the clipboard through the app state
 * and confirms it with a toast. The state is held by reference and must outlive both the request
 * and the dialog.
 */
#include "ShareDialog.h"

#include "state/AppState.h"
#include "state/ShareCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Tint.h"
#include "ui/WhileShown.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ShareDialog::ShareDialog(AppState& state, const QString& link, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_link(link) {
    setObjectName(QStringLiteral("shareDialog"));
    setWindowTitle(QStringLiteral("Share chat"));
    setModal(true);
    const KeltoTokens& t = KeltoThemeX::tokens();

    auto* heading = new ui::PlainLabel(QStringLiteral("Share chat"), this);
    heading->setFont(ui::textFont(18, QFont::DemiBold));
    auto* note = new ui::PlainLabel(
        QStringLiteral("Anyone with the link can read a snapshot of this chat. Your files, "
                       "connected accounts and later messages stay private."),
        this);
    note->setWordWrap(true);
    note->setFont(ui::textFont(14));
    ui::setTextColor(note, t.textSecondary);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("shareBox"));
    box->setFrameShape(QFrame::StyledPanel);
    // The frame paints its Window colour, set in the next line, only with auto fill on.
    box->setAutoFillBackground(true);
    ui::tint(box, QPalette::Window, t.surfaceAlt);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 6, 6, 6);
    auto* linkLabel = new ui::PlainLabel(link, box);
    linkLabel->setObjectName(QStringLiteral("shareLink"));
    // The link is shown character by character and not read as markup.
    linkLabel->setTextFormat(Qt::PlainText);
    linkLabel->setFont(ui::textFont(13));
    linkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    linkLabel->setWordWrap(true);
    QToolButton* copyButton =
        IconButton::plain(QStringLiteral("shareCopy"), QStringLiteral("Copy link"), box);
    copyButton->setIcon(ui::icon(QStringLiteral("content_copy"), t.textSecondary, 18));
    boxRow->addWidget(linkLabel, 1);
    boxRow->addWidget(copyButton);
    connect(copyButton, &QToolButton::clicked, this, &ShareDialog::copy);

    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("shareDone"));
    // Buttons in a QDialog are auto-default unless told otherwise; with this off on both, Enter in
    // the dialog doesn't press one of them by itself.
    doneButton->setAutoDefault(false);
    doneButton->setFlat(true);
    auto* copyLink = new QPushButton(QStringLiteral("Copy link"), this);
    copyLink->setObjectName(QStringLiteral("shareCopyLink"));
    copyLink->setAutoDefault(false);
    ui::fillButton(copyLink, t.accent, t.bg, QStringLiteral("content_copy"));
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(copyLink, &QPushButton::clicked, this, [this] {
        // Copies before closing, while the dialog and its link are still in normal use.
        copy();
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(10);
    layout->addWidget(note);
    layout->addSpacing(14);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(doneButton);
    buttons->addWidget(copyLink);
    layout->addSpacing(18);
    layout->addLayout(buttons);
    // Limits the content to 460 wide: with side margins of 24 each the dialog stops at 508.
    setMaximumWidth(460 + layout->contentsMargins().left() + layout->contentsMargins().right());
}

void ShareDialog::copy() {
    // The notice goes to the window behind the dialog, which may close right after.
    QWidget* from = parentWidget() ? parentWidget() : this;
    m_state.copyText(m_link);
    ui::toast(from, QStringLiteral("Link copied"));
}

void showShareDialog(QWidget* context, AppState& state, const Thread& thread, std::function<void()> done) {
    sharing::shareThread(state, thread,
                         ui::whileShown(context, [context, &state, done](std::optional<QString> link) {
                             if (!link) {
                                 // No dialog opens on this path, so the completion callback has to
                                 // be run here.
                                 ui::toast(context, QStringLiteral("Could not create the link"));
                                 if (done) done();
                                 return;
                             }
                             // The parent is the context's top-level window, not the context, so
                             // the dialog and its toast belong to the whole window. The result
                             // code is ignored: the completion callback runs the same way
                             // whichever button closed the dialog.
                             ui::openDialog(new ShareDialog(state, *link, context->window()), [done](int) {
                                 if (done) done();
                             });
                         }));
}
