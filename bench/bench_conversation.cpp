// Costs of the conversation's views. Each measurement is one function in `measurements`; add new
// ones there.
//
// streaming answer: the time per frame to lay out an answer that streams in, at 10, 50 and 100 KB
// of markdown: the answer view (parse, compare, re-lay the changed blocks) against re-setting the
// whole text as markdown in one QTextDocument, in the same run.
//   bench_conversation   (run with QT_QPA_PLATFORM=offscreen)
#include "AllocatorTuning.h"
#include "base/LocalZone.h"
#include "screens/conversation/MarkdownView.h"
#include "support/StateTestBed.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

namespace {

constexpr int viewWidth = 720;
// What one frame adds to a streaming answer.
constexpr int tokensPerFrame = 6;

// A long answer in the shapes answers take: headings, paragraphs, lists, tables and code.
QString answerOf(qsizetype bytes) {
    static const char* const pieces[] = {
        "## Section heading\n\n",
        "The quarterly report shows that revenue grew by **12%** while costs fell, and the team expects "
        "further gains in the next period if the plan holds. See [the summary](https://example.com/s).\n\n",
        "- First point with `inline code` in it\n- Second point, a little longer than the first one\n"
        "- Third point\n\n",
        "| Region | Revenue | Change |\n|:--|--:|--:|\n| North | 1,200 | +4% |\n| South | 950 | -1% |\n\n",
        "```python\ndef total(items):\n    return sum(i.price for i in items)\n```\n\n",
        "> A quoted remark that spans a line or so of text.\n\n",
    };
    QString out;
    for (int i = 0; out.toUtf8().size() < bytes; ++i)
        out += QString::fromUtf8(pieces[i % std::size(pieces)]);
    return out;
}

// Streams words onto `base`, calling `frame` once per frame (after one first call); the mean
// milliseconds per frame.
double perFrame(const QString& base, int frames, const std::function<void(const QString&)>& frame) {
    QString text = base + QStringLiteral("\n\nThe answer goes on");
    frame(text);
    QElapsedTimer timer;
    timer.start();
    for (int f = 0; f < frames; ++f) {
        for (int t = 0; t < tokensPerFrame; ++t)
            text += QStringLiteral(" word");
        frame(text);
    }
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

void streamingAnswer(AppState& state) {
    std::printf("streaming answer: layout time per frame (%d tokens a frame, %d px wide)\n", tokensPerFrame,
                viewWidth);
    std::printf("  %-8s %-8s %14s %14s %9s\n", "size", "blocks", "blocks (ms)", "whole (ms)", "speed-up");
    for (const int kb : {10, 50, 100}) {
        const QString base = answerOf(qsizetype(kb) * 1024);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The offscreen platform warns about size constraints on windows.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* view = new MarkdownView(state, MarkdownStyle::answer(), &window);
        layout->addWidget(view);
        window.resize(viewWidth, 800);
        window.show();
        view->setMarkdown(base);
        layout->activate();
        const double incremental = perFrame(base, 100, [&](const QString& text) {
            view->setMarkdown(text);
            layout->activate();
            view->heightForWidth(viewWidth);
        });

        QTextDocument document;
        document.setTextWidth(viewWidth);
        const double whole = perFrame(base, kb >= 50 ? 5 : 20, [&](const QString& text) {
            document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
            document.setTextWidth(viewWidth);
            (void)document.documentLayout()->documentSize();
        });
        std::printf("  %-8s %-8lld %14.3f %14.3f %8.1fx\n", qPrintable(QStringLiteral("%1 KB").arg(kb)),
                    qlonglong(view->blockCount()), incremental, whole, whole / incremental);
        std::fflush(stdout);
    }
}

const std::pair<const char*, std::function<void(AppState&)>> measurements[] = {
    {"streaming answer", streamingAnswer},
};

} // namespace

int main(int argc, char** argv) {
    tuneAllocator();
    localzone::pin(); // as the program does
    QApplication app(argc, argv);
    StateTestBed bed;
    if (!bed.start()) return 1;
    AppState* state = bed.makeState();
    for (const auto& [name, run] : measurements) {
        (void)name;
        run(*state);
    }
    bed.stop();
    return 0;
}
