// Opening, typing and searching a chapter at the content limit, side by side with QPlainTextEdit.
#include "widget/editor/core/editor_content_changer.h"
#include "widget/editor/core/input_area_core.h"
#include "widget/editor/core/search.h"
#include "widget/editor/editor_editable_text.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace {

const QSize kView(800, 600);

// About 100,000 characters of Chinese text in paragraphs of 60 to 200 characters, with a styled run
// every third paragraph.
QString chapter()
{
    static const QString text = [] {
        const QString pool = QStringLiteral("天色已晚山风渐起他站在崖边望着远处的灯火心中默念那个名字"
                                            "她说这一次不会再走了可是谁又能说得准呢雨水打湿了衣襟");
        QString out;
        quint32 seed = 7;
        int paragraph = 0;
        while (out.size() < 100000 - 300) {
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
        return out;
    }();
    return text;
}

struct Ours
{
    Ours()
        : area(false, {})
        , field(area.content())
    {
        field.resize(kView.width(), kView.height());
        area.setupContent(QStringLiteral("第一章"), chapter(), int(chapter().size() / 2), true, false);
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
        Ours ours;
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
        edit.resize(kView);
        edit.setPlainText(chapter());
        QPainter painter(&image);
        edit.render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_OpenPlainTextEdit)->Unit(benchmark::kMillisecond);

void BM_TypeOurs(benchmark::State &state)
{
    Ours ours;
    ours.field.ensureLayout();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    int at = int(chapter().size() / 2);
    for (auto _ : state) {
        const TextEditingValue v = ours.area.content()->value();
        QString text = v.text;
        text.insert(at, QChar(0x5B57));
        ours.area.content()->updateEditingValue(TextEditingValue(text, TextSelection::collapsed(at + 1)));
        ours.field.ensureLayout();
        const int top = int(ours.field.caretRect(at + 1).top()) - kView.height() / 2;
        ours.paint(image, std::max(0, top));
        ++at;
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_TypeOurs)->Unit(benchmark::kMicrosecond);

void BM_TypePlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(kView);
    edit.setPlainText(chapter());
    QTextCursor cursor(edit.document());
    cursor.setPosition(int(chapter().size() / 2));
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        edit.insertPlainText(QStringLiteral("字"));
        edit.ensureCursorVisible();
        QPainter painter(&image);
        edit.render(&painter);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_TypePlainTextEdit)->Unit(benchmark::kMicrosecond);

struct Host : ContentHost
{
    explicit Host(InputAreaCore *area)
        : area(area)
    { }
    EditorEditableTextState *magicController() override { return area->content(); }
    InputAreaCore *area;
};

void BM_SearchAndHighlightOurs(benchmark::State &state)
{
    Ours ours;
    ours.field.ensureLayout();
    Host host(&ours.area);
    EditorContentChanger changer;
    changer.onBind(&host);
    auto search = std::make_shared<Search>();
    changer.addListener(search);
    QCoreApplication::processEvents();
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    bool flip = false;
    for (auto _ : state) {
        search->search(flip ? QStringLiteral("重要") : QStringLiteral("山风"));
        flip = !flip;
        ours.field.ensureLayout();
        ours.paint(image, 0);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["hits"] = double(ours.area.content()->magics().size());
}
BENCHMARK(BM_SearchAndHighlightOurs)->Unit(benchmark::kMillisecond);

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
