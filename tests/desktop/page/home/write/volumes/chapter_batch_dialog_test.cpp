/*
 * Drives the batch dialog for a book's chapters through its own widgets and the dialogs it opens
 * for moving, merging, deleting and exporting. The fixture builds a small book, openBatch() shows
 * the dialog with an initial choice and waits for its rows, and the tests then tap or click and
 * compare the rows, labels, buttons and stored chapters. Move, merge and delete complete the batch
 * dialog once they have succeeded, whereas a declined deletion or an export leaves it open. The
 * last test repeats choosing and deleting on a book of more than a thousand chapters.
 */
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_batch_list_model.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "volume_fixture.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ChapterBatchDialogTest : public VolumeFixture
{
protected:
    void SetUp() override
    {
        VolumeFixture::SetUp();
        // Four chapters with 1, 2, 1 and 1 words, one of them at the root (volume id 0), plus a
        // volume without chapters. The counts and word totals in the tests follow from these
        // texts.
        volumeA = newVolume(QStringLiteral("卷一"));
        a1 = newChapter(volumeA, QStringLiteral("第1章"), QStringLiteral("甲"));
        a2 = newChapter(volumeA, QStringLiteral("第2章"), QStringLiteral("乙乙"));
        volumeB = newVolume(QStringLiteral("卷二"));
        b1 = newChapter(volumeB, QStringLiteral("第3章"), QStringLiteral("丙"));
        empty = newVolume(QStringLiteral("空卷"));
        root = newChapter(0, QStringLiteral("番外"), QStringLiteral("丁"));
    }

    ChapterBatchDialog *openBatch(QList<std::int64_t> initial)
    {
        // The initial ids may be volumes or chapters: a volume's id chooses all its chapters.
        auto *dialog = new ChapterBatchDialog(bookId, std::move(initial));
        completion = open(dialog);
        // The rows arrive after the dialog has opened. Tapping or reading labels before they are
        // loaded would work on an empty list.
        waitUntil([&] { return dialog->vm()->loaded(); });
        return dialog;
    }

    std::int64_t volumeA = 0, volumeB = 0, empty = 0;
    std::int64_t a1 = 0, a2 = 0, b1 = 0, root = 0;
    // Belongs to the batch dialog opened last and completes when that dialog closes. It is empty
    // until openBatch() sets it, so the tests open a batch before they look at it.
    std::optional<Completer<QVariant>> completion;
};

