/*
 * Exercises the dialog that puts chapters into a volume, used both to move existing chapters and
 * to place imported files, and the dialog that names a new volume. Outcomes are read back from the
 * stored book as "title@volume:sort", where volume 0 is the book's top level and an added item
 * sorts 100 after the last one there. An import picks files, checks them, opens the volume dialog
 * itself and ends after its confirmation, so a test has to start it, answer the dialog and only
 * then wait for the result. Refusals and failures are read from the recorded toasts.
 */
#include "desktop/page/home/write/volumes/book_volume_info_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "desktop/page/home/write/volumes/vm/chapter_batch_dialog_vm.h"
#include "desktop/page/home/write/volumes/vm/chapter_import.h"
#include "volume_fixture.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/input/app_input_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ChapterVolumeDialogTest : public VolumeFixture
{
protected:
    // The targets as listed, the chosen one marked "*".
    static QStringList targets(ChapterVolumeDialog *dialog)
    {
        QStringList names;
        // Reads the view model, not the list widget, which is why some tests also compare the
        // count of targetList().
        for (const ContentsVolumeNaiveVo &volume : dialog->vm()->volumes())
            names << (volume.id == dialog->selectedVolumeId() ? QStringLiteral("*") : QString())
                    + volume.name;
        return names;
    }

    // Writes the text as UTF-8 and returns the full path; the file is closed by the time the
    // caller uses it.
    QString writeFile(const QString &name, const QString &text)
    {
        const QString file = path(name);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
        return file;
    }
};

TEST_F(ChapterVolumeDialogTest, MovesChaptersToTheEndOfTheChosenVolumeInTheOrderChosen)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    newVolume(QStringLiteral("卷二"));
    for (int sort = 1; sort <= 5; ++sort)
        newChapter(volume, QStringLiteral("旧%1").arg(sort));
    const std::int64_t a = newChapter(0, QStringLiteral("甲"));
    const std::int64_t b = newChapter(0, QStringLiteral("乙"));
    const std::int64_t c = newChapter(0, QStringLiteral("丙"));
    // Five chapters at steps of 100 end at 500; the sorts expected after the move build on this.
    ASSERT_EQ(volumeManager().getMaxSort(bookId, volume), 500);

    // The rows are given as 丙, 甲, 乙, unlike their order in the book, so a move that went by stored
    // order would show.
    auto *dialog = new ChapterVolumeDialog(bookId, QList<ChapterVo> {row(c), row(a), row(b)});
    auto completion = open(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("移至卷"));
    // The top level is listed before the volumes and is the choice until another is made.
    EXPECT_EQ(targets(dialog),
        (QStringList {QStringLiteral("*书籍目录"), QStringLiteral("卷一"), QStringLiteral("卷二")}));
    EXPECT_EQ(dialog->targetList()->count(), 3);
    dialog->choose(volume);
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("移动成功")});
    // The moved chapters continue after 500 in the order of the rows: 600, 700, 800.
    EXPECT_EQ(placeOf(c), QStringLiteral("丙@%1:600").arg(volume));
    EXPECT_EQ(placeOf(a), QStringLiteral("甲@%1:700").arg(volume));
    EXPECT_EQ(placeOf(b), QStringLiteral("乙@%1:800").arg(volume));
}

TEST_F(ChapterVolumeDialogTest, ConfirmingWithoutATapMovesToTheBookTopLevel)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一")); // sort 100
    const std::int64_t inside = newChapter(volume, QStringLiteral("卷中"));
    newChapter(0, QStringLiteral("卷后")); // top level, sort 200
    auto *dialog = new ChapterVolumeDialog(bookId, QList<ChapterVo> {row(inside)});
    auto completion = open(dialog);
    // Nothing was chosen, so the preselected top level applies. Volumes and top-level chapters
    // share one numbering there: the volume has 100, the chapter 200, and the moved one gets 300.
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
    EXPECT_EQ(placeOf(inside), QStringLiteral("卷中@0:300"));
}

TEST_F(ChapterVolumeDialogTest, AChapterDeletedWhileTheDialogIsOpenKeepsItOpenAndMovesNothing)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    const std::int64_t first = newChapter(0, QStringLiteral("甲"));
    const std::int64_t second = newChapter(0, QStringLiteral("乙"));
    auto *dialog = new ChapterVolumeDialog(bookId, QList<ChapterVo> {row(first), row(second)});
    auto completion = open(dialog);
    // Done after the dialog has taken its rows, so the missing chapter is met only on confirming.
    waitFor(chapterManager().trashChapter(second));
    dialog->choose(volume);
    dialog->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList {QStringLiteral("章节不存在或已被删除")});
    EXPECT_FALSE(completion.isCompleted()) << "the dialog stays open";
    // The move is all or nothing: this chapter still exists but keeps its place, 200, behind the
    // volume at 100.
    EXPECT_EQ(placeOf(first), QStringLiteral("甲@0:200"));
    dialog->dismiss();
}

