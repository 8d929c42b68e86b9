/*
 * Drives the writing page's settings dialog with real widgets in a test window. One test follows
 * the fee from its row on the basic tab through the fee dialog to the stored book and back to the
 * row's caption; the other opens the settings from the header button and from the registered
 * feature, and counts the page rebuilds after closing. Because the tab redraws and closed dialogs
 * delete themselves, the fee row is looked up again for each use and the fee dialog is held in a
 * QPointer.
 */
#include "desktop/page/home/write/setting/book_fee_dialog.h"
#include "desktop/page/home/write/setting/tab_basic.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "module/write/write_feature_registry.h"
#include "page/view_model_registry.h"
#include "widget/button/stable_btn.h"
#include "widget/window_fixture.h"
#include "write_page_fixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The writing page of a real book with the settings dialog over it.
class WriteSettingPageTest : public WritePageTest
{
protected:
    void SetUp() override
    {
        WritePageTest::SetUp();
        window = std::make_unique<TestWindow>();
        // Stored before a test body runs, so each dialog opened here finds the guide key already
        // set.
        waitFor(kv().setBool(TabBasic::guideKey, true));
    }

    void TearDown() override
    {
        // The window goes first, and the events its end has posted run while the base fixture is
        // still up; the base is torn down last.
        window.reset();
        QCoreApplication::processEvents();
        WritePageTest::TearDown();
    }

    static void click(QWidget *widget) { sendClick(widget); }

    // The fee row of the basic tab, asked afresh (the tab redraws).
    AppCheckboxText *feeRow(WriteSettingDialog *dialog)
    {
        // Gives null when another tab is showing or the row is not there, so the tests assert it
        // once before relying on it. The pointer should not be kept across a redraw.
        auto *basic = qobject_cast<TabBasic *>(dialog->currentTab());
        return basic ? basic->checkbox(QStringLiteral("预估稿费")) : nullptr;
    }

    BookFeeDialog *openFee(WriteSettingDialog *dialog)
    {
        // The row takes one click at a time (a row left as it was stays guarded for a moment).
        EXPECT_TRUE(waitUntil([&] { return feeRow(dialog)->isReady(); }));
        click(feeRow(dialog));
        return window->openDialog<BookFeeDialog>();
    }

    std::unique_ptr<TestWindow> window;
};

TEST_F(WriteSettingPageTest, TheFeeDialogStoresAChangedFeeOnTheBookAndTheRowFollows)
{
    auto page = openPage();
    auto *dialog = new WriteSettingDialog(WriteSettingDialog::basic);
    // Completes when the dialog is closed, which the end of the test checks after dismiss().
    Completer<QVariant> completion = dialog->open();
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isReady(); }));
    ASSERT_NE(feeRow(dialog), nullptr);
    // The view model found through the registry must be this page's own, so that the dialog and
    // the test work on the same book.
    ASSERT_EQ(findVMOpt<WritePageVm>(), page->vm());
    ASSERT_NE(page->vm()->writerModel(), nullptr);
    EXPECT_EQ(feeRow(dialog)->accessibleName(), QStringLiteral("设置"));
    EXPECT_FALSE(feeRow(dialog)->value());

    // The dialog deletes itself once it closes: follow it with a QPointer.
    QPointer<BookFeeDialog> fee = openFee(dialog);
    ASSERT_NE(fee.data(), nullptr);
    EXPECT_EQ(fee->field()->text(), QString());
    EXPECT_EQ(fee->field()->placeholderText(), QStringLiteral("范围0.00~1000，可留空"));
    // A fifth character cannot be typed.
    QTest::keyClicks(fee->field(), QStringLiteral("12345"));
    EXPECT_EQ(fee->field()->text(), QStringLiteral("1234"));
    fee->field()->clear();
    QTest::keyClicks(fee->field(), QStringLiteral("2.5"));
    fee->confirmButton()->press();
    // The fee is stored in hundredths: 2.5 typed becomes 250, which the row shows as 2.50.
    EXPECT_TRUE(waitUntil([&] { return books.getFee(bookId) == 250; }));
    EXPECT_TRUE(waitUntil([&] { return feeRow(dialog)->accessibleName() == QStringLiteral("2.50元/千字"); }));
    EXPECT_TRUE(feeRow(dialog)->value());
    // Either state counts as closed: the dialog may be shut but not yet deleted, or already
    // deleted, which makes the QPointer null.
    EXPECT_TRUE(waitUntil([&] { return !fee || !fee->isOpen(); }));

    // Confirming the prefilled amount unchanged closes without a result.
    fee = openFee(dialog);
    ASSERT_NE(fee.data(), nullptr);
    EXPECT_EQ(fee->field()->text(), QStringLiteral("2.50"));
    fee->confirmButton()->press();
    EXPECT_TRUE(waitUntil([&] { return !fee || !fee->isOpen(); }));
    EXPECT_EQ(books.getFee(bookId), 250);

    // Letters: a hint, the dialog stays, nothing is stored.
    fee = openFee(dialog);
    ASSERT_NE(fee.data(), nullptr);
    // setText is used because it bypasses any validator on the field, so the letters reach the
    // check made on confirming.
    fee->field()->setText(QStringLiteral("abc"));
    fee->confirmButton()->press();
    EXPECT_TRUE(toasts.contains(QStringLiteral("请输入整数或小数型金额")));
    // Gives a wrong close or a late write time to happen before the dialog and the fee are checked
    // again.
    settleEvents(100);
    EXPECT_TRUE(fee->isOpen());
    EXPECT_EQ(books.getFee(bookId), 250);

    // An empty field clears the fee (once the button takes a click again).
    fee->field()->clear();
    ASSERT_TRUE(waitUntil([&] { return fee->confirmButton()->isReady(); }));
    fee->confirmButton()->press();
    // No amount is stored as 0, and the row then returns to the caption and unchecked state it had
    // at the start.
    EXPECT_TRUE(waitUntil([&] { return books.getFee(bookId) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return feeRow(dialog)->accessibleName() == QStringLiteral("设置"); }));
    EXPECT_FALSE(feeRow(dialog)->value());
    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return completion.isCompleted(); }));
}

