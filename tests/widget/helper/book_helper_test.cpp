#include "module/processor/calls/im_export_calls.h"
#include "module/processor/executor.h"
#include "module/processor/fixture/bridge_fixture.h"
#include "page/base_view_model.h"
#include "tool/storage/file_dialogs.h"
#include "tool/toast/toasts.h"
#include "widget/display/app_image.h"
#include "widget/helper/book_helper.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The import-export jobs of the worker, as the worker answers them: the exported file's path, the
// names of the books made from the files. Failing on the book 0 and the file "bad.txt".
class ImExportStandIn : public Executor
{
public:
    explicit ImExportStandIn(QString folder)
        : Executor(QString::fromLatin1(ImExportCalls::service.value))
        , _folder(std::move(folder))
    {
        // This handler captures the executor itself for its folder, while the import handler needs
        // no state and calls a static method.
        on<ImExportCalls::ExportBookToTxt>(
            [this](qint64 bookId, const QString &fileName) { return exportBook(bookId, fileName); });
        on<ImExportCalls::ImportBook>([](const QStringList &files) { return importBooks(files); });
    }

private:
    QString exportBook(qint64 bookId, const QString &fileName) const
    {
        // The refusal comes before the file is opened, so a failed export leaves nothing in the
        // folder.
        if (bookId == 0)
            throw AppException(QStringLiteral("书籍不存在"));
        // The name is used as it comes: "长夜" gives <folder>/长夜.txt. QFile creates no folders, so
        // the folder must exist by now.
        const QString file = _folder + QLatin1Char('/') + fileName + QStringLiteral(".txt");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // The file is flushed and closed when `out` goes out of scope, so whoever receives the
        // path can read the full text.
        out.write("第一章\n正文");
        return file;
    }
    static QStringList importBooks(const QStringList &files)
    {
        // One bad file fails the whole call: names collected before it are dropped with the
        // exception.
        QStringList names;
        for (const QString &file : files) {
            if (file.endsWith(QLatin1String("bad.txt")))
                throw AppException(QStringLiteral("无法识别的文件"));
            // Just the last suffix is cut: "B.docx" gives "B", and "a.b.txt" would give "a.b".
            names << QFileInfo(file).completeBaseName();
        }
        return names;
    }

    QString _folder;
};

// The platform's save dialog, choosing the target the test sets.
class SaveStandIn : public FileDialogs
{
public:
    // Answers like a dialog closed without a choice; the import tests hand their files over
    // directly.
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList, bool) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString) override
    {
        // Noted before the answer, so an empty list proves that the dialog was not asked at all.
        titles << title;
        co_return std::optional<QString>(target);
    }
    // Left unset, it makes saveFile answer nullopt, as if nothing had been chosen.
    std::optional<QString> target;
    QStringList titles;
};

// A view model whose screen records what it was asked to show.
class ScreenRecord : public ViewModelHost
{
public:
    bool isMounted() const override { return true; }
    void rebuild() override { }
    QCoro::Task<bool> showWaiting(QString msg) override
    {
        // Records the text and answers at once, so no test waits for a real screen.
        waiting << msg;
        co_return true;
    }
    void hideWaiting() override { ++hidden; }
    void handleError(const QString &) override { }
    void back(const QVariant &) override { }
    QVariant pageData() const override { return {}; }

    QStringList waiting;
    int hidden = 0;
};

class BookHelperTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        const QString folder = path(QStringLiteral("cache"));
        // exportBook opens its file in this folder and does not create it.
        QDir().mkpath(folder);
        // The folder is captured by value because it is a local of SetUp.
        startBridge([folder](ProcessWork &work) {
            work.registerExecutor(std::make_shared<ImExportStandIn>(folder));
        });
        FileDialogs::install(&saver);
        vm.bindState(&screen);
        // The toast source is shared, so the connection is tied to _context. That member is
        // declared last and destroyed first, which ends the connection before the list it fills is
        // gone.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text) { toasts << text; });
    }
    void TearDown() override
    {
        // Taken out first, since the installed pointer leads to a member of this fixture.
        FileDialogs::install(nullptr);
        BridgeFixture::TearDown();
    }

    SaveStandIn saver;
    ScreenRecord screen;
    BaseViewModel vm;
    QStringList toasts;

