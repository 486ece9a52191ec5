/*
 * Registers the pictures of the basic building blocks: icons, text, chips, switches, frames,
 * images, dialogs and notices. Each builder makes its parts by hand with fixed text, under a page
 * without a parent that the caller will own. No app state is involved, and only the network image
 * needs the fake service, for its one loaded picture. label() and column() keep fonts and spacing
 * alike across the pages.
 */
#include "Gallery.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/CardFrame.h"
#include "ui/Chip.h"
#include "ui/ConfirmDialog.h"
#include "ui/EmptyState.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/NetworkImage.h"
#include "ui/Notices.h"
#include "ui/PageFrame.h"
#include "ui/PictureDialog.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/Texts.h"
#include "ui/Themed.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Wraps by default, so a long text grows downwards and does not force the page wider; callers that
// need one line switch it off. The parent owns the label.
QLabel* label(const QString& text, int px, QWidget* parent, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::textFont(px, weight));
    l->setWordWrap(true);
    return l;
}

// Paints a small landscape in code, so the picture dialog has an image at once, without a file or
// a request.
QImage samplePicture() {
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x3b, 0x82, 0xf6));
    sky.setColorAt(1, QColor(0xfd, 0xe6, 0x8a));
    // Must cover the whole image and come first: a new QImage holds undefined pixels until they
    // are painted.
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0x16, 0x65, 0x34));
    // No outline, so the hills are plain shapes without a dark edge.
    p.setPen(Qt::NoPen);
    // The centre lies below the image's bottom edge at 300, so only the top of the ellipse shows:
    // 330 - 120 = 210, a hill from row 210 down.
    p.drawEllipse(QPoint(140, 330), 260, 120);
    p.setBrush(QColor(0x15, 0x80, 0x3d));
    // Starts at row 230 (340 - 110) and is painted later, so it covers the first hill where they
    // overlap.
    p.drawEllipse(QPoint(400, 340), 220, 110);
    return image;
}

// Gives `page` a vertical layout and returns the same page, so a new widget can be passed in
// directly. The layout is always a QVBoxLayout, which the casts further down depend on.
QWidget* column(QWidget* page, int margin = 0) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(12);
    return page;
}

} // namespace

