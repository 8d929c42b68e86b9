// (1) Opening the writing page of a book with 5,000 chapters in 50 volumes: from the request to the
// first painted frame with the contents tree listing the book and the editor showing the chapter.
// Baseline: a plain QTreeView over a QStandardItemModel of the same rows beside a QPlainTextEdit
// given the chapter's text, built and painted. Goal: the page within 2x of the baseline.
// (2) Switching the writing page between two 100,000-character chapters: from the request to the editor
// painted with the other chapter's text (the page opens it through the open book, which loads it from
// the book store and binds a new session in place of the current tab). Baseline: a QPlainTextEdit of
// the same size given the same texts and painted. The two run in alternating blocks so that both meet
// the same load of the machine; prints p50 and p99. Goal: the page's p99 under 50 ms.
// (3) The chapter batch dialog over a book of 4,460 chapters at the book's root: from the open to the
// first frame painted with its rows, and "select all" to the frame painted with every box ticked.
// Baseline: a plain QListView over a QStandardItemModel of the same titles as checkable items, built
// and painted; every item checked and painted. Goal: each well under a second.
// Arguments: [switch rounds] [noindex: drop the contents index first, as a database of an older version].
#include "bench/bench_figures.h"
#include "bench/bench_wait.h"
#include "bench/bench_worker.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/contents/contents_list_model.h"
#include "desktop/page/home/write/contents/contents_list_view.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_batch_list_model.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_page.h"
#include "module/book/attr_values.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/volume_manager.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/route/navigator_view.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr qint64 uid = 5;
constexpr int chapterSize = 100000;
constexpr int block = 5;
int rounds = 60;

QString bigChapter(const QString &prefix)
{
    QString text;
    while (text.size() < chapterSize)
        text += benchChapterText(prefix);
    text.truncate(chapterSize);
    return text;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

std::vector<qint64> pageRounds(
    WritePage &page, const std::int64_t ids[2], const QString texts[2], int first, int count)
{
    std::vector<qint64> nanos;
    QElapsedTimer clock;
    for (int i = first; i < first + count; ++i) {
        const int which = i % 2;
        clock.start();
        if (!benchWait(page.vm()->openChapter(0, ids[which]), "the chapter's opening"))
            std::fprintf(stderr, "open failed\n");
        page.editor()->repaint();
        nanos.push_back(clock.nsecsElapsed());
        if (page.editController()->getContent() != texts[which])
            std::fprintf(stderr, "the editor does not show the chapter\n");
        settle();
    }
    return nanos;
}

std::vector<qint64> plainRounds(QPlainTextEdit &edit, const QString texts[2], int first, int count)
{
    std::vector<qint64> nanos;
    QElapsedTimer clock;
    for (int i = first; i < first + count; ++i) {
        clock.start();
        edit.setPlainText(texts[i % 2]);
        edit.repaint();
        nanos.push_back(clock.nsecsElapsed());
        settle();
    }
    return nanos;
}

constexpr int volumeCount = 50;
constexpr int chaptersPerVolume = 100;

// A book of 50 volumes with 100 chapters each, made through the managers, every chapter with about
// 7 KB of text as written books have (stored before the listed columns, so a contents read that is
// not covered by an index walks it); answers the book and the first chapter (the one the page opens).
std::pair<std::int64_t, std::int64_t> makeLongBook(BookManager &books, ChapterManager &chapters)
{
    VolumeManager volumes;
    const std::int64_t bookId
        = benchWait(books.create(QStringLiteral("长卷"), FileValue {}, QStringLiteral("简介")), "the book")
              .id;
    std::int64_t first = 0;
    for (int v = 1; v <= volumeCount; ++v) {
        const std::int64_t volumeId
            = benchWait(volumes.createVolume(bookId, QStringLiteral("第%1卷").arg(v)), "the volume").id;
        for (int c = 0; c < chaptersPerVolume; ++c) {
            const QString text = benchChapterText(QString::number(c));
            const std::int64_t id = benchWait(
                chapters.createNewChapter(bookId, volumeId, std::nullopt, text, false, text.size()),
                "the chapter")
                                        .id;
            if (first == 0)
                first = id;
        }
    }
    return {bookId, first};
}

// Sees the paints of the whole program: `painted` is asked of each widget painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void(QObject *)> painted)
        : _painted(std::move(painted))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            _painted(watched);
        return false;
    }

private:
    std::function<void(QObject *)> _painted;
};

// When each part of an open was first seen done, in nanoseconds from the request.
struct OpenStages
{
    std::vector<qint64> built;
    std::vector<qint64> rows;
    std::vector<qint64> text;
};

