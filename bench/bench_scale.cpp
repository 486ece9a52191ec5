// How the views' time and peak memory grow with what the service sends: each shape is built at
// 1x, 2x and 4x its base size, each size in a child process of its own so that its peak resident
// memory is its own. A shape whose cost grows linearly doubles from one size to the next.
//   bench_scale [shape...]   (run with QT_QPA_PLATFORM=offscreen)
#include "base/LocalZone.h"
#include "models/ChatMessage.h"
#include "screens/cards/CardView.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/MessageRow.h"
#include "support/StateTestBed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int viewWidth = 720;
// A size that takes longer than this is stopped and reported as such.
constexpr int limitSeconds = 60;

QString repeated(const QString& piece, int n) {
    QString out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

QString nestedList(int depth) {
    QString out;
    for (int i = 0; i < depth; ++i)
        out += QString(i * 2, u' ') + QStringLiteral("- item\n");
    return out;
}

QString nestedQuotes(int depth) {
    return repeated(QStringLiteral(">"), depth) + QStringLiteral(" deep\n");
}

QString oneLineList(int depth) {
    return repeated(QStringLiteral("- "), depth) + QStringLiteral("x\n");
}

QString paragraphs(int n) {
    return repeated(QStringLiteral("A short paragraph.\n\n"), n);
}

QString longParagraph(int kb) {
    return repeated(QStringLiteral("word "), kb * 1024 / 5);
}

Json chartOf(int points) {
    Json values = Json::array();
    Json labels = Json::array();
    for (int i = 0; i < points; ++i) {
        values.push_back(double((i * 7919) % 1000) - 300.0);
        labels.push_back("p" + std::to_string(i));
    }
    return Json{{"type", "line"},
                {"title", "Points"},
                {"labels", labels},
                {"series", Json::array({{{"name", "a"}, {"values", values}}})}};
}

Json formOf(int fields) {
    Json list = Json::array();
    for (int i = 0; i < fields; ++i)
        list.push_back(
            {{"id", "f" + std::to_string(i)}, {"label", "Field " + std::to_string(i)}, {"type", "text"}});
    return Json{{"id", "form"}, {"title", "Form"}, {"fields", list}};
}

Json statsOf(int entries) {
    Json list = Json::array();
    for (int i = 0; i < entries; ++i)
        list.push_back({{"label", "Figure " + std::to_string(i)}, {"value", std::to_string(i * 3)}});
    return Json{{"title", "Stats"}, {"stats", list}};
}

// Lays `view` out at the column's width and paints it once, as the first frame would.
void showOnce(QWidget& window) {
    window.resize(viewWidth, 800);
    window.show();
    if (QLayout* layout = window.layout()) layout->activate();
    QImage frame(viewWidth, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    window.render(&painter);
}

void markdownShape(AppState& state, const QString& markdown) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* view = new MarkdownView(state, MarkdownStyle::answer(), &window);
    layout->addWidget(view);
    view->setMarkdown(markdown);
    view->heightForWidth(viewWidth);
    showOnce(window);
}

void cardShape(AppState& state, const QString& kind, const Json& payload, int repaints = 1) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(new CardView(state, CardData{kind, payload, QStringLiteral("c"), true}, &window));
    showOnce(window);
    for (int i = 1; i < repaints; ++i) {
        QImage frame(viewWidth, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        window.render(&painter);
    }
}

void runShape(AppState& state, int n) {
    ChatMessagePtr m = ChatMessage::assistant();
    m->setText(QStringLiteral("Here is what I found."));
    for (int i = 0; i < n; ++i) {
        m->steps << StepItem(QStringLiteral("Step %1").arg(i), QStringLiteral("search"));
        m->cards << CardData{QStringLiteral("facts"),
                             Json{{"title", "Card"}, {"facts", Json::array({"a", "b"})}},
                             QStringLiteral("c%1").arg(i), true};
        m->actionNotes << QStringLiteral("Note %1").arg(i);
        m->todos << TodoItem{QStringLiteral("Todo %1").arg(i), QStringLiteral("pending")};
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* row = new MessageRow(state, &window);
    layout->addWidget(row);
    row->setMessage(m, true, RowContext{&state, 1200, true, false});
    row->heightForWidth(viewWidth);
    showOnce(window);
}

struct Shape {
    const char* name;
    const char* unit;
    int base;
    std::function<void(AppState&, int)> build;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"nested lists", "levels", 500, [](AppState& s, int n) { markdownShape(s, nestedList(n)); }},
        {"nested quotes", "levels", 2000, [](AppState& s, int n) { markdownShape(s, nestedQuotes(n)); }},
        {"one-line nested list", "levels", 2000,
         [](AppState& s, int n) { markdownShape(s, oneLineList(n)); }},
        {"short paragraphs", "blocks", 1000, [](AppState& s, int n) { markdownShape(s, paragraphs(n)); }},
        {"one paragraph", "KB", 128, [](AppState& s, int n) { markdownShape(s, longParagraph(n)); }},
        {"chart, 3 paints", "points", 25000,
         [](AppState& s, int n) { cardShape(s, "chart", chartOf(n), 3); }},
        {"form", "fields", 500, [](AppState& s, int n) { cardShape(s, "form", formOf(n)); }},
        {"stats", "entries", 1000, [](AppState& s, int n) { cardShape(s, "stats", statsOf(n)); }},
        {"run row", "of each part", 500, [](AppState& s, int n) { runShape(s, n); }},
    };
    return all;
}

// Builds one shape at one size in this process and prints the milliseconds it took.
int child(int argc, char** argv, const Shape& shape, int n) {
    alarm(limitSeconds);
    QApplication app(argc, argv);
    StateTestBed bed;
    if (!bed.start()) return 1;
    bed.makeState();
    QElapsedTimer timer;
    timer.start();
    shape.build(*bed.state, n);
    std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    localzone::pin(); // as the program does
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const int index = std::atoi(argv[2]);
        return child(1, argv, shapes().at(size_t(index)), std::atoi(argv[3]));
    }
    std::printf("%-22s %-14s %8s %10s %12s\n", "shape", "unit", "size", "time (ms)", "peak (MB)");
    for (size_t i = 0; i < shapes().size(); ++i) {
        const Shape& shape = shapes()[i];
        bool wanted = argc < 2;
        for (int a = 1; a < argc; ++a)
            wanted = wanted || std::strstr(shape.name, argv[a]);
        if (!wanted) continue;
        for (const int factor : {1, 2, 4}) {
            const int n = shape.base * factor;
            int out[2];
            if (pipe(out) != 0) return 1;
            const pid_t pid = fork();
            if (pid == 0) {
                dup2(out[1], STDOUT_FILENO);
                close(out[0]);
                const std::string index = std::to_string(i), size = std::to_string(n);
                execl("/proc/self/exe", argv[0], "--child", index.c_str(), size.c_str(), nullptr);
                _exit(127);
            }
            close(out[1]);
            char buffer[64] = {};
            const ssize_t got = read(out[0], buffer, sizeof buffer - 1);
            close(out[0]);
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got > 0;
            std::printf("%-22s %-14s %8d %10s %12.1f\n", shape.name, shape.unit, n,
                        ok ? QByteArray(buffer).trimmed().constData() : "> limit", usage.ru_maxrss / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
