/*
 * Drives two dialogs over a book with stored chapters: the one that exports chapters to TXT, Word
 * or zip files, and the one that picks how new chapters are numbered. Each test makes its chapters
 * first, hands their rows to the dialog or stores a format, opens it, works its fields and
 * buttons, and waits on the event loop for the outcome. An export loads the contents, writes a
 * file through the global thread pool, and then asks for a place and copies the file there.
 * Because the dialog may close before that copy is done, the closing and the target file are
 * waited for separately or together, never assumed in one order.
 */
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "module/helper/setting_helper.h"
#include "testkit/file_size_limit.h"
#include "testkit/without_root.h"
#include "volume_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Marks the checked option with "*", so a single list comparison covers the captions, their order
// and the choice, as in "*TXT", "Word".
QStringList captions(const QList<QRadioButton *> &options)
{
    QStringList texts;
    for (QRadioButton *option : options)
        texts << (option->isChecked() ? QStringLiteral("*") : QString()) + option->text();
    return texts;
}

// Holds every thread of the global pool, where the export writes its files, until released: an
// export started meanwhile waits for a thread however fast the machine is. Qt paints large areas
// with threads of the same pool and waits for them, so nothing may be painted while it holds.
class GlobalPoolHold
{
public:
    // Starts one blocking job for each thread the pool may run, then waits until all of them are
    // running. The jobs keep a pointer to this object, so it may not go away before they have
    // finished.
    GlobalPoolHold()
        : _threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < _threads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                // Reported before blocking, as the constructor counts these permits to learn that
                // the thread is taken.
                _started.release();
                _released.acquire();
                // The job's last use of this object; release() collects one such permit from each
                // job before it returns.
                _finished.release();
            });
        }
        // Reads the number of permits without taking them. It stays false if other work kept a
        // thread busy for too long, and the test must then not rely on the hold.
        _held = waitUntil([this] { return _started.available() == _threads; });
    }
    // Covers a test that leaves early on a failed ASSERT: the pool is freed and the jobs are done
    // before the semaphores are destroyed.
    ~GlobalPoolHold() { release(); }
    GlobalPoolHold(const GlobalPoolHold &) = delete;
    GlobalPoolHold &operator=(const GlobalPoolHold &) = delete;

    bool held() const { return _held; }
    // Lets the pool go, and waits until the holding jobs have left this object.
    void release()
    {
        // The destructor calls this again after an explicit release. The permits in _finished have
        // been taken by then, so a second acquire would wait forever.
        if (_open)
            return;
        _open = true;
        _released.release(_threads);
        _finished.acquire(_threads);
    }

private:
    // Fixed once, so that the jobs started, the permits given and the permits collected are the
    // same number.
    const int _threads;
    QSemaphore _started;
    QSemaphore _released;
    QSemaphore _finished;
    bool _held = false;
    bool _open = false;
};

class ChapterExportDialogTest : public VolumeFixture
{
};

