// Renders every registered view in the light and the dark theme into PNG files and writes an index
// page that shows them all. Exits non-zero when a picture is blank (a single colour).
#include "Gallery.h"

#include "theme/KeltoThemeX.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <cstdio>

namespace {

// Space left on each side of a picture, in the panel colour, so a view's own edge stays visible.
constexpr int margin = 16;

// Draws one entry in the theme that is current at the call, so main() must apply the theme first.
// The view belongs to this function, which deletes it once the grab and the mask are copied.
QImage render(const gallery::Entry& entry) {
    QWidget* view = gallery::present(entry);
    const QPixmap shot = view->grab();
    // A window cut to a shape shows only that shape on a desktop; a grab has every pixel.
    const QRegion shape = view->mask();
    delete view;
    // A grab on a scaled display has more pixels than the view's size. At a ratio of 2, a 720x600
    // view gives 1440x1200, which is divided back to 720x600 and becomes 752x632 with the margins.
    QImage out(shot.size() / shot.devicePixelRatio() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    out.fill(KeltoThemeX::tokens().panel);
    QPainter p(&out);
    if (!shape.isEmpty()) p.setClipRegion(shape.translated(margin, margin));
    p.drawPixmap(margin, margin, shot);
    return out;
}

// Flattens the name into one folder: "work/tasks" in the dark theme becomes "work-tasks-dark.png".
// Names that differ only in a slash against a dash would share a file.
QString fileName(const QString& name, const QString& theme) {
    QString slug = name;
    slug.replace(QLatin1Char('/'), QLatin1Char('-'));
    return slug + QLatin1Char('-') + theme + QStringLiteral(".png");
}

} // namespace

// Returns 0 when all went well, 1 when a picture could not be saved or was blank, and 2 when the
// folder or the index could not be written.
int main(int argc, char** argv) {
    // The page previews' engine needs shared drawing contexts; the test machine has no GPU and no
    // sandbox.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("DIR"), QStringLiteral("gallery"));
    parser.addOption(outOption);
    const QCommandLineOption onlyOption(QStringLiteral("only"),
                                        QStringLiteral("Draw only the entries whose name starts so."),
                                        QStringLiteral("PREFIX"));
    parser.addOption(onlyOption);
    parser.process(app);
    // Fixes the default locale, so dates and numbers formatted through it do not vary with the
    // machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const QDir out(parser.value(outOption));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 2;
    }
    gallery::registerAll();

    QString html = QStringLiteral(
        "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Morvik gallery</title>"
        "<style>body{font-family:sans-serif;margin:24px;background:#f4f4f5}"
        "section{margin-bottom:32px}h2{font-size:15px}"
        "img{margin-right:16px;vertical-align:top;border:1px solid #ccc}</style></head><body>\n"
        "<h1>Morvik gallery</h1>\n");
    int written = 0;
    int failed = 0;
    for (const auto& entry : gallery::entries()) {
        // Without --only the prefix is empty, which every name starts with, so all entries are
        // drawn.
        if (!entry.name.startsWith(parser.value(onlyOption))) continue;
        html += QStringLiteral("<section><h2>%1</h2>").arg(entry.name.toHtmlEscaped());
        for (const auto& [theme, brightness] : {std::pair{QStringLiteral("light"), Brightness::Light},
                                                std::pair{QStringLiteral("dark"), Brightness::Dark}}) {
            // Applied before render() builds the view, so each theme gets a newly made view and
            // not a recoloured one.
            KeltoThemeX::apply(buildTheme(brightness, QStringLiteral("default"), false));
            const QImage image = render(entry);
            const QString file = fileName(entry.name, theme);
            if (!image.save(out.filePath(file))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
                ++failed;
                continue;
            }
            // A blank picture counts as failed but still goes into the index, where it can be
            // looked at.
            if (gallery::blank(image)) {
                std::fprintf(stderr, "blank: %s\n", qPrintable(file));
                ++failed;
            }
            ++written;
            html += QStringLiteral("<img src=\"%1\" alt=\"%2 (%3)\">")
                        .arg(file, entry.name.toHtmlEscaped(), theme);
        }
        html += QStringLiteral("</section>\n");
    }
    html += QStringLiteral("</body></html>\n");
    QFile index(out.filePath(QStringLiteral("index.html")));
    // The index is replaced on each run and lists only the entries drawn this time, while pictures
    // from earlier runs stay in the folder.
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || index.write(html.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the index\n");
        return 2;
    }
    index.close();
    std::printf("%d pictures in %s\n%d passed, %d failed\n", written, qPrintable(out.absolutePath()),
                written - failed, failed);
    return failed ? 1 : 0;
}
