// How the views' time and peak memory grow with what the service sends: each shape is built at
// 1x, 2x and 4x its base size, each size in a child process of its own so that its peak resident
// memory is its own. A shape whose cost grows linearly doubles from one size to the next. Making
// the input (the fixture) is timed apart from building the view; the build is timed to its first
// frame, and the longest single step (one call that blocks the event loop: the build, a frame, a
// scroll) is given beside it.
//   bench_scale [shape...]   (run with QT_QPA_PLATFORM=offscreen)
#include "AllocatorTuning.h"
#include "base/LocalZone.h"
#include "models/ChatMessage.h"
#include "screens/cards/CardView.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/MessageList.h"
#include "screens/conversation/MessageRow.h"
#include "screens/conversation/TextSelection.h"
#include "support/StateTestBed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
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

// About `kb` kilobytes of made-up code in lines of about 40 characters, each led by `indent`,
// between `head` and `tail`.
QString codeLines(int kb, const QString& head, const QString& indent, const QString& tail) {
    QString code = head;
    code.reserve(kb * 1024 + 64);
    for (int i = 0; code.size() < kb * 1024; ++i)
        code += indent + QStringLiteral("total_%1 = compute(total, rows[%1]);\n").arg(i % 100000);
    return code + tail;
}

// An answer of one fenced code block.
QString codeBlock(int kb) {
    return codeLines(kb, QStringLiteral("```\n"), QStringLiteral("    "), QStringLiteral("```\n"));
}

// An answer of one code block indented by four spaces.
QString indentedCode(int kb) {
    return codeLines(kb, {}, QStringLiteral("    "), {});
}

// An answer of one fenced code block inside a list item.
QString listedCode(int kb) {
    return codeLines(kb, QStringLiteral("- The step:\n\n  ```\n"), QStringLiteral("  "),
                     QStringLiteral("  ```\n"));
}