TEST_F(ChapterExportDialogTest, OneChapterOffersOnlyTheSingleExportUnderItsTitle)
{
    const std::int64_t chapter = newChapter(0, QStringLiteral("第1章 雨夜"), QStringLiteral("　　雨。"));
    auto *dialog = new ChapterExportDialog({row(chapter)});
    auto completion = open(dialog);
    EXPECT_EQ(captions(dialog->modeOptions()), QStringList {QStringLiteral("*单章导出")});
    EXPECT_EQ(
        captions(dialog->formatOptions()), (QStringList {QStringLiteral("*TXT"), QStringLiteral("Word")}));
    // With a single chapter its title serves as the proposed file name, so the export can be
    // confirmed at once.
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("第1章 雨夜"));
    EXPECT_EQ(dialog->extensionLabel()->text(), QStringLiteral(".txt"));
    EXPECT_TRUE(dialog->confirmEnabled());
    EXPECT_TRUE(dialog->noteLabel()->isHidden());

    dialog->nameField()->selectAll();
    QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->confirmEnabled()) << "no name";
    type(dialog->nameField(), QStringLiteral("雨"));
    EXPECT_TRUE(dialog->confirmEnabled());
    // Position 1 is Word; the extension label follows the format while the typed name stays.
    dialog->formatOptions().at(1)->click();
    EXPECT_EQ(dialog->extensionLabel()->text(), QStringLiteral(".docx"));

    const QString target = path(QStringLiteral("saved/雨.docx"));
    fileDialogs.saveAnswer = target;
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_TRUE(completion.isCompleted());
    // Waited for apart from the closing, since the copy to the chosen place may still be running
    // when the dialog completes.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }));
    EXPECT_EQ(fileDialogs.asked, QStringList {QStringLiteral("导出章节:雨.docx")});
    // A Word file is a zip archive and begins with the letters "PK". Both are ASCII, so reading
    // the binary file as UTF-8 does not disturb them.
    EXPECT_EQ(readText(target).left(2), QStringLiteral("PK"));
}

TEST_F(ChapterExportDialogTest, TheFilesAreWrittenWhileTheWindowKeepsAnswering)
{
    const std::int64_t first = newChapter(0, QStringLiteral("甲"), QString(100000, QChar(u'字')));
    const std::int64_t second = newChapter(0, QStringLiteral("乙"), QStringLiteral("二"));
    auto *dialog = new ChapterExportDialog({row(first), row(second)});
    auto completion = open(dialog);
    dialog->formatOptions().at(1)->click();
    type(dialog->nameField(), QStringLiteral("两章"));
    const QString target = path(QStringLiteral("saved/两章.zip"));
    fileDialogs.saveAnswer = target;
    // Hidden before the pool is taken, because a paint that needs a pool thread would wait for one
    // that is not coming back until release().
    window->window->hide();
    GlobalPoolHold pool;
    // With a thread left free the export could finish early, and the checks below would say
    // nothing about waiting.
    ASSERT_TRUE(pool.held());
    dialog->onConfirm();
    // The confirmation returns to the event loop while the Word files and the zip wait for a thread
    // of their own: the window answers, the dialog stays open and nothing has been offered.
    bool answered = false;
    // The timer fires only when control is back in the event loop. Had onConfirm() itself waited
    // for a pool thread, the test would hang before this line, as the pool is freed further down.
    QTimer::singleShot(0, dialog, [&answered] { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(completion.isCompleted());
    EXPECT_TRUE(fileDialogs.asked.isEmpty());
    // Has to come before the window is shown again, for the same reason that it was hidden first.
    pool.release();
    window->window->show();
    // The dialog closes when the zip is made; the save dialog copies it to the chosen place after
    // that, so either may be seen first.
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted() && QFile::exists(target); }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'|').toStdString();
    // Split export puts one file per chapter into the zip, named by the chapter's title and in the
    // order of the rows given to the dialog.
    const auto entries = testkit::zipEntries(target);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).first, QStringLiteral("甲.docx"));
    EXPECT_EQ(entries.at(1).first, QStringLiteral("乙.docx"));
}

TEST_F(ChapterExportDialogTest, SeveralChaptersOpenOnAZipWithoutAName)
{
    const std::int64_t first = newChapter(0, QStringLiteral("甲"));
    const std::int64_t second = newChapter(0, QStringLiteral("乙"));
    auto *dialog = new ChapterExportDialog({row(first), row(second)});
    auto completion = open(dialog);
    EXPECT_EQ(captions(dialog->modeOptions()),
        (QStringList {QStringLiteral("*分章导出"), QStringLiteral("合并导出")}));
    // Two chapters offer no single title to propose, so the name starts empty and confirming is
    // blocked until one is typed.
    EXPECT_EQ(dialog->nameField()->text(), QString());
    EXPECT_FALSE(dialog->confirmEnabled());
    EXPECT_EQ(dialog->extensionLabel()->text(), QStringLiteral(".zip"));
    EXPECT_FALSE(dialog->noteLabel()->isHidden());
    // Merging makes one text file in place of an archive, so the extension turns from ".zip" to
    // ".txt" and the note goes away.
    dialog->modeOptions().at(1)->click();
    EXPECT_EQ(dialog->mode(), int(ChapterExportModel::merged));
    EXPECT_EQ(dialog->extensionLabel()->text(), QStringLiteral(".txt"));
    EXPECT_TRUE(dialog->noteLabel()->isHidden());
    dialog->dismiss();
}