TEST_F(WriteSettingPageTest, TheSettingsButtonAndTheFeatureOpenTheFirstTabAndThePageRebuildsAfter)
{
    auto page = openPage();
    int rebuilds = 0;
    // Tied to the fixture's context object, so the connection ends with it. The lambda counts into
    // a local variable by reference.
    QObject::connect(page->vm(), &WritePageVm::pageRebuild, &context, [&rebuilds] { ++rebuilds; });
    QToolButton *settings = nullptr;
    // The header button is recognised by its tooltip alone; if several matched, the last one would
    // be taken.
    for (QToolButton *b : page->header()->findChildren<QToolButton *>()) {
        if (b->toolTip() == QStringLiteral("设置"))
            settings = b;
    }
    ASSERT_NE(settings, nullptr);
    settings->click();
    auto *dialog = window->openDialog<WriteSettingDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectTabIndex(), WriteSettingDialog::basic);
    EXPECT_NE(qobject_cast<TabBasic *>(dialog->currentTab()), nullptr);
    // The speed unit follows at once in the open editor.
    auto *basic = qobject_cast<TabBasic *>(dialog->currentTab());
    ASSERT_NE(basic, nullptr);
    const QString perMinute = page->editController()->writeSpeedUnit();
    // The first click must change the unit and the second must bring back the saved one, so the
    // setting ends as it began and no unit text is written into the test.
    click(basic->checkbox(QStringLiteral("码字速度按小时显示")));
    EXPECT_NE(page->editController()->writeSpeedUnit(), perMinute);
    click(basic->checkbox(QStringLiteral("码字速度按小时显示")));
    EXPECT_EQ(page->editController()->writeSpeedUnit(), perMinute);
    // Cleared so that only rebuilds after this point count: the dismissal has to cause exactly
    // one.
    rebuilds = 0;
    dialog->dismiss();
    EXPECT_TRUE(waitUntil([&] { return rebuilds == 1; }));

    auto feature = WriteFeatureRegistry::feature(QStringLiteral("openWriteSetting"));
    ASSERT_NE(feature, nullptr);
    auto *stateful = dynamic_cast<ScriptStateful *>(feature.get());
    ASSERT_NE(stateful, nullptr);
    // The feature is given the page as its target before it runs, as no button click supplies one
    // here.
    stateful->state = TargetRef<WritePageAction>(page.get());
    // The result is kept and awaited only after the dismissal, because the dialog has to be found
    // and closed while the feature is still running.
    auto running = stateful->runDirect();
    dialog = window->openDialog<WriteSettingDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectTabIndex(), WriteSettingDialog::basic);
    rebuilds = 0;
    dialog->dismiss();
    waitFor(std::move(running));
    // At least one rebuild is enough on this path, whereas the button path above waits for exactly
    // one.
    EXPECT_GE(rebuilds, 1);
}

} // namespace