// An answer of one paragraph of about `kb` kilobytes without a space: base64 of made-up bytes.
QString spacelessParagraph(int kb) {
    QByteArray bytes(kb * 1024 / 4 * 3, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return QString::fromLatin1(bytes.toBase64());
}

// An answer of one fenced code block of `lines` short lines (about 7 characters each).
QString shortLineCode(int lines) {
    QString code = QStringLiteral("```\n");
    code.reserve(lines * 8 + 16);
    for (int i = 0; i < lines; ++i)
        code += QStringLiteral("x = %1;\n").arg(i % 100);
    return code + QStringLiteral("```\n");
}

Json chartOf(const char* type, int points) {
    Json values = Json::array();
    Json labels = Json::array();
    for (int i = 0; i < points; ++i) {
        values.push_back(double((i * 7919) % 1000) - 300.0);
        labels.push_back("p" + std::to_string(i));
    }
    return Json{{"type", type},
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

// The longest single step seen so far in this process, and the time to the first frame when a
// shape goes on after it; in milliseconds.
qint64 longestStep = 0;
qint64 firstFrame = -1;

// Runs one step that would block the event loop and notes how long it took.
template <typename F> qint64 step(F&& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    const qint64 ms = timer.elapsed();
    longestStep = std::max(longestStep, ms);
    return ms;
}

// Lets the event loop run what the steps before left for it (layouts, timers), each turn a step.
void settle() {
    for (int i = 0; i < 30; ++i)
        step([] { QCoreApplication::processEvents(); });
}

void paint(QWidget& window) {
    step([&] {
        QImage frame(viewWidth, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        window.render(&painter);
    });
}

// Lays `view` out at the column's width and paints it once, as the first frame would.
void showOnce(QWidget& window) {
    step([&] {
        window.resize(viewWidth, 800);
        window.show();
        if (QLayout* layout = window.layout()) layout->activate();
    });
    paint(window);
}

void markdownShape(AppState& state, const QString& markdown) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* view = new MarkdownView(state, MarkdownStyle::answer(), &window);
    layout->addWidget(view);
    step([&] {
        view->setMarkdown(markdown);
        view->heightForWidth(viewWidth);
    });
    showOnce(window);
}

void cardShape(AppState& state, const QString& kind, const Json& payload, int repaints = 1) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The card as its message holds it: making it is the fixture's part.
    const CardData card{kind, payload, QStringLiteral("c"), true};
    step([&] { layout->addWidget(new CardView(state, card, &window)); });
    showOnce(window);
    for (int i = 1; i < repaints; ++i)
        paint(window);
}

ChatMessagePtr runMessage(int n) {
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
    return m;
}

// An answer with one chart card of `points` points, as a run leaves it.
ChatMessagePtr chartMessage(int points) {
    ChatMessagePtr m = ChatMessage::assistant();
    m->setText(QStringLiteral("Here is the chart."));
    m->cards << CardData{QStringLiteral("chart"), chartOf("line", points), QStringLiteral("c"), true};
    return m;
}

void runShape(AppState& state, const ChatMessagePtr& m) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* row = new MessageRow(state, &window);
    layout->addWidget(row);
    step([&] {
        row->setMessage(m, true, RowContext{&state, 1200, true, false});
        row->heightForWidth(viewWidth);
    });
    showOnce(window);
}

// An answer of one paragraph opened in the conversation list: its first frame, then scrolled to
// the middle, to the end and back up, and the whole text selected. What comes after the first
// frame counts in the longest step only.
void answerShape(AppState& state, const QString& markdown) {
    ChatMessagePtr m = ChatMessage::assistant();
    m->setText(markdown);
    MessageList list(state);
    QElapsedTimer sinceStart;
    sinceStart.start();
    step([&] {
        list.resize(viewWidth, 800);
        list.setMessages({m}, RowContext{&state, 1200, true, false});
        list.show();
    });
    paint(list);
    firstFrame = sinceStart.elapsed();
    // A long text is read over several turns before it is shown.
    if (auto* view = list.findChild<MarkdownView*>())
        while (view->reading() || view->unbuiltBlocks() > 0)
            step([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
    settle();
    QScrollBar* bar = list.verticalScrollBar();
    for (const double at : {0.5, 1.0, 0.25}) {
        step([&] { bar->setValue(int(bar->maximum() * at)); });
        settle();
        paint(list);
        settle();
    }
    // The conversation's one selection, across its answers, and its text as a copy takes it.
    step([&] { list.selection()->selectAll(); });
    QString selected;
    step([&] { selected = list.selection()->selectedText(); });
    // The words are selected (list markers and indents are not text); checked apart from the steps.
    const auto letters = [](const QString& text) {
        return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    if (letters(selected) < letters(markdown)) std::abort();
}

// A long answer opened in the conversation list, or streamed: its first word shown, then the
// rest in one event, then settled. The first frame, then the event loop until every block is
// built, each turn a step.
void builtInSteps(AppState& state, const QString& markdown, bool streamed) {
    ChatMessagePtr m = ChatMessage::assistant();
    m->streaming = streamed;
    m->setText(streamed ? markdown.left(1) : markdown);
    MessageList list(state);
    QElapsedTimer sinceStart;
    sinceStart.start();
    step([&] {
        list.resize(viewWidth, 800);
        list.setMessages({m}, RowContext{&state, 1200, true, false});
        list.show();
    });
    paint(list);
    firstFrame = sinceStart.elapsed();
    auto* view = list.findChild<MarkdownView*>();
    if (streamed) {
        m->setText(markdown);
        step([&] { list.updateMessage(m); });
        paint(list);
        step([&] { QCoreApplication::processEvents(); });
        m->streaming = false;
        step([&] { list.updateMessage(m); });
        paint(list);
    }
    while (view->reading() || view->unbuiltBlocks() > 0)
        step([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
    settle();
    paint(list);
}

// A long answer streamed as the conversation shows it: each frame brings `streamChunk` more
// characters, the row takes them and the event loop runs; then the run ends. Every frame is a
// step, so the longest step is the frame that cost most.
constexpr int streamChunk = 64 * 1024;

void streamedInFrames(AppState& state, const QString& markdown) {
    ChatMessagePtr m = ChatMessage::assistant();
    m->streaming = true;
    MessageList list(state);
    QElapsedTimer sinceStart;
    sinceStart.start();
    step([&] {
        list.resize(viewWidth, 800);
        list.setMessages({m}, RowContext{&state, 1200, true, false});
        list.show();
    });
    paint(list);
    firstFrame = sinceStart.elapsed();
    for (qsizetype at = 0; at < markdown.size(); at += streamChunk) {
        m->appendText(markdown.mid(at, streamChunk));
        step([&] { list.updateMessage(m); });
        step([] { QCoreApplication::processEvents(); });
        paint(list);
    }
    m->streaming = false;
    step([&] { list.updateMessage(m); });
    paint(list);
    if (auto* view = list.findChild<MarkdownView*>())
        while (view->reading() || view->unbuiltBlocks() > 0)
            step([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
    settle();
    paint(list);
}

QString oneLineParagraphs(int n) {
    return repeated(QStringLiteral("x\n\n"), n);
}

struct Shape {
    const char* name;
    const char* unit;
    int base;
    // Makes the input of size `n` and returns the build of the view from it.
    std::function<std::function<void(AppState&)>(int)> prepare;
    std::vector<int> factors = {1, 2, 4};
};

template <typename Make, typename Build>
std::function<std::function<void(AppState&)>(int)> from(Make make, Build build) {
    return [make, build](int n) {
        return std::function<void(AppState&)>([input = make(n), build](AppState& s) { build(s, input); });
    };
}

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"nested lists", "levels", 500, from(nestedList, markdownShape)},
        {"nested quotes", "levels", 2000, from(nestedQuotes, markdownShape)},
        {"one-line nested list", "levels", 2000, from(oneLineList, markdownShape)},
        {"short paragraphs", "blocks", 1000, from(paragraphs, markdownShape)},
        {"nested-list answer", "levels", 500, from(nestedList, answerShape)},
        {"one-line list answer", "levels", 2000, from(oneLineList, answerShape)},
        {"short-paragraph answer", "blocks", 1000, from(paragraphs, answerShape)},
        {"one-line paragraphs answer",
         "paragraphs",
         10000,
         from(oneLineParagraphs, [](AppState& s, const QString& m) { builtInSteps(s, m, false); }),
         {1, 10}},
        {"one-line paragraphs streamed",
         "paragraphs",
         10000,
         from(oneLineParagraphs, [](AppState& s, const QString& m) { builtInSteps(s, m, true); }),
         {1, 10}},
        {"one paragraph", "KB", 128, from(longParagraph, markdownShape)},
        {"one-paragraph answer", "KB", 128, from(longParagraph, answerShape)},
        {"one-paragraph answer", "KB", 2900, from(longParagraph, answerShape), {1}},
        {"one-paragraph answer", "KB", 8000, from(longParagraph, answerShape), {1}},
        {"code-block answer", "KB", 1024, from(codeBlock, answerShape), {1, 8}},
        {"short-line code answer", "lines", 200000, from(shortLineCode, answerShape), {1}},
        {"code-block streamed", "KB", 8192, from(codeBlock, streamedInFrames), {1}},
        {"one-paragraph streamed", "KB", 8000, from(longParagraph, streamedInFrames), {1}},
        {"indented code streamed", "KB", 8192, from(indentedCode, streamedInFrames), {1}},
        {"listed code streamed", "KB", 8192, from(listedCode, streamedInFrames), {1}},
        {"spaceless streamed", "KB", 8000, from(spacelessParagraph, streamedInFrames), {1}},
        {"chart, 3 paints", "points", 25000,
         from([](int n) { return chartOf("line", n); },
              [](AppState& s, const Json& p) { cardShape(s, "chart", p, 3); })},
        {"bar chart, 3 paints", "bars", 25000,
         from([](int n) { return chartOf("bar", n); },
              [](AppState& s, const Json& p) { cardShape(s, "chart", p, 3); })},
        {"pie chart, 3 paints", "slices", 25000,
         from([](int n) { return chartOf("pie", n); },
              [](AppState& s, const Json& p) { cardShape(s, "chart", p, 3); })},
        {"form", "fields", 500, from(formOf, [](AppState& s, const Json& p) { cardShape(s, "form", p); })},
        {"stats", "entries", 1000,
         from(statsOf, [](AppState& s, const Json& p) { cardShape(s, "stats", p); })},
        {"run row", "of each part", 500, from(runMessage, runShape)},
        {"chart in a row", "points", 25000, from(chartMessage, runShape)},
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
    // What the first view of a process pays once (fonts, styles) is not the shape's.
    markdownShape(*bed.state,
                  QStringLiteral("# Warm\n\nA **short** text with a [link](https://example.com)."));
    cardShape(*bed.state, "stats", statsOf(3));
    // A card header's icon comes from the icon font, loaded on its first use.
    cardShape(*bed.state, "chart", chartOf("line", 3));
    longestStep = 0;
    QElapsedTimer timer;
    timer.start();
    const std::function<void(AppState&)> build = shape.prepare(n);
    const qint64 fixture = timer.restart();
    build(*bed.state);
    const qint64 built = timer.elapsed();
    std::printf("%lld %lld %lld %lld\n", static_cast<long long>(fixture),
                static_cast<long long>(firstFrame < 0 ? built : firstFrame), static_cast<long long>(built),
                static_cast<long long>(longestStep));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const int index = std::atoi(argv[2]);
        return child(1, argv, shapes().at(size_t(index)), std::atoi(argv[3]));
    }
    std::printf("%-22s %-14s %8s %12s %12s %10s %12s %10s\n", "shape", "unit", "size", "fixture (ms)",
                "1st frame", "all steps", "longest step", "peak (MB)");
    for (size_t i = 0; i < shapes().size(); ++i) {
        const Shape& shape = shapes()[i];
        bool wanted = argc < 2;
        for (int a = 1; a < argc; ++a)
            wanted = wanted || std::strstr(shape.name, argv[a]);
        if (!wanted) continue;
        for (const int factor : shape.factors) {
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
            long long fixture = 0, first = 0, all = 0, longest = 0;
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got > 0 &&
                            std::sscanf(buffer, "%lld %lld %lld %lld", &fixture, &first, &all, &longest) == 4;
            if (ok)
                std::printf("%-22s %-14s %8d %12lld %12lld %10lld %12lld %10.1f\n", shape.name, shape.unit, n,
                            fixture, first, all, longest, usage.ru_maxrss / 1024.0);
            else
                std::printf("%-22s %-14s %8d %12s %12s %10s %12s %10.1f\n", shape.name, shape.unit, n, "-",
                            "> limit", "", "", usage.ru_maxrss / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