TEST_F(ChapterExportDialogTest, AChapterDeletedBeforeTheExportFailsItAndTheDialogStays)
{
    const std::int64_t first = newChapter(0, QStringLiteral("甲"), QStringLiteral("一"));
    const std::int64_t second = newChapter(0, QStringLiteral("乙"), QStringLiteral("二"));
    auto *dialog = new ChapterExportDialog({row(first), row(second)});
    auto completion = open(dialog);
    // The dialog already holds the row of this chapter, so the loss comes to light only when the
    // contents are loaded on confirming.
    waitFor(chapterManager().deleteChapter(bookId, second, 0)); // for good, on another device
    dialog->setMode(ChapterExportModel::merged);
    dialog->nameField()->setText(QStringLiteral("合并"));
    fileDialogs.saveAnswer = path(QStringLiteral("saved/合并.txt"));
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList {QStringLiteral("加载章节内容失败")});
    EXPECT_FALSE(completion.isCompleted());
    EXPECT_TRUE(fileDialogs.asked.isEmpty()) << "no file offered";
    // The first chapter could still be loaded, yet no merged file with only its text is left in
    // the cache.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cache/合并.txt"))));
    dialog->dismiss();
}

TEST_F(ChapterExportDialogTest, ASavePlaceThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    // Each of the 100000 characters takes three bytes in UTF-8, which makes a file of about 300000
    // bytes, twice the limit set for the full disk.
    const std::int64_t chapter = newChapter(0, QStringLiteral("甲"), QString(100000, QChar(u'字')));
    // The read and execute rights for others let a different user list these folders and pass
    // through them; writing stays with the owner.
    const auto open755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Case
    {
        const char *name;
        QString place; // the folder chosen in the save dialog
        bool locked; // a folder this user may not write
        bool fullDisk;
        // Only the beginning of the message, as the text after the colon varies with the place.
        QString failure;
    };
    const Case cases[] = {
        {"a folder under a file", QStringLiteral("plain.txt/inside"), false, false,
            QStringLiteral("导出失败：无法创建文件夹：")},
        {"a folder without write rights", QStringLiteral("locked"), true, false,
            QStringLiteral("导出失败：无法写入文件：")},
        {"a full disk", QStringLiteral("full"), false, true, QStringLiteral("导出失败：无法写入文件：")},
    };
    // An ordinary file with this name makes it impossible to create the folder "plain.txt/inside".
    QFile plain(path(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list lasts for the whole test; a message from the case before would end the wait for
        // a failure at once.
        failures.clear();
        const QString folder = path(c.place);
        const QString target = folder + QStringLiteral("/甲.txt");
        // Places that can exist get an earlier file of the same name, to show that a failed copy
        // does not damage it. It is flushed and closed as `old` leaves the block.
        if (!c.place.startsWith(QStringLiteral("plain"))) {
            QDir().mkpath(folder);
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The save dialog answers as the user "nobody" (the file made in the cache stays readable)
        // or with a disk that takes only a little more.
        std::optional<WithoutRoot> user;
        // Both guards are empty until the save dialog is asked, so the cache file is written
        // normally and only the copy meets the obstacle.
        std::optional<FileSizeLimit> limit;
        fileDialogs.onSave = [&] {
            if (c.locked) {
                // The other user has to pass through the home folder and read the exported file in
                // the cache. The rights are changed before the user is, since afterwards the
                // process could no longer change them.
                for (const QString &open : {home(), storage().cacheDir()})
                    QFile::setPermissions(open, open755);
                QFile::setPermissions(folder,
                    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
                user.emplace();
            }
            if (c.fullDisk)
                limit.emplace(150000); // below the 300 kB export
        };
        fileDialogs.saveAnswer = target;
        auto *dialog = new ChapterExportDialog({row(chapter)});
        auto completion = open(dialog);
        dialog->onConfirm();
        // Kept instead of asserted here, so that the user, the limit and the rights are restored
        // even when no failure was reported.
        const bool failed = waitUntil([&] { return !failures.isEmpty(); });
        // Has to be asked while the other user is still in force; cases that do not switch users
        // count as held.
        const bool held = !user || user->holds();
        // The user comes back before the rights are reset, because the other user may not change
        // them.
        user.reset();
        limit.reset();
        QFile::setPermissions(folder, open755);
        if (!held) {
            ADD_FAILURE() << "permissions do not hold";
            // Where the rights do not bind, the copy can succeed, and the checks below would fail
            // for a reason unrelated to the export.
            continue;
        }
        ASSERT_TRUE(failed);
        // The copy may fail before the export dialog's waiting indicator has gone.
        EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }))
            << "the export dialog closed when the save dialog opened";
        EXPECT_TRUE(failures.at(0).startsWith(c.failure)) << failures.join(u' ').toStdString();
        if (!c.place.startsWith(QStringLiteral("plain"))) {
            EXPECT_EQ(readText(target), QStringLiteral("old")) << "the place keeps what it held";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("甲.txt")})
                << "no partial file left";
        }
    }
}

