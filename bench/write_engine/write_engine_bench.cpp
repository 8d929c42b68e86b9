// The one-key layout of a 100,000-character chapter shown in the editor, run as a script feature
// ("fun main {\n  _Composing.format();\n}\n") through the feature engine: a fresh interpreter, the
// prelude of the named module, its binding, the call of main. Baseline: the same layout called
// natively (ModuleComposing::format, what the native `format` feature runs). Each run starts from the
// same unlaid-out text, so every run lays the whole chapter out and writes it back. Goal: the script
// path within 1.2x of the native call. Then a script that does the work itself (a loop of about a
// hundred edits, see ScriptMarks) beside the same loop in C++. Each prints the minor page faults of
// its timed runs (faults/run): memory the allocator gave back and the run faulted in again. Unless
// --benchmark_filter chooses, each benchmark runs in a process of its own.
#include "bench/each_benchmark_alone.h"
#include "bench/process_usage.h"
#include "module/editor/edit_session.h"
#include "module/write/engine/module_composing.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/write_engine.h"
#include "util/allocator_settings.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"

#include <QApplication>
#include <QCoroTask>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// About 100,000 characters in paragraphs of 60 to 200 characters, without indents, so that the layout
// changes every paragraph.
QString chapterText()
{
    const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字"
                                        "她说这一次不会再走了可是谁又能说得准呢雨水打湿了衣襟");
    QString out;
    quint32 seed = 7;
    while (out.size() < 100'000 - 200) {
        seed = seed * 1103515245u + 12345u;
        const int len = 60 + int((seed >> 8) % 140);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            out += pool[int((seed >> 8) % pool.size())];
        }
        out += QStringLiteral("。\n\n");
    }
    return out;
}

class BenchSession : public EditSession
{
public:
    explicit BenchSession(QString content)
        : _content(std::move(content))
    { }
    int editId() const override { return 1; }
    InitData makeInitData() override
    {
        return InitData {QStringLiteral("第一章"), _content, 0, 0, false, false};
    }

private:
    QString _content;
};

class ScriptFormat : public WriteFeature
{
public:
    ScriptFormat()
        : WriteFeature(QStringLiteral("format"), QStringLiteral("一键排版"), QString())
    { }
    QString script() const override { return QStringLiteral("fun main {\n  _Composing.format();\n}\n"); }
};

// Events the application delivered while a timed step ran: what each side left to the event loop.
class EventCount : public QObject
{
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    qint64 count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

// The minor page faults of the timed part of each run.
class FaultCount
{
public:
    void start() { _at = ProcessUsage::now().faults; }
    void stop() { _total += ProcessUsage::now().faults - _at; }
    double perRun(const benchmark::State &state) const { return double(_total) / double(state.iterations()); }

private:
    qint64 _at = 0;
    qint64 _total = 0;
};

void runLoop(const QCoro::Task<void> &task)
{
    while (!task.isReady())
        QCoreApplication::processEvents();
}

struct Page
{
    Page()
        : text(chapterText())
        , session(text)
    {
        editor = std::make_unique<Editor>(&controller);
        editor->resize(800, 600);
        editor->show();
        auto binding = controller.bindSession(&session);
        runLoop(binding);
        QApplication::processEvents();
        engine.mountAction(&controller, &controller, nullptr, nullptr);
    }
    ~Page() { engine.unmountAction(); }

    void reset()
    {
        controller.setContent(text, 0);
        QApplication::processEvents();
    }

