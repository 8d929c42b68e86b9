// Typing into the writing page, opening a chapter and searching it, side by side with QPlainTextEdit.
//
// The keystroke goes through the real writing page of a chapter at the content limit (100,000
// characters less the keys typed, so that every key applies) and of a short chapter (3,000): the key is
// posted to the editor as the window system delivers it and the event loop runs until the editor has
// repainted, with the page's listeners, the session's save through the worker and the posted layout work all
// on that loop. A new paragraph starts every hundred keys, so that the cost of a key does not depend on how
// many a run takes. Baseline: a QPlainTextEdit of the editor's size with the same text, typed into the same
// way, in alternating blocks so that both meet the same load of the machine. Prints p50 and p99 to the
// repaint and the work the loop still did after it. The search benchmarks run at 10,000 and 100,000
// characters, to show how the cost grows with the text, beside QPlainTextEdit finding every hit and
// showing it as an extra selection. The same key in a real window beside FocusWriter, timed from the X
// server's side, is bench_editor_window.
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "bench/bench_writing_page.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/write_page.h"
#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/search.h"
#include "module/write/session/writer_model.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor_editable_text.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QSize kView(800, 600);
const QString kKey = QStringLiteral("字");

// Both editors draw with a font that holds Chinese, as an author's editor does, so that neither spends
// its time looking for fallback fonts.
QFont chineseFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Sans SC"), QStringLiteral("Microsoft YaHei")});
    font.setPixelSize(16);
    return font;
}

struct Ours
{
    explicit Ours(int size)
        : area(false, {})
        , field(area.content())
    {
        // Every timed key must apply, also past the chapter limit.
        area.content()->setMaxLength(-1);
        field.setTextFont(chineseFont());
        field.resize(kView.width(), kView.height());
        area.setupContent(QStringLiteral("第一章"), benchEditorChapter(size),
            int(benchEditorChapter(size).size() / 2), true, false);
        field.state()->setFocused(true);
    }
    void paint(QImage &image, int top)
    {
        QPainter painter(&image);
        field.render(&painter, QPoint(0, -top), QRegion(0, top, kView.width(), kView.height()));
    }
    InputAreaCore area;
    EditorEditableText field;
};

void BM_OpenOurs(benchmark::State &state)
{
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Ours ours(100000);
        ours.field.ensureLayout();
        ours.paint(image, 0);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["chars"] = double(benchEditorChapter(100000).size());
}
BENCHMARK(BM_OpenOurs)->Unit(benchmark::kMillisecond);

void BM_OpenPlainTextEdit(benchmark::State &state)
{
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setFont(chineseFont());
        edit.resize(kView);
        edit.setPlainText(benchEditorChapter(100000));
        QPainter painter(&image);
        edit.render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["chars"] = double(benchEditorChapter(100000).size());
}
BENCHMARK(BM_OpenPlainTextEdit)->Unit(benchmark::kMillisecond);

struct Host : ContentHost
{
    explicit Host(InputAreaCore *area)
        : area(area)
    { }
    EditorEditableTextState *magicController() override { return area->content(); }
    InputAreaCore *area;
};

// The search benchmarks' arguments: characters, the word inside styled runs (1) or in plain text (0),
// and whether the view is drawn too.
void searchArgs(benchmark::internal::Benchmark *b)
{
    b->Args({10000, 1, 0})
        ->Args({100000, 1, 0})
        ->Args({10000, 0, 0})
        ->Args({100000, 0, 0})
        ->Args({100000, 1, 1});
}

// A search with all hits highlighted, for a word that stands inside every styled run (the second
// argument 1, "重要") or one in plain text (0, "山风"); the third argument 1 also draws the view.
void BM_SearchAndHighlightOurs(benchmark::State &state)
{
    Ours ours(int(state.range(0)));
    const QString word = state.range(1) ? QStringLiteral("重要") : QStringLiteral("山风");
    const bool draw = state.range(2);
    ours.field.ensureLayout();
    Host host(&ours.area);
    EditorContentChanger changer;
    changer.onBind(&host);
    auto search = std::make_shared<Search>();
    changer.addListener(search);
    QCoreApplication::processEvents();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        search->search(word);
        ours.field.ensureLayout();
        if (draw)
            ours.paint(image, 0);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["hits"] = double(ours.area.content()->magics().size());
}
BENCHMARK(BM_SearchAndHighlightOurs)->Apply(searchArgs)->Unit(benchmark::kMicrosecond);

