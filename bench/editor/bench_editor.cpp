// Opening, typing and searching a chapter, side by side with QPlainTextEdit.
//
// The keystroke benchmarks type into chapters of 100,000 and 300,000 characters with the content limit
// lifted, so that every timed key changes the text (the "applied" counter says how many did), and start
// a new paragraph every hundred keys, so that the cost of a key does not depend on how many a run takes. The
// search benchmarks run at 10,000 and 100,000 characters, to show how the cost grows with the text, beside
// QPlainTextEdit finding every hit and showing it as an extra selection.
#include "module/editor/editor_content_changer.h"
#include "module/editor/input_area_core.h"
#include "module/editor/search.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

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

// About `size` characters of Chinese text in paragraphs of 60 to 200 characters, with a styled run every
// third paragraph.
const QString &chapter(int size)
{
    static QHash<int, QString> made;
    auto it = made.find(size);
    if (it != made.end())
        return *it;
    const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字"
                                        "她说这一次不会再走了可是谁又能说得准呢雨水打湿了衣襟");
    QString out;
    quint32 seed = 7;
    int paragraph = 0;
    while (out.size() < size - 300) {
        out += QStringLiteral("　　");
        seed = seed * 1103515245u + 12345u;
        const int len = 60 + int((seed >> 8) % 140);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            out += pool[int((seed >> 8) % pool.size())];
            if (i == len / 2 && paragraph % 3 == 0)
                out += QStringLiteral("«粗 绿»重要的话‼");
        }
        out += QStringLiteral("。\n");
        ++paragraph;
    }
    return *made.insert(size, out);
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
        area.setupContent(
            QStringLiteral("第一章"), chapter(size), int(chapter(size).size() / 2), true, false);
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
}
BENCHMARK(BM_OpenOurs)->Unit(benchmark::kMillisecond);

void BM_OpenPlainTextEdit(benchmark::State &state)
{
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setFont(chineseFont());
        edit.resize(kView);
        edit.setPlainText(chapter(100000));
        QPainter painter(&image);
        edit.render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_OpenPlainTextEdit)->Unit(benchmark::kMillisecond);

// The keys an author types: a character, and Enter after every kParagraph of them, so that the paragraph
// typed into stays as long as a real one however many keys a run takes.
constexpr int kParagraph = 100;
QKeyEvent nextKey(qint64 typed)
{
    if (typed % kParagraph == kParagraph - 1)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    return QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, kKey);
}

// One key typed into the field as the keyboard sends it, then the view around the caret drawn.
void BM_TypeOurs(benchmark::State &state)
{
    const int size = int(state.range(0));
    Ours ours(size);
    ours.field.ensureLayout();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    qint64 applied = 0;
    qint64 typed = 0;
    for (auto _ : state) {
        const qsizetype before = ours.area.content()->value().text.size();
        QKeyEvent key = nextKey(typed++);
        QApplication::sendEvent(&ours.field, &key);
        ours.field.ensureLayout();
        const int caret = ours.area.content()->value().selection.extent;
        const int top = int(ours.field.caretRect(caret).top()) - kView.height() / 2;
        ours.paint(image, std::max(0, top));
        applied += ours.area.content()->value().text.size() > before;
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["chars"] = double(ours.area.content()->value().text.size());
    state.counters["applied"] = double(applied);
    state.counters["keys"] = double(state.iterations());
}
BENCHMARK(BM_TypeOurs)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

void BM_TypePlainTextEdit(benchmark::State &state)
{
    const int size = int(state.range(0));
    QPlainTextEdit edit;
    edit.setFont(chineseFont());
    edit.resize(kView);
    edit.setPlainText(chapter(size));
    QTextCursor cursor(edit.document());
    cursor.setPosition(int(chapter(size).size() / 2));
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    qint64 typed = 0;
    for (auto _ : state) {
        QKeyEvent key = nextKey(typed++);
        QApplication::sendEvent(&edit, &key);
        edit.ensureCursorVisible();
        QPainter painter(&image);
        edit.render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["chars"] = double(edit.document()->characterCount());
}
BENCHMARK(BM_TypePlainTextEdit)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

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
    edit.setPlainText(chapter(int(state.range(0))));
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