private:
    QObject _context;
};

TEST_F(BookHelperTest, ExportOffersTheWrittenFileForSaving)
{
    saver.target = path(QStringLiteral("out/长夜.txt"));
    waitFor(BookHelper::exportBook(vm, 12, QStringLiteral("长夜"), *process));
    EXPECT_EQ(screen.waiting, (QStringList {QStringLiteral("正在导出")}));
    EXPECT_EQ(screen.hidden, 1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(saver.titles, (QStringList {QStringLiteral("导出书籍《长夜》")}));
    QFile saved(*saver.target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("第一章\n正文"));
}

TEST_F(BookHelperTest, AFailedExportIsShownAndOffersNothing)
{
    // The worker's exception ends as a toast inside exportBook, so waitFor returns normally. The
    // waiting text must be hidden on this path too, and the dialog is never reached.
    waitFor(BookHelper::exportBook(vm, 0, QStringLiteral("无"), *process));
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("书籍不存在")}));
    EXPECT_EQ(screen.hidden, 1);
    EXPECT_TRUE(saver.titles.isEmpty());
}

TEST_F(BookHelperTest, ImportNamesTheBooksMadeOnePerLine)
{
    waitFor(BookHelper::importBook(
        vm, {path(QStringLiteral("A.txt")), path(QStringLiteral("B.docx"))}, *process));
    EXPECT_EQ(toasts, (QStringList {QStringLiteral("创建书籍\n《A》\n《B》")}));

    // Unlike a failed export, a failed import passes its exception on to the caller and shows no
    // toast: the count stays at the one from the import above.
    EXPECT_THROW(
        waitFor(BookHelper::importBook(vm, {path(QStringLiteral("bad.txt"))}, *process)), AppException);
    EXPECT_EQ(toasts.size(), 1);
}

// The cover file, or the built-in cover when there is no path or the file is no picture.
TEST(BookCoverTest, FallsBackToTheBuiltInCover)
{
    QTemporaryDir folder;
    const QString red = folder.filePath(QStringLiteral("red.png"));
    QImage image(40, 60, QImage::Format_RGB32);
    // One solid colour keeps the check at the end independent of how the 40 x 60 picture is fitted
    // into the cover.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(red));
    const QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    std::unique_ptr<AppImage> builtIn(AppImage::asset(BookHelper::defaultCover, {.width = 60, .height = 80}));
    ASSERT_FALSE(builtIn->image().isNull());
    // Finds the picture on show: the cover itself if it is an AppImage, else or instead the last
    // child not hidden. It asks isHidden because the cover is never put on screen, where isVisible
    // would be false for its children as well.
    const auto shown = [](QWidget *cover) {
        const auto pictures = cover->findChildren<AppImage *>();
        AppImage *visible = qobject_cast<AppImage *>(cover);
        for (AppImage *picture : pictures) {
            if (!picture->isHidden())
                visible = picture;
        }
        return visible ? visible->image() : QImage();
    };
    // No path, a file that is no picture, and a path without a file must all end at the same
    // image.
    for (const QString &file : {QString(), broken, folder.filePath(QStringLiteral("missing.png"))}) {
        // The height comes before the width here: 80, 60 makes a cover 60 wide and 80 high.
        std::unique_ptr<QWidget> cover(BookHelper::bookCover(file, 4, 80, 60));
        EXPECT_EQ(cover->size(), QSize(60, 80));
        EXPECT_EQ(shown(cover.get()), builtIn->image()) << file.toStdString();
    }
    std::unique_ptr<QWidget> cover(BookHelper::bookCover(red, 4, 80, 60));
    const QImage picture = shown(cover.get());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::red));
}

} // namespace
