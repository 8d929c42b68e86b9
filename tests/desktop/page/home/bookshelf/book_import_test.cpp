#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_home_page.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "page/waiting_dialog_humanize.h"
#include "shelf_fixture.h"
#include "tool/storage/file_dialogs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The system's open dialog: answers the files the test sets (none: cancelled).
class ImportPickerStandIn : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList extensions, bool multiple) override
    {
        // Each request is kept as one string: txt and docx with multiple choice allowed become
        // "txt,docx multiple".
        asked << extensions.join(u',') + (multiple ? QStringLiteral(" multiple") : QString());
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }

    std::optional<QStringList> answer;
    QStringList asked;
};

// "导入书籍" of the more-actions menu, over the real import on the worker.
class BookImportTest : public ShelfFixture
{
protected:
    void SetUp() override
    {
        ShelfFixture::SetUp();
        // The installed picker is remembered before it is replaced, so TearDown can put it back.
        previousPicker = FileDialogs::installed();
        FileDialogs::install(&picker);
        // The waiting message is static state that outlives a test; clearing it lets the cancelled
        // case expect no message at all.
        WaitingDialogHumanize::update(std::nullopt);
        openShelf();
        // A model that has not loaded yet also has no books, so the wait asks for a row too: the
        // empty shelf still holds at least one row that is no book.
        ASSERT_TRUE(waitUntil([&] { return shelfBooks().isEmpty() && items().rowCount() > 0; }));
    }

    void TearDown() override
    {
        FileDialogs::install(previousPicker);
        ShelfFixture::TearDown();
    }

    BookshelfHomePage *shelf() const { return qobject_cast<BookshelfHomePage *>(top()); }
    BookshelfItemModel &items() const { return *shelf()->displayView()->vm()->items(); }

    // Names in row order; rows that hold no book are skipped.
    QStringList shelfBooks() const
    {
        QStringList names;
        for (int row = 0; row < items().rowCount(); ++row) {
            if (items().book(row))
                names << items().book(row)->name;
        }
        return names;
    }

    // The entry is tapped by index, so its position and label are checked first; a changed menu
    // then fails here instead of tapping something else.
    void chooseImport()
    {
        const MenuData more = shelf()->getMoreOptions();
        ASSERT_EQ(more.items.size(), 6);
        ASSERT_EQ(more.items[4].name, QStringLiteral("导入书籍"));
        more.items[4].onTap();
    }

    // Returns the path for the picker to answer. The QFile closes on return, so the bytes are on
    // disk before the import reads them.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    ImportPickerStandIn picker;
    FileDialogs *previousPicker = nullptr;
};

TEST_F(BookImportTest, CancelledPickerImportsNothingAndShowsNoWaiting)
{
    chooseImport();
    // The toast marks the end of the cancelled run; checked any earlier, the absence of a waiting
    // dialog would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("未选择")}) << "the picker's own toast";
    EXPECT_EQ(picker.asked, QStringList {QStringLiteral("txt,docx multiple")});
    EXPECT_EQ(WaitingDialogHumanize::currentMessage(), std::nullopt) << "no waiting dialog was asked for";
    EXPECT_EQ(WaitingDialogHumanize::pendingCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book`")), 0);
    EXPECT_TRUE(shelfBooks().isEmpty());
}

// A .docx that is no zip: the waiting dialog closes, the import's message shows, and the next
// import from the same page works.
TEST_F(BookImportTest, FailedImportClosesTheWaitingAndShowsItsMessage)
{
    picker.answer = QStringList {writeFile(QStringLiteral("坏.docx"), QByteArrayLiteral("not a zip"))};
    chooseImport();
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("不是有效的docx文件：坏.docx")});
    EXPECT_EQ(WaitingDialogHumanize::currentMessage(), QStringLiteral("正在解析书籍"));
    // The close may come after the toast, so the count is waited for and not read once.
    EXPECT_TRUE(waitUntil([] { return WaitingDialogHumanize::pendingCount() == 0; })) << "the waiting closed";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM `book`")), 0);

    // Without this the next wait would end at once on the failure toast.
    toasts.clear();
    picker.answer = QStringList {
        writeFile(QStringLiteral("好书.txt"), QStringLiteral("第一章 起\n　　风起。\n").toUtf8())};
    chooseImport();
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("创建书籍\n《好书》")});
    // The book takes its name from the file without the extension: 好书.txt gives 好书.
    EXPECT_TRUE(waitUntil([&] { return shelfBooks() == QStringList {QStringLiteral("好书")}; }))
        << shelfBooks().join(u' ').toStdString();
    EXPECT_TRUE(waitUntil([] { return WaitingDialogHumanize::pendingCount() == 0; }));
}

} // namespace
