/*
 * Draws the update banner and the blocking update gate in three situations each: an offer, an
 * installation under way and a failure. Small builders make the view state, all starting from the
 * same sample update, and banner() or gate() hands that state to the widget through refresh().
 * Nothing is downloaded or installed, as the widgets only get prepared values.
 */
#include "Gallery.h"

#include "screens/updates/UpdateBanner.h"
#include "screens/updates/UpdateGate.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

AppUpdate sample(bool required, const QString& notes) {
    AppUpdate update;
    update.version = QStringLiteral("1.4.2");
    update.build = 57;
    update.url = QStringLiteral("https://downloads.example.test/morvik-1.4.2-linux.zip");
    update.notes = notes;
    update.required = required;
    return update;
}

const QString notes =
    QStringLiteral("Faster thread loading, dictation in more apps and a fix for notices that "
                   "stayed on screen after the window was closed.");
const QString failure =
    QStringLiteral("This copy of Morvik cannot replace itself here; the installer is downloading instead.");

// The plain offer, and the base of the two states below: each copies it and sets one field, so a
// change here reaches all six pictures.
UpdateViewState offered(bool required, const QString& text = notes) {
    return {sample(required, text), false, std::nullopt, std::nullopt};
}

// `progress` is a fraction of one: the entries pass 0.125 and 0.42, an eighth and 42 percent.
UpdateViewState installing(bool required, double progress) {
    UpdateViewState view = offered(required);
    view.progress = progress;
    return view;
}

UpdateViewState failed(bool required) {
    // Progress is left as offered() made it, so the failure is shown without a running
    // installation.
    UpdateViewState view = offered(required);
    view.error = failure;
    return view;
}

QWidget* banner(const UpdateViewState& view) {
    auto* strip = new UpdateBanner;
    // As wide as a shell; its height is the strip's own.
    strip->setMinimumWidth(900);
    strip->refresh(view);
    return strip;
}

// The gate over a stand-in page, so that the layer's near-opaque cover shows.
QWidget* gate(const UpdateViewState& view) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("The page underneath"), page));
    layout->addStretch();
    auto* cover = new UpdateGate(page);
    cover->refresh(view);
    return cover;
}

} // namespace

namespace gallery {

void registerUpdates() {
    // Shared by the three gates, which cover a whole window; the banners are added without a size.
    const QSize window(720, 600);
    add(QStringLiteral("updates/banner-optional"), [] { return banner(offered(false)); });
    add(QStringLiteral("updates/banner-installing"), [] { return banner(installing(false, 0.125)); });
    add(QStringLiteral("updates/banner-failed"), [] { return banner(failed(false)); });
    add(
        QStringLiteral("updates/gate"), [] { return gate(offered(true)); }, window);
    add(
        QStringLiteral("updates/gate-installing"), [] { return gate(installing(true, 0.42)); }, window);
    add(
        QStringLiteral("updates/gate-failed"), [] { return gate(failed(true)); }, window);
}

} // namespace gallery