class ChapterNameFormatDialogTest : public VolumeFixture
{
};

TEST_F(ChapterNameFormatDialogTest, OpensOnTheStoredFormatAndStoresTheChosenOne)
{
    // Formats count from 1, so 2 is the second option, "第1章 xxxx".
    waitFor(hSetChapterNameFormat(2));
    auto *dialog = new ChapterNameFormatDialog;
    auto completion = open(dialog);
    EXPECT_EQ(captions(dialog->options()),
        (QStringList {QStringLiteral("第一章 xxxx"), QStringLiteral("*第1章 xxxx"),
            QStringLiteral("1章 xxxx"), QStringLiteral("1 xxxx")}));
    // List positions count from 0 and formats from 1: position 3 is format 4.
    dialog->options().at(3)->click();
    EXPECT_EQ(dialog->chapterFormatIndex(), 4);
    EXPECT_EQ(hGetChapterNameFormat(), 2) << "only the dialog's choice changes";
    dialog->onCancel();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(hGetChapterNameFormat(), 2) << "cancelled";

    dialog = new ChapterNameFormatDialog;
    completion = open(dialog);
    // Takes the format number, not the list position, so this is again "1 xxxx".
    dialog->choose(4);
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(hGetChapterNameFormat(), 4);

    // Applied to new chapters: a fresh volume starts with "1 ", a numbered title is continued.
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    // In an empty volume there is no title to continue, so the stored format gives "1 " and the
    // sort is 100.
    const std::int64_t first = waitFor(chapterManager().createEmptyChapter(bookId, volume)).id;
    EXPECT_EQ(placeOf(first), QStringLiteral("1 @%1:100").arg(volume));
    // The last title decides over the stored format: 0009 becomes 0010, with the four digits and
    // the "第…章" form kept.
    newChapter(0, QStringLiteral("第0009章 雪"));
    const std::int64_t next = waitFor(chapterManager().createEmptyChapter(bookId, 0)).id;
    EXPECT_TRUE(placeOf(next).startsWith(QStringLiteral("第0010章@0:"))) << placeOf(next).toStdString();
}

} // namespace