TEST_F(ChapterBatchDialogTest, OpensWithTheMenusChoiceAndTapsChangeIt)
{
    ChapterBatchDialog *dialog = openBatch({volumeA});
    // The box comes first: [+] all chosen, [ ] none, [0] a volume without chapters. The arrow then
    // tells a closed volume (▸) from an open one (▾).
    EXPECT_EQ(dialog->shownRows(), QStringLiteral("[+] ▸ 卷一\n[ ] ▸ 卷二\n[0] ▸ 空卷\n[ ] 番外"));
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选2/4章"));
    // 甲 and 乙乙, the texts of the two chosen chapters, make 1 + 2 words.
    EXPECT_EQ(dialog->wordsLabel()->text(), QStringLiteral("共3字"));
    EXPECT_TRUE(dialog->mergeButton()->isEnabled());

    // Tapping a volume's row opens it and leaves the choice alone; its box changes the choice and
    // does not open it.
    dialog->tapVolumeRow(volumeB);
    dialog->tapVolumeRow(empty); // an empty volume does not open
    dialog->tapChapter(b1);
    // Both chapters of 卷一 were chosen, so the box clears them and only b1 remains.
    dialog->tapVolumeBox(volumeA);
    EXPECT_EQ(
        dialog->shownRows(), QStringLiteral("[ ] ▸ 卷一\n[+] ▾ 卷二\n  [+] 第3章\n[0] ▸ 空卷\n[ ] 番外"));
    EXPECT_FALSE(dialog->mergeButton()->isEnabled()) << "one chapter cannot be merged";
    EXPECT_TRUE(dialog->moveButton()->isEnabled());
    EXPECT_TRUE(dialog->exportButton()->isEnabled());
    EXPECT_TRUE(dialog->deleteButton()->isEnabled());
    dialog->tapVolumeBox(empty);
    EXPECT_EQ(toasts, QStringList {QStringLiteral("该分卷还没有章节")});

    // With b1 already chosen these three complete the four. a1 and a2 can be chosen although 卷一 is
    // closed and shows no line for them.
    for (const std::int64_t id : {a1, a2, root})
        dialog->tapChapter(id);
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选4/4章"));
    EXPECT_EQ(dialog->allIcon()->codePoint(), Glyphs::ticked);
    // With everything chosen the switch clears the choice, and the label goes back from the chosen
    // count to the plain total.
    dialog->tapAll();
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共4章"));
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());

    // A click on a row, as the author makes it.
    const int lastLine = dialog->listModel()->rowCount() - 1;
    // The last line is 番外, the root chapter, which follows the three volumes and the open volume's
    // one chapter.
    const QRect last = dialog->list()->visualRect(dialog->listModel()->index(lastLine));
    ASSERT_TRUE(last.isValid());
    QTest::mouseClick(
        dialog->list()->viewport(), Qt::LeftButton, {}, last.topLeft() + QPoint(20, last.height() / 2));
    EXPECT_TRUE(waitUntil([&] { return dialog->selection().contains(root); }));
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选1/4章"));
    dialog->dismiss();
}

TEST_F(ChapterBatchDialogTest, AChapterMenuChoosesThatChapterAndALaterDeletionDropsIt)
{
    ChapterBatchDialog *dialog = openBatch({a2});
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选1/4章"));
    waitFor(chapterManager().trashChapter(a2)); // elsewhere
    // One label shows both effects: the total falls from 4 to 3, and the text without a chosen
    // count means a2 has left the choice as well.
    ASSERT_TRUE(waitUntil([&] { return dialog->countLabel()->text() == QStringLiteral("共3章"); }));
    EXPECT_FALSE(dialog->moveButton()->isEnabled());
    dialog->dismiss();
}

TEST_F(ChapterBatchDialogTest, MoveClosesTheBatchOnceMoved)
{
    ChapterBatchDialog *dialog = openBatch({volumeA});
    dialog->moveButton()->click();
    auto *move = openDialog<ChapterVolumeDialog>();
    ASSERT_NE(move, nullptr);
    // The target volume has to be chosen before confirming. The completion awaited below is that
    // of the batch dialog, not of this inner one.
    move->choose(volumeB);
    move->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion->isCompleted(); }));
    // 卷二 already has a chapter at 100, so the moved ones are appended at 200 and 300 in their old
    // order.
    EXPECT_EQ(placeOf(a1), QStringLiteral("第1章@%1:200").arg(volumeB));
    EXPECT_EQ(placeOf(a2), QStringLiteral("第2章@%1:300").arg(volumeB));
}

TEST_F(ChapterBatchDialogTest, MergeAsksForATitleAndClosesTheBatch)
{
    ChapterBatchDialog *dialog = openBatch({});
    // Tapped against the contents order on purpose, so that the merged text shows which of the two
    // orders is used.
    dialog->tapChapter(b1);
    dialog->tapChapter(a1);
    dialog->mergeButton()->click();
    auto *input = openDialog<TextInputDialog>();
    ASSERT_NE(input, nullptr);
    type(input->field(), QStringLiteral("合章"));
    input->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion->isCompleted(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("合并成功")});
    const auto chapters = chapterManager().getContentsChapterSortVos(bookId);
    const auto merged = std::find_if(chapters.begin(), chapters.end(),
        [](const auto &row) { return row->title == QStringLiteral("合章"); });
    ASSERT_NE(merged, chapters.end());
    // b1 is the last chosen chapter in contents order and sits at 100 in 卷二, so the new chapter
    // goes directly behind it at 101.
    EXPECT_EQ(placeOf((*merged)->id), QStringLiteral("合章@%1:101").arg(volumeB));
    EXPECT_EQ(chapterManager().getChapterContent((*merged)->id).value_or(QString()),
        QStringLiteral("第1章\n甲\n\n第3章\n丙"))
        << "in contents order, not in the order tapped";
}