std::vector<qint64> openPageRounds(const WriteChapterParam &param, int count, OpenStages *stages = nullptr)
{
    std::vector<qint64> nanos;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        {
            WritePage page(param);
            page.resize(1280, 800);
            page.start();
            page.show();
            const qint64 built = clock.nsecsElapsed();
            qint64 rowsAt = -1;
            qint64 textAt = -1;
            const auto rowsShown = [&page] {
                ChapterContentsView *contents = page.contentsView();
                return contents && contents->listModel()->rowCount() > 0;
            };
            const auto textShown = [&page, &param] {
                return page.editController()->getSessionById(int(param.chapterId)) != nullptr
                    && !page.editController()->getContent().isEmpty();
            };
            // The clock stops once a frame has been painted with the rows in the contents list and
            // the text in the editor: each of the two was painted while showing them. When both are
            // shown and either is still to paint, the page is repainted at once.
            bool rowsPainted = false;
            bool textPainted = false;
            PaintWatch watch([&](QObject *widget) {
                ChapterContentsView *contents = page.contentsView();
                // Rows laid out: the list can scroll the long book.
                if (contents && widget == contents->list()->viewport() && rowsShown()
                    && contents->list()->verticalScrollBar()->maximum() > 0)
                    rowsPainted = true;
                else if (widget->inherits("EditorEditableText") && textShown())
                    textPainted = true;
            });
            while (!rowsPainted || !textPainted) {
                if (clock.elapsed() > 10000) {
                    std::fprintf(stderr, "the page showed no rows or no text within 10 s\n");
                    std::exit(1);
                }
                if (rowsAt < 0 && rowsShown())
                    rowsAt = clock.nsecsElapsed();
                if (textAt < 0 && textShown())
                    textAt = clock.nsecsElapsed();
                if (rowsAt >= 0 && textAt >= 0)
                    page.repaint();
                if (!rowsPainted || !textPainted)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            nanos.push_back(clock.nsecsElapsed());
            // Both came in and were painted within one turn of the loop.
            if (rowsAt < 0)
                rowsAt = nanos.back();
            if (textAt < 0)
                textAt = nanos.back();
            if (stages) {
                stages->built.push_back(built);
                stages->rows.push_back(rowsAt);
                stages->text.push_back(textAt);
            }
            if (i + 1 == count)
                std::printf(
                    "measured page: %d contents rows listed, %lld UTF-16 units of chapter text shown\n",
                    int(page.contentsView()->listModel()->rowCount()),
                    static_cast<long long>(page.editController()->getContent().size()));
        }
        settle();
    }
    return nanos;
}

std::vector<qint64> openPlainRounds(const QString &text, int count)
{
    std::vector<qint64> nanos;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        {
            QWidget window;
            auto *row = new QHBoxLayout(&window);
            auto *tree = new QTreeView;
            auto *model = new QStandardItemModel(tree);
            for (int v = 1; v <= volumeCount; ++v) {
                auto *volume = new QStandardItem(QStringLiteral("第%1卷").arg(v));
                for (int c = 1; c <= chaptersPerVolume; ++c)
                    volume->appendRow(
                        new QStandardItem(QStringLiteral("第%1章").arg((v - 1) * chaptersPerVolume + c)));
                model->appendRow(volume);
            }
            tree->setModel(model);
            tree->expand(model->index(0, 0));
            auto *edit = new QPlainTextEdit;
            edit->setPlainText(text);
            row->addWidget(tree, 1);
            row->addWidget(edit, 3);
            window.resize(1280, 800);
            window.show();
            window.repaint();
            nanos.push_back(clock.nsecsElapsed());
            if (i + 1 == count)
                std::printf("measured baseline: %d tree rows shown of %d items, %lld UTF-16 units of text\n",
                    int(model->rowCount() + model->item(0)->rowCount()),
                    volumeCount * (chaptersPerVolume + 1),
                    static_cast<long long>(edit->toPlainText().size()));
        }
        settle();
    }
    return nanos;
}

constexpr int batchChapters = 4460;