    const QString text;
    BenchSession session;
    EditController controller;
    std::unique_ptr<Editor> editor;
    WriteEngine engine;
};

// Made anew for each benchmark, so none inherits the history and state another left on the page, and
// gone before the application, whose event loop its editor and engine use.
std::unique_ptr<Page> thePage;

Page &page()
{
    thePage.reset();
    QApplication::processEvents();
    thePage = std::make_unique<Page>();
    return *thePage;
}

void NativeFormat(benchmark::State &state)
{
    Page &p = page();
    FaultCount faults;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
        faults.start();
        ModuleComposing::format();
        QApplication::processEvents();
        faults.stop();
    }
    state.counters["chars"] = double(p.controller.getContentLength());
    state.counters["faults/run"] = faults.perRun(state);
}
BENCHMARK(NativeFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ScriptFormatFeature(benchmark::State &state)
{
    Page &p = page();
    const WriteFeaturePtr feature = std::make_shared<ScriptFormat>();
    FaultCount faults;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
        faults.start();
        auto running = p.engine.execute(feature);
        runLoop(running);
        QApplication::processEvents();
        faults.stop();
    }
    state.counters["chars"] = double(p.controller.getContentLength());
    state.counters["faults/run"] = faults.perRun(state);
    if (p.controller.getSourceContent() == p.text)
        state.SkipWithError("the script did not lay the chapter out");
}
BENCHMARK(ScriptFormatFeature)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Real work in the script itself: a loop that walks the chapter and puts a mark every 1,001
// characters (about a hundred edits through the editor), beside the same loop in C++.
constexpr int markEvery = 1001;

class ScriptMarks : public WriteFeature
{
public:
    ScriptMarks()
        : WriteFeature(QStringLiteral("marks"), QStringLiteral("加标记"), QString())
    { }
    QString script() const override
    {
        return QStringLiteral("fun main {\n"
                              "  var length = _Editor.getContentLength()\n"
                              "  var at = 0\n"
                              "  while (at < length) {\n"
                              "    _Editor.insertContent('※', at, at)\n"
                              "    length += 1\n"
                              "    at += %1\n"
                              "  }\n"
                              "}\n")
            .arg(markEvery);
    }
};

qsizetype marksIn(const QString &text)
{
    return text.count(QChar(u'※'));
}

void NativeMarks(benchmark::State &state)
{
    Page &p = page();
    const QString mark(QChar(u'※'));
    qint64 reads = 0;
    qint64 inserts = 0;
    EventCount events;
    FaultCount faults;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = events.count;
        p.reset();
        events.count = before;
        state.ResumeTiming();
        faults.start();
        int length = ModuleEditor::getContentLength();
        ++reads;
        for (int at = 0; at < length; at += markEvery) {
            ModuleEditor::insertContent(mark, at, at);
            ++inserts;
            ++length;
        }
        QApplication::processEvents();
        faults.stop();
    }
    const double runs = double(state.iterations());
    state.counters["chars"] = double(p.text.size());
    state.counters["marks"] = double(marksIn(p.controller.getSourceContent()));
    state.counters["reads/run"] = double(reads) / runs;
    state.counters["inserts/run"] = double(inserts) / runs;
    state.counters["events/run"] = double(events.count) / runs;
    state.counters["faults/run"] = faults.perRun(state);
}
BENCHMARK(NativeMarks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ScriptMarksFeature(benchmark::State &state)
{
    Page &p = page();
    const WriteFeaturePtr feature = std::make_shared<ScriptMarks>();
    EventCount events;
    FaultCount faults;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = events.count;
        p.reset();
        events.count = before;
        state.ResumeTiming();
        faults.start();
        auto running = p.engine.execute(feature);
        runLoop(running);
        QApplication::processEvents();
        faults.stop();
    }
    const qsizetype marks = marksIn(p.controller.getSourceContent());
    state.counters["chars"] = double(p.text.size());
    state.counters["marks"] = double(marks);
    state.counters["events/run"] = double(events.count) / double(state.iterations());
    state.counters["faults/run"] = faults.perRun(state);
    if (marks < p.text.size() / markEvery)
        state.SkipWithError("the script did not put its marks");
}
BENCHMARK(ScriptMarksFeature)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Each benchmark in a process of its own, under the allocator setting the program uses: in one
    // process the heap a format benchmark left made the marks runs give their undo copies back to the
    // system and fault them in again (about 3,000 faults a run, 8-10x the time).
    AllocatorSettings::apply();
    if (const int alone = runEachBenchmarkAlone(argc, argv); alone >= 0)
        return alone;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    thePage.reset();
    benchmark::Shutdown();
    return 0;
}
