/*
 * Tests the background tab of the writing settings, from a click to its effects: the stored value,
 * the marked choice, the picture files in the background folder and the rebuild signal of the
 * writing page. The platform's file picker is replaced by one that answers at once, so adding a
 * picture can run through picking, cropping and the effect dialog without a person. The tab
 * reloads after a change, so the tests wait until it is loaded again before they look at it.
 */
#include "desktop/page/home/bookshelf/image_cropper.h"
#include "desktop/page/home/write/setting/tab_background.h"
#include "desktop/page/home/write/setting/write_setting_effect_dialog.h"
#include "module/write/write_setting.h"
#include "setting_fixture.h"
#include "tool/storage/file_dialogs.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"

#include <QImageReader>
#include <QLabel>
#include <QTest>

namespace {

// The platform's picker, answering what the test sets.
class TabBackgroundPickerStandIn : public FileDialogs
{
public:
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList, bool) override
    {
        // Counted on each call, so a test can tell that the picker was opened again, or not at
        // all.
        ++asked;
        co_return std::optional<QStringList>(answer);
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }
    // Left unset, the picker answers with no files.
    std::optional<QStringList> answer;
    int asked = 0;
};

// Installs the picker for the length of a test and offers helpers for the tab, its pictures and
// the crop page.
class TabBackgroundTest : public SettingFixture
{
protected:
    void SetUp() override
    {
        SettingFixture::SetUp();
        previous = FileDialogs::installed();
        FileDialogs::install(&picker);
    }
    void TearDown() override
    {
        // The picker is a member of this fixture, so it must be uninstalled before it is
        // destroyed.
        FileDialogs::install(previous);
        SettingFixture::TearDown();
    }

    // The tab once it shows the own pictures.
    std::unique_ptr<TabBackground> openTab()
    {
        auto tab = std::make_unique<TabBackground>();
        tab->resize(520, 466);
        tab->show();
        EXPECT_TRUE(waitUntil([&] { return tab->isLoaded(); }));
        return tab;
    }

    // Waits for both conditions: the tab may still be loaded from before the click, and then it
    // shows the old mark. An empty value stands for no background.
    static bool rebuiltWith(TabBackground &tab, const QString &value)
    {
        return waitUntil([&] { return tab.isLoaded() && tab.checked() == QStringList {value}; });
    }

    // Own pictures named as the effect dialog names them.
    QStringList ownPictures(int count)
    {
        // The folder need not exist yet, and saving an image does not create it.
        QDir().mkpath(backgroundFolder());
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // The index is the last digit, so for up to ten pictures the order by name is the
            // order of creation, which the tests compare against.
            const QString file
                = QDir(backgroundFolder()).filePath(QStringLiteral("17000000000%1.jpg").arg(i));
            QImage image(50, 30, QImage::Format_RGB32);
            image.fill(QColor(10 * i, 80, 120));
            EXPECT_TRUE(image.save(file, "JPG"));
            files << file;
        }
        return files;
    }

    // Gives null while another page is on top, so callers poll it until the crop page has arrived.
    ImageCropPage *cropPage() const { return qobject_cast<ImageCropPage *>(window->view->topWidget()); }

    TabBackgroundPickerStandIn picker;
    FileDialogs *previous = nullptr;
};

TEST_F(TabBackgroundTest, AChoiceIsStoredMarkedAndRebuildsTheWritingPage)
{
    auto page = openPage(createChapter(QStringLiteral("第一章"), QStringLiteral("正文")));
    int rebuilds = 0;
    // The writing page is open beside the tab, and the signal is counted to show that a choice
    // reaches it.
    QObject::connect(page->vm(), &WritePageVm::pageRebuild, &context, [&] { ++rebuilds; });
    auto tab = openTab();
    EXPECT_EQ(tab->checked(), QStringList {QString()}) << "no background at first";
    struct Case
    {
        const char *name;
        QString value;
    };
    const Case cases[] = {
        {"a colour of the second row", QStringLiteral("#FFF3DEDE")},
        {"a built-in picture", QStringLiteral("write_background2")},
        {"no background again", QString()},
    };
    // The choices follow one another on the same tab, so each also has to take the mark away from
    // the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rebuilds;
        StableBtn *choice = tab->choice(c.value);
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice, Qt::LeftButton);
        ASSERT_TRUE(rebuiltWith(*tab, c.value));
        EXPECT_EQ(WriteSetting::background(), c.value);
        // Exactly one rebuild per choice: none would leave the page with the old background, and
        // two would be wasted work.
        EXPECT_EQ(rebuilds, before + 1);
    }
}

TEST_F(TabBackgroundTest, TheNightBoxStoresFalseAndRemovesTheKeyForTrue)
{
    auto tab = openTab();
    // Nothing is stored yet, so the box starts ticked. True is expressed by the missing key, which
    // is why the second click has to remove it.
    ASSERT_TRUE(tab->nightBox()->value());
    QTest::mouseClick(tab->nightBox(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->isLoaded() && !tab->nightBox()->value(); }));
    EXPECT_FALSE(WriteSetting::isNightBackground());
    EXPECT_TRUE(kv().containsKey(WriteSettingKey::EditorNightBackground));
    QTest::mouseClick(tab->nightBox(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->isLoaded() && tab->nightBox()->value(); }));
    EXPECT_FALSE(kv().containsKey(WriteSettingKey::EditorNightBackground));
}

