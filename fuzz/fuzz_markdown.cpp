// Any text shown as an answer: parsed, laid out at a column's width and painted, whole and then
// streamed in a few cuts, as a run shows it. Nothing may crash, and the cost of an input stays
// within the run's per-input time limit however deep or long the text. Read as it grows, the text
// gives at every cut the blocks it gives read whole; streamed, with its finished blocks joined,
// it copies as the text shown block by block does.
#include "FuzzApp.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/TextSelection.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdint>
#include <cstdlib>

namespace {

void show(MarkdownView& view, QWidget& window) {
    window.layout()->activate();
    view.heightForWidth(560);
    QImage frame(560, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    window.render(&painter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzApplication("fuzz_markdown");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    GrowingMarkdown growing;
    for (int cut = 1; cut <= 8; ++cut) {
        const QString part = text.left(text.size() * cut / 8);
        if (growing.parse(part) != MarkdownBlock::parse(part)) abort();
    }
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* view = new MarkdownView(offlineState(), MarkdownStyle::answer(), &window);
        layout->addWidget(view);
        window.resize(560, 800);
        // Shown, as an answer is: its blocks are placed and laid out at their width as it grows.
        window.show();
        view->setMarkdown(text);
        show(*view, window);
        // Streamed: the text again from its start, in four growing cuts.
        view->setMarkdown(QString());
        for (int cut = 1; cut <= 4; ++cut) {
            view->setMarkdown(text.left(text.size() * cut / 4));
            // Placed between cuts, as frames place a streamed answer: a long paragraph then
            // keeps its finished lines apart from its document.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        show(*view, window);
        view->selection()->selectAll();
        const QString copied = view->selection()->selectedText();
        auto* joined = new MarkdownView(offlineState(), MarkdownStyle::answer(), &window);
        layout->addWidget(joined);
        for (int cut = 1; cut <= 8; ++cut)
            joined->setMarkdown(text.left(text.size() * cut / 8), MarkdownView::Build::now, cut < 8);
        show(*joined, window);
        joined->selection()->selectAll();
        if (joined->selection()->selectedText() != copied) abort();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