// A book of 4,460 chapters at its root, made in one import; answers the book.
std::int64_t makeBatchBook(BookManager &books, ChapterManager &chapters)
{
    const std::int64_t bookId
        = benchWait(books.create(QStringLiteral("长批"), FileValue {}, QStringLiteral("简介")), "the book")
              .id;
    QList<QList<DocumentAttrPtr>> imported;
    for (int i = 1; i <= batchChapters; ++i) {
        imported.append({attr_values::of(DocBookChapter::markTitle(), QStringLiteral("第%1章 夜行").arg(i)),
            attr_values::of(DocBookChapter::markContent(), QStringLiteral("正文")),
            attr_values::of(DocBookChapter::markWordCount(), std::int64_t(2)),
            attr_values::of(DocBookChapter::markInputCursor(), std::int64_t(-1)),
            attr_values::of(DocBookChapter::markHistory(), FileValue {}),
            attr_values::of(DocBookChapter::markTrashedAt(), std::int64_t(0)),
            attr_values::of(DocBookChapter::markCreatedAt(), std::int64_t(i)),
            attr_values::of(DocBookChapter::markUpdatedAt(), std::int64_t(i))});
    }
    benchWait(chapters.createChaptersByImport(bookId, 0, imported), "the chapters");
    return bookId;
}

// A window with a root navigator, where the dialog opens as in the program.
struct DialogWindow
{
    DialogWindow()
    {
        window.resize(1036, 729);
        navigator = new RouteNavigator(&window);
        navigator->push(QStringLiteral("/"));
        Routes::setRoot(navigator);
        view = new NavigatorView(navigator, PageTable(), std::nullopt, &window);
        view->setGeometry(window.rect());
        window.show();
    }
    ~DialogWindow() { Routes::setRoot(nullptr); }
    QWidget window;
    RouteNavigator *navigator = nullptr;
    NavigatorView *view = nullptr;
};

// Runs the loop until `done`; ends the benchmark after 60 s.
void spinUntil(const std::function<bool()> &done, const char *what)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 60000) {
            std::fprintf(stderr, "%s did not come within 60 s\n", what);
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// Opens and selects in the dialog `count` times: the times to the painted rows and to the painted
// choice of all.
void batchRounds(std::int64_t bookId, int count, std::vector<qint64> &opens, std::vector<qint64> &selects)
{
    DialogWindow host;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        auto *dialog = new ChapterBatchDialog(bookId, {});
        Completer<QVariant> closed = dialog->open();
        spinUntil([&] { return dialog->isReady() && dialog->listModel()->rowCount() == batchChapters; },
            "the batch dialog's rows");
        dialog->list()->viewport()->repaint();
        opens.push_back(clock.nsecsElapsed());
        clock.start();
        dialog->tapAll();
        dialog->list()->viewport()->repaint();
        selects.push_back(clock.nsecsElapsed());
        if (dialog->selection().count() != batchChapters)
            std::fprintf(stderr, "select all chose %d chapters\n", dialog->selection().count());
        dialog->dismiss();
        spinUntil([&] { return closed.isCompleted(); }, "the batch dialog's close");
        settle();
    }
}

void batchPlainRounds(int count, std::vector<qint64> &opens, std::vector<qint64> &selects)
{
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        QListView view;
        auto *model = new QStandardItemModel(&view);
        for (int c = 1; c <= batchChapters; ++c) {
            auto *item = new QStandardItem(QStringLiteral("第%1章 夜行").arg(c));
            item->setCheckable(true);
            model->appendRow(item);
        }
        view.setModel(model);
        view.setUniformItemSizes(true);
        view.resize(336, 360);
        view.show();
        view.viewport()->repaint();
        opens.push_back(clock.nsecsElapsed());
        clock.start();
        for (int c = 0; c < batchChapters; ++c)
            model->item(c)->setCheckState(Qt::Checked);
        view.viewport()->repaint();
        selects.push_back(clock.nsecsElapsed());
        settle();
    }
}