TEST_F(TabBackgroundTest, EightOwnPicturesMakeTheAddTileInertUntilOneIsDeleted)
{
    const QStringList files = ownPictures(8);
    // The fourth picture is the current background, so that deleting another one and deleting this
    // one can be told apart below.
    waitFor(WriteSetting::background(files.at(3)));
    auto tab = openTab();
    EXPECT_EQ(tab->customBackgrounds(), files);
    EXPECT_EQ(tab->checked(), QStringList {files.at(3)});
    EXPECT_FALSE(tab->addTile()->hasAction()) << "grey and inert at eight";

    waitFor(tab->deleteBackground(files.at(0)));
    ASSERT_TRUE(waitUntil([&] { return tab->isLoaded() && tab->customBackgrounds().size() == 7; }));
    EXPECT_TRUE(tab->addTile()->hasAction());
    EXPECT_FALSE(QFile::exists(files.at(0)));
    EXPECT_EQ(WriteSetting::background(), files.at(3)) << "another picture's deletion keeps the choice";

    waitFor(tab->deleteBackground(files.at(3)));
    ASSERT_TRUE(waitUntil([&] { return tab->isLoaded() && tab->customBackgrounds().size() == 6; }));
    EXPECT_EQ(WriteSetting::background(), QString()) << "the current picture's deletion resets it";
    EXPECT_EQ(tab->checked(), QStringList {QString()});
}

TEST_F(TabBackgroundTest, APictureDeletedOutsideTheProgramIsMarkedNowhere)
{
    const QStringList files = ownPictures(2);
    waitFor(WriteSetting::background(files.at(1)));
    // Removed before the tab is built, while the store still names it. The tab then has no choice
    // to mark, not even the one for no background, because the stored value is not empty.
    QFile::remove(files.at(1));
    auto tab = openTab();
    EXPECT_EQ(tab->customBackgrounds(), QStringList {files.at(0)});
    EXPECT_TRUE(tab->checked().isEmpty());
    EXPECT_EQ(WriteSetting::background(), files.at(1)) << "building the tab changes nothing";
}

TEST_F(TabBackgroundTest, AFreeAccountWithTwoPicturesIsAskedToUpgradeInstead)
{
    // Two pictures are enough to reach the limit here, far below the eight at which the tile loses
    // its action, so the click still does something.
    ownPictures(2);
    auto tab = openTab();
    QTest::mouseClick(tab->addTile(), Qt::LeftButton);
    auto *limit = window->openDialog<ConfirmDialog>();
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->titleLabel()->text(), TabBackground::limitTitle);
    EXPECT_EQ(limit->contentLabel()->text(), TabBackground::limitText);
    EXPECT_EQ(limit->confirmButton()->text(), QStringLiteral("开通会员"));
    EXPECT_EQ(picker.asked, 0) << "no picker";
    limit->cancelButton()->press();
}

TEST_F(TabBackgroundTest, AnOwnPictureGoesThroughCropAndEffectAndBecomesTheBackground)
{
    // The picked file is a PNG of 400 by 240, so the checks at the end can tell the stored picture
    // from it by format and size.
    picker.answer = QStringList {picture("holiday.png", QSize(400, 240), QColor(200, 120, 40), "PNG")};
    auto page = openPage(createChapter(QStringLiteral("第一章"), QStringLiteral("正文")));
    int rebuilds = 0;
    QObject::connect(page->vm(), &WritePageVm::pageRebuild, &context, [&] { ++rebuilds; });
    auto tab = openTab();
    QTest::mouseClick(tab->addTile(), Qt::LeftButton);

    // "重新选图" in the effect dialog opens the picker again.
    ASSERT_TRUE(waitUntil([&] { return cropPage() && cropPage()->cropper(); }));
    cropPage()->useButton()->press();
    auto *effect = window->openDialog<WriteSettingEffectDialog>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->cancelButton()->text(), QStringLiteral("重新选图"));
    EXPECT_EQ(effect->confirmButton()->text(), QStringLiteral("使用"));
    effect->cancelButton()->press();
    // The count is checked, not just the crop page, because the page alone would not show that the
    // picker was asked anew.
    ASSERT_TRUE(waitUntil([&] { return picker.asked == 2; }));

    ASSERT_TRUE(waitUntil([&] { return cropPage() && cropPage()->cropper(); }));
    // Read before the press, while the cropper is certain to be there.
    const QSize cropped = cropPage()->cropper()->cropRect().size();
    cropPage()->useButton()->press();
    // Cleared so that the pointer to the first effect dialog cannot be used again; the loop waits
    // for the second one.
    effect = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        effect = window->openDialog<WriteSettingEffectDialog>();
        return effect != nullptr;
    }));
    effect->confirmButton()->press();

    // The stored value was empty until now, so a non-empty one means that the new picture has been
    // chosen.
    ASSERT_TRUE(waitUntil([&] { return !WriteSetting::background().isEmpty() && tab->isLoaded(); }));
    const QString chosen = WriteSetting::background();
    EXPECT_EQ(QFileInfo(chosen).absolutePath(), QFileInfo(backgroundFolder()).absoluteFilePath());
    EXPECT_TRUE(waitUntil([&] { return tab->customBackgrounds() == QStringList {chosen}; }));
    EXPECT_EQ(tab->checked(), QStringList {chosen});
    QImageReader reader(chosen);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), cropped) << "the cropped picture, not the picked one";
    // The first pass ended in picking again and must not have touched the page, so one rebuild
    // stands against two pickings.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(picker.asked, 2);
}

} // namespace