TEST_F(ChapterBatchDialogTest, DeleteAsksThenTrashesTheChosenChapters)
{
    ChapterBatchDialog *dialog = openBatch({volumeA});
    dialog->deleteButton()->click();
    auto *confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->titleLabel()->text(), QStringLiteral("删除章节"));
    confirm->onCancel();
    // Gives a deletion started by mistake the time to show up before the checks that nothing
    // happened.
    settle();
    EXPECT_FALSE(completion->isCompleted()) << "declined: nothing trashed, the batch stays";
    EXPECT_EQ(places().size(), 4);

    // Declining must leave the choice in place: the same button opens the question again without
    // choosing anew.
    dialog->deleteButton()->click();
    confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion->isCompleted(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("删除成功")});
    EXPECT_EQ(placeOf(a1), QStringLiteral("<gone>"));
    EXPECT_EQ(placeOf(a2), QStringLiteral("<gone>"));
    // Only b1 and the root chapter are left; places() does not list trashed chapters.
    EXPECT_EQ(places().size(), 2);
}

TEST_F(ChapterBatchDialogTest, ExportsTheChosenChaptersAsTextWordOrZip)
{
    struct Case
    {
        const char *name;
        int mode; // 0: keep the opening mode
        int format;
        // Different in each case, because the wait below only looks for the file's existence and
        // would be satisfied at once by the file of an earlier case.
        QString fileName;
        QString check; // "zip", "docx:" and the Word file's text, or the text expected
    };
    const Case cases[] = {
        {"zip of text files", 0, ChapterExportModel::text, QStringLiteral("分章"), QStringLiteral("zip")},
        {"zip of word files", 0, ChapterExportModel::word, QStringLiteral("分章文档"), QStringLiteral("zip")},
        {"merged text", ChapterExportModel::merged, ChapterExportModel::text, QStringLiteral("合并"),
            QStringLiteral("第1章\n甲\n\n第2章\n乙乙\n\n第3章\n丙")},
        {"merged word", ChapterExportModel::merged, ChapterExportModel::word, QStringLiteral("合并文档"),
            QStringLiteral("docx:第1章\n甲\n\n第2章\n乙乙\n\n第3章\n丙")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A volume id and a chapter id together: the two chapters of 卷一 and b1, three in all.
        ChapterBatchDialog *batch = openBatch({volumeA, b1});
        batch->exportButton()->click();
        auto *dialog = openDialog<ChapterExportDialog>();
        ASSERT_NE(dialog, nullptr);
        if (c.mode)
            dialog->setMode(c.mode);
        // Mode and format are set before the path is built, since the extension is read from the
        // dialog's label.
        dialog->setFormat(c.format);
        dialog->nameField()->setText(c.fileName);
        const QString target = path(QStringLiteral("out/") + c.fileName + dialog->extensionLabel()->text());
        // The answer to the save dialog has to be in place before onConfirm() asks for it.
        fileDialogs.saveAnswer = target;
        dialog->onConfirm();
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }));
        if (c.check == QStringLiteral("zip")) {
            const QString ext
                = c.format == ChapterExportModel::word ? QStringLiteral(".docx") : QStringLiteral(".txt");
            // One entry per chapter, named after its title and listed in contents order, with the
            // text behind the "=".
            const QStringList expected = c.format == ChapterExportModel::word
                ? QStringList {QStringLiteral("第1章.docx=甲"), QStringLiteral("第2章.docx=乙乙"),
                    QStringLiteral("第3章.docx=丙")}
                : QStringList {QStringLiteral("第1章.txt=甲"), QStringLiteral("第2章.txt=乙乙"),
                    QStringLiteral("第3章.txt=丙")};
            EXPECT_EQ(zipEntries(target), expected) << ext.toStdString();
        } else if (c.check.startsWith(QStringLiteral("docx:"))) {
            // mid(5) cuts off the five characters of "docx:" and leaves the expected text.
            EXPECT_EQ(docxText(target), c.check.mid(5));
        } else {
            EXPECT_EQ(readText(target), c.check);
        }
        EXPECT_FALSE(completion->isCompleted()) << "the batch stays open after an export";
        // Each case opens its own batch, so this one is closed and given time to go before the
        // next round.
        batch->dismiss();
        settle();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u' ').toStdString();
}