TEST_F(ChapterVolumeDialogTest, ANewVolumeIsListedAndTheChoiceStays)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    auto *dialog
        = new ChapterVolumeDialog(bookId, QList<ChapterVo> {row(newChapter(0, QStringLiteral("甲")))});
    auto completion = open(dialog);
    // A choice other than the preselected one, so that a reset caused by adding a volume would be
    // seen.
    dialog->choose(volume);
    EXPECT_FALSE(dialog->newVolumeBar()->createEnabled());
    type(dialog->newVolumeBar()->field(), QStringLiteral("卷二"));
    EXPECT_TRUE(dialog->newVolumeBar()->createEnabled());
    // Called directly so that its end can be waited for; the list is compared only after the
    // volume has been stored.
    waitFor(dialog->createNewVolume(dialog->newVolumeBar()->text()));
    EXPECT_EQ(targets(dialog),
        (QStringList {QStringLiteral("书籍目录"), QStringLiteral("*卷一"), QStringLiteral("卷二")}));
    // The field is emptied after creating, ready for another name.
    EXPECT_EQ(dialog->newVolumeBar()->text(), QString());
    EXPECT_EQ(dialog->targetList()->count(), 3);
    dialog->dismiss();
}

TEST_F(ChapterVolumeDialogTest, ImportsPickedFilesIntoAnEmptyVolume)
{
    const std::int64_t volume = newVolume(QStringLiteral("卷一"));
    fileDialogs.openAnswer
        = QStringList {writeFile(QStringLiteral("第一章 起.txt"), QStringLiteral("第一章 起\n　　风起。\n")),
            writeFile(QStringLiteral("第二章 落.txt"), QStringLiteral("第二章 落\n　　雨落。\n"))};
    // Owns the model as its parent and deletes it when the test ends.
    QObject host;
    auto *model = new ChapterBatchDialogVm(bookId); // any view model hosts the waiting indicator
    model->setParent(&host);
    // Not waited for here: the import pauses on its volume dialog, and waiting before that is
    // answered would never end.
    auto importing = ChapterVolumeDialog::startChapterImport(bookId, model, process.get());
    auto *dialog = openDialog<ChapterVolumeDialog>();
    // The import opens this dialog itself, so a null means that it stopped before asking for a
    // volume.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fileDialogs.asked, QStringList {QStringLiteral("txt,docx multiple")});
    EXPECT_EQ(dialog->title(), QStringLiteral("导入至卷"));
    dialog->choose(volume);
    dialog->onConfirm();
    // Confirming only lets the import go on; its result is true once the chapters are stored.
    EXPECT_TRUE(waitFor(std::move(importing)));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("导入成功")});
    // The files go into the empty volume in the order picked, so they get the sorts 100 and 200.
    const QStringList stored = places();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.at(0).endsWith(QStringLiteral("@%1:100").arg(volume)))
        << stored.join(u' ').toStdString();
    EXPECT_TRUE(stored.at(1).endsWith(QStringLiteral("@%1:200").arg(volume)))
        << stored.join(u' ').toStdString();
    EXPECT_TRUE(stored.at(0).startsWith(QStringLiteral("第一章"))) << stored.join(u' ').toStdString();
    model->dispose();
}