// The baseline: QPlainTextEdit finding every hit of the word and showing each as an extra selection,
// with the same arguments.
void BM_SearchAndHighlightPlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.setFont(chineseFont());
    edit.resize(kView);
    edit.setPlainText(benchEditorChapter(int(state.range(0))));
    const QString word = state.range(1) ? QStringLiteral("重要") : QStringLiteral("山风");
    const bool draw = state.range(2);
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 220, 0));
    qsizetype hits = 0;
    for (auto _ : state) {
        QList<QTextEdit::ExtraSelection> selections;
        for (QTextCursor c = edit.document()->find(word); !c.isNull(); c = edit.document()->find(word, c))
            selections.append({c, marked});
        edit.setExtraSelections(selections);
        hits = selections.size();
        if (draw) {
            QPainter painter(&image);
            edit.render(&painter);
        }
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchAndHighlightPlainTextEdit)->Apply(searchArgs)->Unit(benchmark::kMicrosecond);

// The keys an author types: a character, and Enter after every kParagraph of them, so that the paragraph
// typed into stays as long as a real one however many keys a run takes.
constexpr int kParagraph = 100;
QKeyEvent *nextKey(qint64 typed)
{
    if (typed % kParagraph == kParagraph - 1)
        return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    return new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, kKey);
}

// Sees the paints of one widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
        : _widget(widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _widget && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;

private:
    QWidget *_widget;
};

struct KeyTimes
{
    std::vector<qint64> toRepaint;
    std::vector<qint64> after;
};

void settleFocus()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A key that has not repainted its editor by then stops the run: a lost repaint is a fault, not a
// slow key.
constexpr int repaintBoundMs = 5000;

// Types `count` keys into the widget: each posted, then the loop run until the widget has painted
// (timed), then until nothing is left to do (the work after the repaint, timed apart).
void typeKeys(QWidget *field, qint64 &typed, int count, KeyTimes &times)
{
    PaintWatch watch(field);
    // As the author types: into the active window, whose focused field keeps its caret in view. A key
    // out of view repaints nothing.
    QApplication::setActiveWindow(field->window());
    settleFocus();
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        watch.painted = false;
        clock.start();
        QCoreApplication::postEvent(field, nextKey(typed++));
        const QDeadlineTimer bound(repaintBoundMs);
        while (!watch.painted) {
            if (bound.hasExpired()) {
                std::fprintf(stderr, "%s did not repaint within %d ms of key %lld\n",
                    field->metaObject()->className(), repaintBoundMs, static_cast<long long>(typed));
                std::exit(1);
            }
            QCoreApplication::processEvents();
        }
        times.toRepaint.push_back(clock.nsecsElapsed());
        clock.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        times.after.push_back(clock.nsecsElapsed());
    }
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void report(const char *name, const std::vector<qint64> &nanos)
{
    const Percentiles p = percentiles(nanos);
    std::printf("  %-50s p50 %8.1f us   p99 %8.1f us   (%zu keys)\n", name, p.p50, p.p99, nanos.size());
}

constexpr int kBlock = 50;

// What shows of the field: the viewport of the scroll area it sits in.
QSize viewOf(QWidget *field)
{
    for (QWidget *up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(up))
            return scroll->viewport()->size();
    }
    std::fprintf(stderr, "the editor's field is in no scroll area\n");
    std::exit(1);
}

