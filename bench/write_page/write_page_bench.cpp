// Switching the writing page between two 100,000-character chapters: from the request to the editor
// painted with the other chapter's text (the page opens it through the open book, which loads it from
// the book store and binds a new session in place of the current tab). Baseline: a QPlainTextEdit of
// the same size given the same texts and painted. The two run in alternating blocks so that both meet
// the same load of the machine; prints p50 and p99. Goal: the page's p99 under 50 ms.
#include "bench/bench_figures.h"
#include "data/database/box/dataset.h"
#include "data/database/writer/writer_database_ui.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_page.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/processor/executor/work_config.h"
#include "module/processor/handler/ui_config.h"
#include "module/processor/process_ui.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/device/app_network.h"
#include "tool/device/devices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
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
        if (!QCoro::waitFor(page.vm()->openChapter(0, ids[which])))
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

void report(const char *name, const std::vector<qint64> &nanos)
{
    const Percentiles p = percentiles(nanos);
    std::printf("%-48s p50 %9.1f us   p99 %9.1f us   (%zu switches)\n", name, p.p50, p.p99, nanos.size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        rounds = std::max(block, QString::fromLocal8Bit(argv[1]).toInt() / block * block);
    QTemporaryDir home;
    const QString dataDir = home.filePath("data");
    QDir().mkpath(dataDir);
    storage().setFolders(dataDir, home.filePath("cache"), std::nullopt);
    QCoro::waitFor(kv().preInit(dataDir));
    if (!Devices::get().isReady())
        QCoro::waitFor(Devices::get().init(kv()));
    QCoro::waitFor(kv().setInt(QStringLiteral("MasterUid"), uid));
    LocalFileStorage files;
    files.setFolders(dataDir, home.filePath("cache"), std::nullopt);
    WriterDatabaseUi::init(dataDir, uid);
    Dataset::init(dataDir);
    UiHandlerServices services;
    services.store = &kv();
    services.files = &files;
    services.devices = &Devices::get();
    services.network = &AppNetwork::network();
    services.debug = [] { return false; };
    ProcessUi process(WorkConfig::setup());
    QCoro::waitFor(process.start());
    QCoro::waitFor(process.run([services](ProcessUi &ui) { uiConfig(ui, services); }));
    QCoro::waitFor(process.startup());
    SyncManager::init(process);

    const QString texts[2] = {bigChapter(QStringLiteral("甲")), bigChapter(QStringLiteral("乙"))};
    BookManager books;
    ChapterManager chapters;
    const std::int64_t bookId
        = QCoro::waitFor(books.create(QStringLiteral("长夜"), FileValue {}, QStringLiteral("简介"))).id;
    std::int64_t ids[2];
    for (int i = 0; i < 2; ++i)
        ids[i] = QCoro::waitFor(chapters.createNewChapter(bookId, 0, QStringLiteral("第%1章").arg(i + 1),
                                    texts[i], false, chapterSize))
                     .id;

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
    process.stop();
    report("QPlainTextEdit setPlainText + paint (baseline)", plainTimes);
    report("writing page: open chapter + paint", pageTimes);
    std::printf("page p99: %.2f ms (goal: under 50 ms)\n", percentiles(pageTimes).p99 / 1000.0);
    QCoro::waitFor(kv().waitForWrites());
    WriterDatabaseUi::closeAll();
    CommonLog::flush();
    return 0;
}