TEST_F(ChapterVolumeDialogTest, RefusedFilesImportNothing)
{
    struct Case
    {
        const char *name;
        QStringList files;
        QString failure;
    };
    // The extension is compared with its case, so "B.TXT" is refused while "a.txt" beside it
    // passes, and the message names only the refused file.
    const Case cases[] = {
        {"extension in capitals", {QStringLiteral("a.txt"), QStringLiteral("B.TXT")},
            QStringLiteral("不支持导入该文件类型\nB.TXT")},
        {"no extension", {QStringLiteral("readme")}, QStringLiteral("不支持导入该文件类型\nreadme")},
        {"another type", {QStringLiteral("c.md")}, QStringLiteral("不支持导入该文件类型\nc.md")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // None of these files is made on disk; the refusals expected here concern the names alone.
        QList<PickedFile> picked;
        for (const QString &name : c.files)
            picked.append({name, path(name), QString()});
        // Stays empty when nothing is thrown, so a file wrongly accepted fails the comparison
        // below.
        QString failure;
        try {
            ChapterImport::checkFiles(picked);
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.failure);
    }
    // Through the menu entry: the failure toast, and no volume choice.
    fileDialogs.openAnswer = QStringList {writeFile(QStringLiteral("B.TXT"), QStringLiteral("文"))};
    QObject host;
    auto *model = new ChapterBatchDialogVm(bookId);
    model->setParent(&host);
    // Can be waited for directly, unlike an import that is accepted: the refusal comes before the
    // volume dialog, so there is nothing to answer.
    EXPECT_FALSE(waitFor(ChapterVolumeDialog::startChapterImport(bookId, model, process.get())));
    EXPECT_EQ(failures, QStringList {QStringLiteral("不支持导入该文件类型\nB.TXT")});
    EXPECT_TRUE(places().isEmpty());
    model->dispose();
}

TEST_F(ChapterVolumeDialogTest, NewVolumeDialogProposesTheNextNumber)
{
    struct Case
    {
        const char *name;
        int volumes;
        QString proposed;
    };
    const Case cases[] = {{"a book without volumes", 0, QStringLiteral("第1卷")},
        {"a book with three volumes", 3, QStringLiteral("第4卷")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The book is shared by the cases and volumes are only added, so the cases have to be
        // listed by rising count.
        while (volumeManager().getCount(bookId) < c.volumes)
            newVolume(QStringLiteral("卷"));
        auto holder = BookVolumeInfoDialog::forCreate(bookId);
        TextInputDialog *dialog = holder.dialog();
        auto showing = holder.show();
        // The proposed name is read only once the dialog is ready. It is the number of volumes
        // plus one, so three volumes give "第4卷".
        ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
        EXPECT_EQ(dialog->field()->text(), c.proposed);
        // The cursor stands behind the proposal, so typing adds to it.
        EXPECT_EQ(dialog->field()->cursorPosition(), c.proposed.size());
        EXPECT_TRUE(dialog->confirmEnabled()) << "the proposed name can be confirmed as it stands";
        dialog->onCancel();
        // Cancelling yields false and makes no volume, which keeps the count right for the next
        // case.
        EXPECT_FALSE(waitFor(std::move(showing)));
    }
}

// The proposed name is the author's answer as it opens: a click on "确定" makes the volume.
TEST_F(ChapterVolumeDialogTest, NewVolumeDialogCreatesTheProposedNameAsItOpens)
{
    auto holder = BookVolumeInfoDialog::forCreate(bookId);
    TextInputDialog *dialog = holder.dialog();
    auto showing = holder.show();
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    // Clicks the button itself with the field untouched, so the proposal has to count as a valid
    // name without any edit.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showing.isReady(); })) << "closed at once";
    EXPECT_TRUE(waitFor(std::move(showing)));
    // The dialog closes without waiting for the volume to be stored, so the count is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return volumeManager().getCount(bookId) == 1; }));
    EXPECT_EQ(volumeManager().getContentsVolumeNaiveVos(bookId).at(0).name, QStringLiteral("第1卷"));
}

// A name of blanks makes no volume: the dialog stays open for a name.
TEST_F(ChapterVolumeDialogTest, NewVolumeDialogKeepsABlankNameOpen)
{
    QStringList made;
    // The callback records the name of a volume that was made; an empty list later shows that it
    // did not run.
    auto holder
        = BookVolumeInfoDialog::forCreate(bookId, [&made](std::int64_t, QString name) { made << name; });
    TextInputDialog *dialog = holder.dialog();
    auto showing = holder.show();
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    dialog->field()->selectAll();
    type(dialog->field(), QStringLiteral("　 "));
    // Makes sure that the field took both blanks, a full-width and an ordinary one. Otherwise the
    // test would only show how an empty name is treated.
    ASSERT_EQ(dialog->field()->text(), QStringLiteral("　 "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(dialog->isOpen());
    // The dialog is still open after the refused click, so it has to be cancelled for `showing` to
    // end, with false.
    dialog->onCancel();
    EXPECT_FALSE(waitFor(std::move(showing)));
}

TEST_F(ChapterVolumeDialogTest, NewVolumeDialogCreatesTheEditedName)
{
    auto holder = BookVolumeInfoDialog::forCreate(bookId);
    TextInputDialog *dialog = holder.dialog();
    auto showing = holder.show();
    ASSERT_TRUE(waitUntil([&] { return dialog->isReady(); }));
    dialog->field()->selectAll();
    // Removes the selected proposal, which leaves a truly empty name; confirming is disabled for
    // it until text is typed again.
    QTest::keyClick(dialog->field(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->confirmEnabled()) << "an empty name";
    type(dialog->field(), QStringLiteral("终卷"));
    EXPECT_TRUE(dialog->confirmEnabled());
    dialog->onConfirm();
    EXPECT_TRUE(waitFor(std::move(showing))) << "closed at once";
    ASSERT_TRUE(waitUntil([&] { return volumeManager().getCount(bookId) == 1; }));
    EXPECT_EQ(volumeManager().getContentsVolumeNaiveVos(bookId).at(0).name, QStringLiteral("终卷"));
}

} // namespace