void report(const char *name, const std::vector<qint64> &nanos, const char *what = "switches")
{
    const Percentiles p = percentiles(nanos);
    std::printf("%-48s p50 %9.1f us   p99 %9.1f us   (%zu %s)\n", name, p.p50, p.p99, nanos.size(), what);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        rounds = std::max(block, QString::fromLocal8Bit(argv[1]).toInt() / block * block);
    BenchWorker worker(uid);

    const QString texts[2] = {bigChapter(QStringLiteral("甲")), bigChapter(QStringLiteral("乙"))};
    BookManager books;
    ChapterManager chapters;
    const std::int64_t bookId
        = benchWait(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介")), "the book")
              .id;
    std::int64_t ids[2];
    for (int i = 0; i < 2; ++i)
        ids[i] = benchWait(chapters.createNewChapter(
                               bookId, 0, QStringLiteral("第%1章").arg(i + 1), texts[i], false, chapterSize),
            "the chapter")
                     .id;

    const auto [longBook, longFirst] = makeLongBook(books, chapters);
    // The one-time guide tip was dismissed long ago: the opens measured are the everyday ones.
    benchWait(kv().setBool(WritePageVm::guideKey, true), "the guide's setting");
    // "noindex" as the second argument measures the open as a database from before the contents index.
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("noindex")) {
        WriterDatabaseUi::db().database().exec(QStringLiteral("DROP INDEX `book_chapter_contents_index`"));
        std::printf("without the contents index\n");
    }
    WriteChapterParam longParam;
    longParam.bookId = longBook;
    longParam.chapterId = longFirst;
    std::vector<qint64> openTimes;
    std::vector<qint64> openPlainTimes;
    OpenStages stages;
    openPageRounds(longParam, 2);
    openPlainRounds(benchChapterText(), 2);
    for (int done = 0; done < 40; done += block) {
        const std::vector<qint64> a = openPageRounds(longParam, block, &stages);
        openTimes.insert(openTimes.end(), a.begin(), a.end());
        const std::vector<qint64> b = openPlainRounds(benchChapterText(), block);
        openPlainTimes.insert(openPlainTimes.end(), b.begin(), b.end());
    }

    const std::int64_t batchBook = makeBatchBook(books, chapters);
    std::vector<qint64> batchOpens, batchSelects, plainOpens, plainSelects;
    {
        std::vector<qint64> warmOpens, warmSelects;
        batchRounds(batchBook, 1, warmOpens, warmSelects);
        batchPlainRounds(1, warmOpens, warmSelects);
    }
    for (int done = 0; done < 10; done += block) {
        batchRounds(batchBook, block, batchOpens, batchSelects);
        batchPlainRounds(block, plainOpens, plainSelects);
    }

    WriteChapterParam param;
    param.bookId = bookId;
    param.chapterId = ids[0];
    std::vector<qint64> pageTimes;
    std::vector<qint64> plainTimes;
    {
        WritePage page(param);
        page.resize(1280, 800);
        page.start();
        page.show();
        QPlainTextEdit plain;
        plain.resize(page.centerArea()->size());
        plain.show();
        for (int i = 0; i < 200 && page.editController()->getSessionById(int(ids[0])) == nullptr; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::printf("payload: switching between two chapters of %d UTF-16 units\n", chapterSize);
        pageRounds(page, ids, texts, 1, 4);
        plainRounds(plain, texts, 1, 4);
        for (int done = 0; done < rounds; done += block) {
            const std::vector<qint64> a = pageRounds(page, ids, texts, 1 + done, block);
            pageTimes.insert(pageTimes.end(), a.begin(), a.end());
            const std::vector<qint64> b = plainRounds(plain, texts, 1 + done, block);
            plainTimes.insert(plainTimes.end(), b.begin(), b.end());
        }
    }
    worker.finish();
    std::printf("payload: opening a book of %d chapters in %d volumes\n", volumeCount * chaptersPerVolume,
        volumeCount);
    report("QTreeView + QPlainTextEdit build + paint (baseline)", openPlainTimes, "opens");
    report("writing page: open + contents + chapter + paint", openTimes, "opens");
    std::printf("open p50 ratio: %.2f (goal: at most 2)\n",
        percentiles(openTimes).p50 / percentiles(openPlainTimes).p50);
    std::printf("open stages p50: page built %.1f ms, contents rows %.1f ms, chapter text %.1f ms, "
                "painted %.1f ms\n",
        percentiles(stages.built).p50 / 1000.0, percentiles(stages.rows).p50 / 1000.0,
        percentiles(stages.text).p50 / 1000.0, percentiles(openTimes).p50 / 1000.0);
    std::printf("payload: the chapter batch dialog over %d chapters at the book's root\n", batchChapters);
    report("QListView + QStandardItemModel build + paint (baseline)", plainOpens, "opens");
    report("batch dialog: open + rows + paint", batchOpens, "opens");
    report("QStandardItemModel check all + paint (baseline)", plainSelects, "selects");
    report("batch dialog: select all + paint", batchSelects, "selects");
    std::printf("batch dialog p99: open %.1f ms, select all %.1f ms (goal: well under 1000 ms)\n",
        percentiles(batchOpens).p99 / 1000.0, percentiles(batchSelects).p99 / 1000.0);
    report("QPlainTextEdit setPlainText + paint (baseline)", plainTimes);
    report("writing page: open chapter + paint", pageTimes);
    std::printf("page p99: %.2f ms (goal: under 50 ms)\n", percentiles(pageTimes).p99 / 1000.0);
    return 0;
}