namespace gallery {

void registerKit() {
    add(
        QStringLiteral("kit/icons"),
        [] {
            auto* page = new QWidget;
            auto* grid = new QGridLayout(page);
            const QStringList names = {QStringLiteral("check_circle"),
                                       QStringLiteral("auto_awesome_outlined"),
                                       QStringLiteral("bar_chart_rounded"),
                                       QStringLiteral("shopping_bag_outlined"),
                                       QStringLiteral("map_outlined"),
                                       QStringLiteral("fact_check_outlined"),
                                       QStringLiteral("list_alt"),
                                       QStringLiteral("newspaper"),
                                       QStringLiteral("insights_outlined"),
                                       QStringLiteral("attach_file"),
                                       QStringLiteral("event"),
                                       QStringLiteral("mail_outline"),
                                       QStringLiteral("notes"),
                                       QStringLiteral("edit_note_outlined"),
                                       QStringLiteral("photo_library_outlined"),
                                       QStringLiteral("folder_open_outlined")};
            for (int i = 0; i < names.size(); ++i) {
                auto* glyph = new QLabel(page);
                // Every third glyph, from the first on, takes the accent colour and the others the
                // text colour, so both inks show in each theme.
                ui::themedIcon(glyph, names[i], ui::ink(i % 3 ? &KeltoTokens::text : &KeltoTokens::accent),
                               24);
                auto* name = label(names[i], 11, page);
                // Icon names are single words to the layout; kept on one line, they set the width
                // of their column.
                name->setWordWrap(false);
                // Each icon takes two grid rows, the glyph above its name, four icons across. Icon
                // 6 goes to row 2, column 2 (6 / 4 = 1, 6 % 4 = 2), and its name to row 3. The
                // sixteen names fill eight rows.
                grid->addWidget(glyph, (i / 4) * 2, i % 4, Qt::AlignHCenter);
                grid->addWidget(name, (i / 4) * 2 + 1, i % 4, Qt::AlignHCenter);
            }
            return page;
        },
        QSize(640, 300));

    add(
        QStringLiteral("kit/typography"),
        [] {
            auto* page = column(new QWidget);
            page->layout()->addWidget(
                label(QStringLiteral("Section title 22 semi-bold"), 22, page, QFont::DemiBold));
            page->layout()->addWidget(
                label(QStringLiteral("Card title 15 weight 600"), 15, page, QFont::DemiBold));
            page->layout()->addWidget(label(
                QStringLiteral("Body text at 14: the quick brown fox jumps over the lazy dog."), 14, page));
            // Not made with label(), which would set the text font in place of the fixed-pitch
            // one.
            auto* mono = new QLabel(QStringLiteral("$ git status --short   # fixed-pitch 13"), page);
            mono->setFont(ui::monoFont(13));
            page->layout()->addWidget(mono);
            // A fixed date and size, passed through the app's own formatters: the picture shows
            // their real output and does not change from day to day.
            page->layout()->addWidget(label(QStringLiteral("Muted 12: ") +
                                                ui::dateTimeText(QDateTime(QDate(2026, 3, 5), QTime(15, 7))) +
                                                QStringLiteral(" · ") + ui::fileSizeText(5000000),
                                            12, page));
            return page;
        },
        QSize(520, 220));

    add(
        QStringLiteral("kit/chips"),
        [] {
            auto* page = new QWidget;
            auto* row = new QHBoxLayout(page);
            // Four chips side by side: with an icon, selected, without an icon, and disabled.
            row->addWidget(new Chip(QStringLiteral("Travel"), QStringLiteral("flight"), page));
            auto* selected = new Chip(QStringLiteral("Finance"), QStringLiteral("account_balance"), page);
            selected->setSelected(true);
            row->addWidget(selected);
            row->addWidget(new Chip(QStringLiteral("Plain chip"), {}, page));
            auto* off = new Chip(QStringLiteral("Disabled"), QStringLiteral("block"), page);
            off->setEnabled(false);
            row->addWidget(off);
            // Takes up the spare width, so the chips keep their own size at the left.
            row->addStretch();
            return page;
        },
        QSize(520, 60));

    add(
        QStringLiteral("kit/switches-and-segments"),
        [] {
            auto* page = column(new QWidget);
            auto* switches = new QHBoxLayout;
            auto* on = new Switch(page);
            on->setChecked(true);
            // On and disabled at once, to show that a locked switch still tells its value.
            auto* locked = new Switch(page);
            locked->setChecked(true);
            locked->setEnabled(false);
            switches->addWidget(new Switch(page));
            switches->addWidget(on);
            switches->addWidget(locked);
            switches->addStretch();
            // QWidget::layout() gives a plain QLayout, which has no addLayout(); the cast holds
            // because column() made the layout.
            static_cast<QVBoxLayout*>(page->layout())->addLayout(switches);
            // The ids equal the positions, so the 1 after the list means "Light" either way. This
            // is only the control's own choice and does not switch the gallery's theme.
            page->layout()->addWidget(new SegmentedControl(
                {{0, QStringLiteral("System")}, {1, QStringLiteral("Light")}, {2, QStringLiteral("Dark")}}, 1,
                page));
            return page;
        },
        QSize(360, 110));

    add(
        QStringLiteral("kit/card-frame"),
        [] {
            auto* card = new CardFrame;
            auto* header = new QHBoxLayout;
            auto* glyph = new QLabel(card);
            ui::themedIcon(glyph, QStringLiteral("fact_check_outlined"), ui::ink(&KeltoTokens::accent), 16);
            header->addWidget(glyph);
            // The stretch of 1 gives the title all the width that the glyph leaves, so the two
            // stay together at the left.
            header->addWidget(label(QStringLiteral("Trip facts"), 15, card, QFont::DemiBold), 1);
            // The header has no parent until it is added here; the frame's content layout then
            // owns it.
            card->content()->addLayout(header);
            card->content()->addWidget(label(QStringLiteral("Flight    AI 302 · Mar 5 3:07 PM"), 14, card));
            card->content()->addWidget(label(QStringLiteral("Hotel     Harbour View, 3 nights"), 14, card));
            return card;
        },
        QSize(420, 130));

    add(
        QStringLiteral("kit/busy-and-empty"),
        [] {
            auto* page = column(new QWidget);
            auto* row = new QHBoxLayout;
            // Two sizes next to each other, to show that the ring's line and shape hold up when it
            // is scaled.
            row->addWidget(new BusyRing(20, page));
            row->addWidget(new BusyRing(32, page));
            row->addStretch();
            static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
            page->layout()->addWidget(new EmptyState(QStringLiteral("No reminders yet"), page));
            return page;
        },
        QSize(420, 170));

    add(
        QStringLiteral("kit/page-frame"),
        [] {
            auto* page = new PageFrame(QStringLiteral("Work"));
            auto* action = new Chip(QStringLiteral("Refresh"), QStringLiteral("refresh"), page);
            page->actions()->addWidget(action);
            // The frame's body gets a widget of its own, so the margin of 24 belongs to this
            // content and not to the frame.
            auto* body = new QWidget(page);
            column(body, 24);
            body->layout()->addWidget(new EmptyState(QStringLiteral("Nothing waiting for you"), body));
            // Keeps the empty state at the top; without it, the layout would hand the spare height
            // to the widget.
            static_cast<QVBoxLayout*>(body->layout())->addStretch();
            page->body()->addWidget(body);
            return page;
        },
        QSize(640, 260));

    add(
        QStringLiteral("kit/network-image"),
        [] {
            auto* page = new QWidget;
            auto* row = new QHBoxLayout(page);
            // Never given an address, so it stays as it is before any picture arrives.
            auto* loading = new NetworkImage(page);
            loading->setFixedSize(160, 110);
            loading->setRadius(10);
            auto* failed = new NetworkImage(page);
            failed->setFixedSize(160, 110);
            failed->setRadius(10);
            failed->setUrl(QUrl(QStringLiteral("file:///nothing.png"))); // refused: the failure placeholder
            auto* loaded = new NetworkImage(page);
            loaded->setFixedSize(160, 110);
            loaded->setRadius(10);
            // The only one of the three that loads: the gallery's own service sends the picture,
            // so no outside network is needed.
            loaded->setUrl(QUrl(fixturePicture(QStringLiteral("city.jpg"))));
            row->addWidget(loading);
            row->addWidget(failed);
            row->addWidget(loaded);
            row->addStretch();
            return page;
        },
        QSize(560, 130));

    add(
        QStringLiteral("kit/picture-dialog"),
        [] {
            // Has no parent, like every view here. The picture is 480 by 300, smaller than the
            // view's 560 by 420, which leaves room around it.
            auto* dialog = new PictureDialog(samplePicture());
            return dialog;
        },
        QSize(560, 420));

    // Registered without a size, so the dialog is shown at its own size hint.
    add(QStringLiteral("kit/confirm-dialog"), [] {
        return new ConfirmDialog(nullptr, QStringLiteral("Delete account"),
                                 QStringLiteral("This removes your chats, files and memory for good."),
                                 QStringLiteral("Delete"), true, QStringLiteral("DELETE"));
    });

    add(
        QStringLiteral("kit/notice"),
        [] {
            auto* page = new QWidget;
            // Sized before the host is made and the notice posted, so the notice is placed on a
            // page that already has its final size.
            page->resize(520, 160);
            auto* host = new NoticeHost(page);
            // Same construction as the page above: the host is a child of the page and goes away
            // with it.
            host->post({QStringLiteral("Copied \u2705 \U0001F44D"), 380, 60000, {}, {}});
            return page;
        },
        QSize(520, 160));

    add(
        QStringLiteral("kit/notice-with-action"),
        [] {
            auto* page = new QWidget;
            page->resize(560, 160);
            auto* host = new NoticeHost(page);
            // The action needs a callback as well as a label; this one does nothing, as the
            // picture only shows the button.
            host->post({QStringLiteral("Chat archived"), 460, 60000, QStringLiteral("Undo"), [] {}});
            return page;
        },
        QSize(560, 160));
}

} // namespace gallery