// The keystroke through the writing page beside QPlainTextEdit; `keys` of each (and a block of each
// to warm up) into a chapter of `chars` characters.
void typeThroughThePage(int keys, qsizetype chars)
{
    constexpr int block = kBlock;
    const QString text = benchEditorChapter(InputAreaCore::kContentLimit).left(chars);
    KeyTimes page;
    KeyTimes plain;
    qsizetype pageChars = 0;
    qsizetype plainChars = 0;
    {
        BenchWritingPage opened(text);
        WritePage &writing = opened.page();
        EditController *controller = opened.controller();
        EditorEditableText *field = opened.field();
        opened.typeAt(int(text.size() / 2));
        settle();

        // The editor's field is as tall as its whole text inside a scroll area; the baseline gets the
        // part of it an author sees, so that it lays out what shows as the field does.
        const QSize view = viewOf(field);
        QPlainTextEdit edit;
        edit.setFont(chineseFont());
        edit.resize(view);
        edit.setPlainText(text);
        QTextCursor cursor(edit.document());
        cursor.setPosition(int(text.size() / 2));
        edit.setTextCursor(cursor);
        edit.show();
        edit.ensureCursorVisible();
        settle();

        std::printf("payload: %lld characters in the page's chapter (limit %d), editor %dx%d shown through a "
                    "viewport of %dx%d; QPlainTextEdit %dx%d\n",
            static_cast<long long>(text.size()), InputAreaCore::kContentLimit, field->width(),
            field->height(), view.width(), view.height(), edit.width(), edit.height());
        qint64 pageTyped = 0;
        qint64 plainTyped = 0;
        KeyTimes warm;
        typeKeys(field, pageTyped, block, warm);
        typeKeys(edit.viewport(), plainTyped, block, warm);
        for (int done = 0; done < keys; done += block) {
            typeKeys(field, pageTyped, block, page);
            typeKeys(edit.viewport(), plainTyped, block, plain);
        }
        benchWait(writing.vm()->writerModel()->saveAll(), "the chapter's save");
        pageChars = controller->getSourceContent().size();
        plainChars = edit.document()->characterCount() - 1;
        std::printf("typed: %lld keys into each; page text %lld -> %lld characters, QPlainTextEdit %lld -> "
                    "%lld\n",
            static_cast<long long>(pageTyped), static_cast<long long>(text.size()),
            static_cast<long long>(pageChars), static_cast<long long>(text.size()),
            static_cast<long long>(plainChars));
        // Every key adds at least one character: fewer means keys were refused and timed for nothing.
        if (pageChars - text.size() < pageTyped || plainChars - text.size() < plainTyped) {
            std::fprintf(stderr,
                "keys were refused: %lld typed, the page grew by %lld, QPlainTextEdit by %lld\n",
                static_cast<long long>(pageTyped), static_cast<long long>(pageChars - text.size()),
                static_cast<long long>(plainChars - text.size()));
            std::exit(1);
        }
    }
    report("QPlainTextEdit: key to repaint (baseline)", plain.toRepaint);
    report("writing page: key to repaint", page.toRepaint);
    report("QPlainTextEdit: work after the repaint", plain.after);
    report("writing page: work after the repaint", page.after);
    std::printf(
        "  writing page key p50 %.2f ms, p99 %.2f ms (offscreen, to the paint event; the goal against "
        "FocusWriter is measured in a real window by bench_editor_window); QPlainTextEdit p50 %.2f ms, "
        "p99 %.2f ms\n",
        percentiles(page.toRepaint).p50 / 1000.0, percentiles(page.toRepaint).p99 / 1000.0,
        percentiles(plain.toRepaint).p50 / 1000.0, percentiles(plain.toRepaint).p99 / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // "keys=N" types N keys into each editor (default 1,000).
    int keys = 1000;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("keys=")))
            keys = std::max(50, arg.mid(5).toInt() / 50 * 50);
    }
    {
        BenchWorker worker(5);
        benchWait(kv().setBool(WritePageVm::guideKey, true), "the guide's setting");
        // At the chapter limit, less what is typed so that every key applies, and a short chapter.
        for (const qsizetype chars :
            {qsizetype(InputAreaCore::kContentLimit - keys - kBlock - 100), qsizetype(3000)})
            typeThroughThePage(keys, chars);
        worker.finish();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