// A book of well over a thousand chapters: the list holds a line per row without a widget each, a
// choice of all, a volume's box and its row act by the author's clicks, and the choice of a range is
// deleted in one go.
TEST_F(ChapterBatchDialogTest, ALargeBookIsListedAndChosenByRange)
{
    importChapters(1500);
    ChapterBatchDialog *dialog = openBatch({});
    ChapterBatchListModel *lines = dialog->listModel();
    // 卷一, 卷二, 空卷 and the 1,501 chapters at the root (番外 among them).
    ASSERT_EQ(lines->rowCount(), 3 + 1501);
    EXPECT_TRUE(dialog->list()->viewport()->findChildren<QWidget *>().isEmpty()) << "no widget per row";
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("共1504章"));

    dialog->tapAll();
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选1504/1504章"));
    // The 1500 imported chapters have one word each, and the fixture's four add 1 + 2 + 1 + 1.
    EXPECT_EQ(dialog->wordsLabel()->text(), QStringLiteral("共1,505字"));
    EXPECT_EQ(dialog->allIcon()->codePoint(), Glyphs::ticked);
    int ticked = 0;
    // The three volumes are closed, so the chapter lines are the 1501 at the root. The chapters
    // inside the volumes are chosen too but have no line to count.
    for (int line = 0; line < lines->rowCount(); ++line) {
        if (lines->kindAt(line) == ChapterBatchListModel::Kind::chapter
            && lines->markAt(line) == ChapterBatchSelection::Mark::full)
            ++ticked;
    }
    EXPECT_EQ(ticked, 1501) << "every chapter line shows its box ticked";

    // 卷一's box clears its two chapters; a click beside the box opens the volume.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, dialog->boxRect(0).center());
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选1502/1504章"));
    EXPECT_EQ(dialog->allIcon()->codePoint(), Glyphs::partlyTicked);
    EXPECT_TRUE(dialog->allButton()->text().isEmpty()) << "an icon, not a symbol of the font";
    EXPECT_EQ(lines->markAt(0), ChapterBatchSelection::Mark::none);
    const QRect volumeLine = dialog->list()->visualRect(lines->index(0));
    // 40 pixels from the left is past the box, so the click opens the volume and leaves its mark
    // as it was. The list grows by the two chapters of 卷一.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, volumeLine.topLeft() + QPoint(40, 20));
    EXPECT_EQ(lines->rowCount(), 3 + 1501 + 2);
    EXPECT_TRUE(
        dialog->shownRows().startsWith(QStringLiteral("[ ] ▾ 卷一\n  [ ] 第1章\n  [ ] 第2章\n[+] ▸ 卷二")));

    // The chosen range (卷二's chapter and every root chapter) goes in one deletion.
    const QStringList kept {placeOf(a1), placeOf(a2)};
    dialog->deleteButton()->click();
    auto *confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->onConfirm();
    ASSERT_TRUE(waitUntil([&] { return completion->isCompleted(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("删除成功")});
    EXPECT_EQ(places(), kept);
}

} // namespace
