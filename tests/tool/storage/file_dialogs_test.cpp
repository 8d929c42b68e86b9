/*
 * Tests picking and sharing files without a real dialog: the fixture installs scripted dialogs,
 * whose answers a test sets beforehand, and records the toasts requested meanwhile.
 * FileSelect::pick turns the answer into a file list, or into no value and one toast.
 * FileShare::share asks for a target and copies the source onto it, so its tests read back what
 * lies in the temporary home.
 */
#include "testkit/file_size_limit.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/file_select.h"
#include "tool/storage/file_share.h"
#include "tool/toast/toasts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Dialogs that answer what the test set.
class ScriptedDialogs : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool allowMultiple) override
    {
        askedExtensions = extensions;
        // In a coroutine the throw is kept in the task and reaches the caller when it awaits the
        // result. It comes before picked is looked at, so a set failure wins over a set answer.
        if (failure)
            throw *failure;
        co_return std::optional<QStringList>(picked); // copies: QCoro 0.8 moves from a returned lvalue
    }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override
    {
        askedTitle = title;
        askedName = suggestedName;
        co_return std::optional<QString>(target);
    }

    // No value stands for a dialog closed without a choice; an empty list is a separate case with
    // a toast of its own.
    std::optional<QStringList> picked;
    std::optional<PickerError> failure;
    std::optional<QString> target;
    QStringList askedExtensions;
    QString askedTitle, askedName;
};

class FileDialogsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        FileDialogs::install(&dialogs);
        // The overlay is the context object: the connection ends with it, so the lambda is not
        // called on a destroyed fixture.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &overlay,
            [this](const QString &text) { toasts.append(text); });
    }
    void TearDown() override { FileDialogs::install(nullptr); }

    ScriptedDialogs dialogs;
    QObject overlay;
    QStringList toasts;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(FileDialogsTest, PickAnswersFilesOrNoneWithAToast)
{
    dialogs.picked = QStringList {"/books/第一卷.txt", "/books/b.docx"};
    const auto files = waitFor(FileSelect::pick({"txt", "docx"}, true));
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 2);
    EXPECT_EQ(files->at(0).name, QStringLiteral("第一卷.txt"));
    // The extension comes without its dot here, while FileUtils::extension keeps it.
    EXPECT_EQ(files->at(0).extension, QStringLiteral("txt"));
    EXPECT_EQ(files->at(1).path, QStringLiteral("/books/b.docx"));
    EXPECT_TRUE(toasts.isEmpty());

    struct Case
    {
        std::optional<QStringList> picked;
        std::optional<PickerError> failure;
        QString toast;
    };
    // The denied permission gets a text of its own; the "busy" code is shown as it came, joined to
    // its message.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "未选择"},
        {QStringList(), std::nullopt, "选择失败"},
        {std::nullopt,
            PickerError("read_external_storage_denied", "User did not allow reading external storage"),
            "未授予读取权限：用户不允许读取外部存储"},
        {std::nullopt, PickerError("busy", "already open"), "busy：already open"},
    };
    for (const Case &c : cases) {
        // The whole list is compared below, so a toast left from the previous case would fail this
        // one; it also proves that exactly one is shown.
        toasts.clear();
        dialogs.picked = c.picked;
        dialogs.failure = c.failure;
        EXPECT_EQ(waitFor(FileSelect::pick({"txt"})), std::nullopt);
        EXPECT_EQ(toasts, QStringList({c.toast}));
    }
}

TEST_F(FileDialogsTest, ShareCopiesIntoTheChosenTarget)
{
    const QString source = path("export/第一章.txt");
    QDir().mkpath(path("export"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200000, 'x'));
    file.close();

    // No target is set yet, which is how the script cancels: the answer is false and nothing is
    // thrown.
    EXPECT_FALSE(waitFor(FileShare::share("导出章节", source))); // cancelled
    EXPECT_EQ(dialogs.askedTitle, QStringLiteral("导出章节"));
    EXPECT_EQ(dialogs.askedName, QStringLiteral("第一章.txt"));

    // The folder chosen/new does not exist yet, so the share has to make it.
    dialogs.target = path("chosen/new/out.txt");
    EXPECT_TRUE(waitFor(FileShare::share("导出章节", source)));
    EXPECT_EQ(readAll(path("chosen/new/out.txt")).size(), 200000);

    QFile old(path("chosen/new/out.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly)); // replaced, not appended
    old.write("a much longer previous file content that must disappear entirely");
    old.close();
    QFile small(source);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("short");
    small.close();
    EXPECT_TRUE(waitFor(FileShareDesktop::share("导出章节", source)));
    EXPECT_EQ(readAll(path("chosen/new/out.txt")), "short");

    // The target is still set, so this is a missing source and not a cancel: it throws instead of
    // answering false.
    EXPECT_THROW(waitFor(FileShare::share("导出章节", path("missing.txt"))), AppException);
}

TEST_F(FileDialogsTest, ShareOntoAFullDiskFailsAndKeepsTheOldTarget)
{
    const QString source = path("export/第二章.txt");
    QDir().mkpath(path("export"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x')); // small enough to sit in the write buffer until the flush
    file.close();
    dialogs.target = path("chosen/out.txt");
    QDir().mkpath(path("chosen"));
    QFile old(path("chosen/out.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    {
        // The limit lies below the 5000 bytes of the source but above the 8 of the old target, and
        // its block ends before the results are read.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        EXPECT_THROW(waitFor(FileShare::share("导出章节", source)), AppException);
    }
    EXPECT_EQ(readAll(path("chosen/out.txt")), "previous");
    // No visible partial copy may stay beside the target.
    EXPECT_EQ(QDir(path("chosen")).entryList(QDir::Files), QStringList {QStringLiteral("out.txt")});
}
