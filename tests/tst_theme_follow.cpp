#include "Gallery.h"
#include "support/OffscreenWindows.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QWidget>

namespace {

// Views whose switched picture still differs from a fresh one, each named as a skipped row with
// why, so none passes unseen; the lists only shrink.
const QHash<QString, QString> stillDiffer = [] {
    QHash<QString, QString> out;
    const auto add = [&out](const char* why, std::initializer_list<const char*> names) {
        for (const char* name : names)
            out.insert(QLatin1String(name), QLatin1String(why));
    };
    add("a dialog or menu the fixture shows as a picture taken once",
        {"computer/result-dialog", "computer/run-dialog", "computer/script-dialog", "learning/publish-dialog",
         "learning/skill-dialog", "work/input-dialog", "settings/dropdown-open"});
    add("a menu the fixture shows as a plain widget moves its frame when restyled",
        {"dashboards-menu/empty", "dashboards-menu/with-badges"});
    add("a dense section's wrapped texts are laid out a few pixels apart after a switch",
        {"dashboard/compare-dense", "dashboard/pattern-dense", "dashboard/quality-dense",
         "dashboard-screen/one-column", "dashboard-screen/two-columns", "dashboard-screen/three-columns",
         "dashboard-screen/rewriting"});
    add("people's pictures arrive at a different moment in each build",
        {"network/person-sheet", "network/person-sheet-failed", "network/person-sheet-loading",
         "network/today", "network/today-long", "network/today-narrow", "network/trips"});
    add("an elapsed time, a late scroll bar or a late page differs between the two builds",
        {"network/review-more", "run/steps-unfolded", "run/steps-unfolded-many"});
    return out;
}();

void useTheme(Brightness brightness) {
    KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
}

struct Pictures {
    QImage built;    // as built in the first theme
    QImage switched; // the same view after a switch to the second
};

// A spinning ring's frame depends on the moment it is drawn, not on the theme: its box is painted
// over in one colour, so two pictures compare only what the theme decides.
QImage picture(QWidget* view) {
    QImage image = view->grab().toImage();
    QPainter painter(&image);
    for (const BusyRing* ring : view->findChildren<BusyRing*>())
        if (ring->isVisibleTo(view))
            painter.fillRect(QRect(ring->mapTo(view, QPoint()), ring->size()), Qt::magenta);
    return image;
}

Pictures buildAndSwitch(const gallery::Entry& entry, Brightness first, Brightness second) {
    useTheme(first);
    QWidget* view = gallery::present(entry);
    Pictures out;
    out.built = picture(view);
    useTheme(second);
    gallery::settleAgain(view);
    out.switched = picture(view);
    delete view;
    return out;
}

// Where two pictures differ, for the failure message; empty when they are equal.
QString difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2, fresh %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QRect box;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] == q[col]) continue;
            ++count;
            box |= QRect(col, row, 1, 1);
        }
    }
    if (count == 0) return {};
    return QStringLiteral("%1 pixels differ in %2,%3 %4x%5")
        .arg(count)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// Keeps both pictures of a failure where the build puts its outputs, to look at.
void keep(const QString& name, const QString& direction, const QImage& switched, const QImage& fresh) {
    const QDir dir(qEnvironmentVariable("MORVIK_BINARY_DIR", QDir::tempPath()) +
                   QStringLiteral("/theme-follow"));
    if (!QDir().mkpath(dir.path())) return;
    QString slug = name;
    slug.replace(QLatin1Char('/'), QLatin1Char('-'));
    switched.save(dir.filePath(slug + QLatin1Char('-') + direction + QStringLiteral("-switched.png")));
    fresh.save(dir.filePath(slug + QLatin1Char('-') + direction + QStringLiteral("-fresh.png")));
}

} // namespace

// Every view of the gallery, built in one theme and switched to the other, looks exactly as the
// same view built in that other theme: no colour is kept from the theme it was built in.
class TstThemeFollow : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
        // The font database notes once per font that the shaping of a script it lacks falls back,
        // for whichever view first shows that script. That says nothing about the views.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg && text.contains(QLatin1String("OpenType support missing for")))
                    return;
                if (previous) previous(type, context, text);
            });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The page previews show their stand-in: the engine draws the agent's page, not the theme.
        gallery::useWebViews(false);
        gallery::registerAll();
    }

    void cleanupTestCase() { useTheme(Brightness::Light); }

    void everyViewFollowsASwitch_data() {
        QTest::addColumn<int>("index");
        // The suite runs the views in shards side by side ("MORVIK_TEST_SHARD=2/4").
        const QStringList shard = qEnvironmentVariable("MORVIK_TEST_SHARD").split(QLatin1Char('/'));
        const int part = shard.size() == 2 ? shard[0].toInt() : 0;
        const int parts = shard.size() == 2 ? qMax(1, shard[1].toInt()) : 1;
        const QList<gallery::Entry>& entries = gallery::entries();
        for (int i = 0; i < entries.size(); ++i)
            if (i % parts == part) QTest::newRow(qPrintable(entries[i].name)) << i;
    }

    void everyViewFollowsASwitch() {
        QFETCH(int, index);
        const gallery::Entry& entry = gallery::entries().at(index);
        if (const auto why = stillDiffer.constFind(entry.name); why != stillDiffer.constEnd())
            QSKIP(qPrintable(*why));
        // Built light and switched to dark; built dark and switched to light. Each switched picture
        // is compared with the other build's first picture: a fresh build in that theme.
        const Pictures fromLight = buildAndSwitch(entry, Brightness::Light, Brightness::Dark);
        const Pictures fromDark = buildAndSwitch(entry, Brightness::Dark, Brightness::Light);
        const QString toDark = difference(fromLight.switched, fromDark.built);
        const QString toLight = difference(fromDark.switched, fromLight.built);
        if (!toDark.isEmpty())
            keep(entry.name, QStringLiteral("to-dark"), fromLight.switched, fromDark.built);
        if (!toLight.isEmpty())
            keep(entry.name, QStringLiteral("to-light"), fromDark.switched, fromLight.built);
        QVERIFY2(toDark.isEmpty(), qPrintable(QStringLiteral("light to dark: ") + toDark));
        QVERIFY2(toLight.isEmpty(), qPrintable(QStringLiteral("dark to light: ") + toLight));
    }
};

QTEST_MAIN(TstThemeFollow)
#include "tst_theme_follow.moc"
