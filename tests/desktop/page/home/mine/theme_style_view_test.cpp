#include "desktop/page/setting/theme_style_view.h"
#include "desktop/tool/window/window_size.h"
#include "mine_fixture.h"
#include "module/sound/sound_effect.h"
#include "module/sound/sound_product.h"
#include "module/write/speech/ambient_output.h"
#include "module/write/speech/environment_sound_manage.h"
#include "module/write/write_setting.h"
#include "tool/storage/file_dialogs.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/seek/advanced_seek_bar.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The platform's picker answers with the file the test made (none: cancelled).
class FontPicker : public FileDialogs
{
public:
    std::optional<QString> next;
    QCoro::Task<std::optional<QStringList>> openFiles(QStringList, bool) override
    {
        if (!next)
            co_return std::nullopt;
        co_return QStringList {*next};
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override { co_return std::nullopt; }
};

// The speakers: what the ambient players ask of their outputs ("play rain 0.5", "stop rain").
class RecordingOutput : public AmbientOutput
{
public:
    explicit RecordingOutput(std::shared_ptr<QStringList> calls)
        : _calls(std::move(calls))
    { }
    void play(const QString &name, const QByteArray &wav, double volume) override
    {
        _name = name;
        if (!wav.isEmpty())
            *_calls << QStringLiteral("play %1 %2").arg(name).arg(volume);
    }
    void setVolume(double volume) override { *_calls << QStringLiteral("volume %1").arg(volume); }
    void stop() override { *_calls << QStringLiteral("stop ") + _name; }

private:
    std::shared_ptr<QStringList> _calls;
    QString _name;
};

class ThemeStyleViewTest : public StatisticsFixture
{
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        _dialogs = FileDialogs::installed();
        FileDialogs::install(&picker);
        _theme = ThemeProvider::instance()->currentId();
        EnvironmentSoundManage::getInstance().setOutputFactory(
            [c = speakers] { return std::make_unique<RecordingOutput>(c); });
    }
    void TearDown() override
    {
        delete view;
        waitFor(EnvironmentSoundManage::getInstance().releaseAudio());
        EnvironmentSoundManage::getInstance().setOutputFactory(nullptr);
        FileDialogs::install(_dialogs);
        AppThemes::setBrightnessSource({});
        ThemeProvider::instance()->changeTheme(_theme);
        StatisticsFixture::TearDown();
    }

    void open()
    {
        view = new ThemeStyleView({}, window->window);
        view->setGeometry(window->window->rect());
        view->show();
        view->start();
        ASSERT_TRUE(waitUntil([&] { return view->fontRadio(QStringLiteral("默认字体")) != nullptr; }));
    }

    // A TrueType file as the picker hands it over.
    QString fontFile(const QString &name)
    {
        const QString file = path(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray("\x00\x01\x00\x00", 4) + QByteArray(200, 'f'));
        return file;
    }

    void member(qint64 vip)
    {
        Member level;
        level.vipType = vip;
        Master::onFillMember(level);
    }

    ThemeStyleView *view = nullptr;
    FontPicker picker;
    std::shared_ptr<QStringList> speakers = std::make_shared<QStringList>();

private:
    FileDialogs *_dialogs = nullptr;
    QString _theme;
};

} // namespace

// Following a dark system, the night radio is chosen; choosing it stores "night", so the program stops
// following the system; the day radio switches back at once.
TEST_F(ThemeStyleViewTest, ThemeRadiosSwitchTheProgram)
{
    AppThemes::setBrightnessSource([] { return true; });
    waitFor(kv().setString(QStringLiteral("theme_id"), QStringLiteral("system")));
    ThemeProvider::instance()->changeTheme(AppThemes::themeId());
    open();
    EXPECT_TRUE(view->themeRadio(true)->selected());
    EXPECT_FALSE(view->themeRadio(false)->selected());
    tap(view->themeRadio(true));
    EXPECT_EQ(kv().readString(QStringLiteral("theme_id"), {}), QStringLiteral("night"));
    tap(view->themeRadio(false));
    EXPECT_EQ(kv().readString(QStringLiteral("theme_id"), {}), QStringLiteral("day"));
    EXPECT_EQ(ThemeProvider::instance()->currentId(), QStringLiteral("day"));
    EXPECT_TRUE(view->themeRadio(false)->selected());
    EXPECT_FALSE(view->themeRadio(true)->selected());
}

// Unticking the minimum stores false; ticking it again removes the key and grows a smaller window to
// exactly 1036 x 729.
TEST_F(ThemeStyleViewTest, WindowMinimum)
{
    open();
    EXPECT_TRUE(view->limitBox()->value());
    tap(view->limitBox());
    ASSERT_TRUE(waitUntil([] { return kv().containsKey(QStringLiteral("WindowMinimum")); }));
    EXPECT_FALSE(kv().readBool(QStringLiteral("WindowMinimum"), true));
    window->window->resize(800, 600);
    EXPECT_EQ(window->window->size(), QSize(800, 600));
    tap(view->limitBox());
    ASSERT_TRUE(waitUntil([&] { return window->window->size() == QSize(1036, 729); }));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("WindowMinimum")));
    EXPECT_TRUE(view->limitBox()->value());
    window->window->resize(1200, 800);
    view->restoreSizeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window->window->size() == QSize(1036, 729); }));
}

// Typing sounds: ticking chooses the free pack; a paid pack asks a free account to become a member
// and keeps the pack; a member gets it; the sliders store volume and speed at the end of a drag.
TEST_F(ThemeStyleViewTest, TypingSounds)
{
    open();
    EXPECT_FALSE(view->soundBox()->value());
    EXPECT_TRUE(view->soundRows()->isHidden());
    tap(view->soundBox());
    ASSERT_TRUE(waitUntil([&] { return !view->soundRows()->isHidden(); }));
    EXPECT_EQ(SoundEffect().getProduct()->name, QStringLiteral("bubble"));
    EXPECT_EQ(view->soundChooser()->currentText(), QStringLiteral("冒泡"));
    EXPECT_EQ(view->soundChooser()->count(), 8);
    EXPECT_TRUE(view->soundChooser()->itemIcon(0).isNull()) << "the free pack has no crown";
    EXPECT_FALSE(view->soundChooser()->itemIcon(1).isNull());

    const SoundProduct sword = *SoundProduct::byName(QStringLiteral("sword"));
    auto choosing = view->chooseSound(sword);
    auto *ask = openDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->titleLabel()->text(), QStringLiteral("高级会员功能"));
    EXPECT_EQ(ask->contentLabel()->text(),
        QStringLiteral("剑气音效为高级会员功能，您暂时无法使用，请开通会员后重试"));
    ask->onCancel();
    waitFor(std::move(choosing));
    EXPECT_EQ(SoundEffect().getProduct()->name, QStringLiteral("bubble"));
    EXPECT_EQ(view->soundChooser()->currentText(), QStringLiteral("冒泡"));

    member(3);
    waitFor(view->chooseSound(sword));
    EXPECT_EQ(SoundEffect().getProduct()->name, QStringLiteral("sword"));
    EXPECT_EQ(view->soundChooser()->currentText(), QStringLiteral("剑气"));

    waitFor(view->finishVolume(37));
    EXPECT_DOUBLE_EQ(SoundEffect().getVolumeValue(), 0.37);
    waitFor(view->finishSpeed(75));
    EXPECT_DOUBLE_EQ(SoundEffect().getSpeedValue(), 1.5);
    tap(view->soundBox());
    ASSERT_TRUE(waitUntil([&] { return view->soundRows()->isHidden(); }));
    EXPECT_FALSE(SoundEffect().getProduct().has_value());
}

// The text scale: following the system hides the slider; a stored 1.0 shows it at 50, and its right
// end stores 1.5.
TEST_F(ThemeStyleViewTest, TextScale)
{
    open();
    EXPECT_TRUE(view->followSystemScaleBox()->value());
    EXPECT_TRUE(view->scaleBar()->isHidden());
    tap(view->followSystemScaleBox());
    EXPECT_EQ(AppThemes::getTextScaleFactor(), std::optional<double>(1.0));
    EXPECT_FALSE(view->scaleBar()->isHidden());
    EXPECT_EQ(view->scaleBar()->controller()->getProgress(), 50);
    // A drag from the middle to the right end applies every step on the way.
    AdvancedSeekBar *bar = view->scaleBar();
    const int middle = bar->height() / 2;
    const auto send = [bar, middle](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, middle), bar->mapToGlobal(QPointF(x, middle)), Qt::LeftButton,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, bar->width() / 2, Qt::LeftButton);
    send(QEvent::MouseMove, bar->width() * 3 / 4, Qt::LeftButton);
    send(QEvent::MouseMove, bar->width() * 7 / 8, Qt::LeftButton);
    const std::optional<double> midway = AppThemes::getTextScaleFactor();
    ASSERT_TRUE(midway.has_value());
    EXPECT_GT(*midway, 1.0) << "the scale follows the drag";
    EXPECT_LT(*midway, 1.5);
    send(QEvent::MouseMove, bar->width() + 40, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, bar->width() + 40, Qt::NoButton);
    EXPECT_EQ(AppThemes::getTextScaleFactor(), std::optional<double>(1.5));
    tap(view->followSystemScaleBox());
    EXPECT_EQ(AppThemes::getTextScaleFactor(), std::nullopt);
    EXPECT_TRUE(view->scaleBar()->isHidden());
    AppThemes::setTextScaleFactor(std::nullopt);
}

// A free account imports one font; a second import asks for membership and imports nothing. Deleting
// the font in use asks first and falls back to 默认字体; one not in use goes without a question.
TEST_F(ThemeStyleViewTest, ImportedFonts)
{
    open();
    picker.next = fontFile(QStringLiteral("墨迹.ttf"));
    waitFor(view->clickAddFontFamily());
    EXPECT_EQ(toasts.last(), QStringLiteral("导入成功"));
    ASSERT_TRUE(waitUntil([&] { return view->fontRadio(QStringLiteral("墨迹")) != nullptr; }));
    ASSERT_NE(view->deleteFontButton(QStringLiteral("墨迹")), nullptr);
    EXPECT_EQ(view->deleteFontButton(QStringLiteral("霞鹜文楷")), nullptr);

    picker.next = fontFile(QStringLiteral("第二款.otf"));
    auto importing = view->clickAddFontFamily();
    auto *limit = openDialog<ConfirmDialog>();
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->titleLabel()->text(), QStringLiteral("已达上限"));
    limit->onCancel();
    waitFor(std::move(importing));
    EXPECT_FALSE(QFile::exists(QDir(AppFontManager::fontFolder()).filePath(QStringLiteral("第二款.otf"))));

    member(2);
    waitFor(view->clickAddFontFamily());
    ASSERT_TRUE(waitUntil([&] { return view->fontRadio(QStringLiteral("第二款")) != nullptr; }));

    tap(view->fontRadio(QStringLiteral("墨迹")));
    EXPECT_EQ(AppFontManager().getAppFont().family, QStringLiteral("墨迹.ttf"));
    EXPECT_TRUE(view->fontRadio(QStringLiteral("墨迹"))->selected());
    auto deleting = view->clickDeleteFont(AppFontManager().getAppFont());
    auto *inUse = openDialog<ConfirmDialog>();
    ASSERT_NE(inUse, nullptr);
    EXPECT_EQ(inUse->titleLabel()->text(), QStringLiteral("字体使用中"));
    inUse->onConfirm();
    waitFor(std::move(deleting));
    EXPECT_EQ(AppFontManager().getAppFont(), FontInfo::systemDefault());
    EXPECT_FALSE(QFile::exists(QDir(AppFontManager::fontFolder()).filePath(QStringLiteral("墨迹.ttf"))));
    ASSERT_TRUE(waitUntil([&] { return view->fontRadio(QStringLiteral("墨迹")) == nullptr; }));

    waitFor(view->clickDeleteFont(FontInfo {QStringLiteral("第二款"), QStringLiteral("第二款.otf")}));
    EXPECT_FALSE(QFile::exists(QDir(AppFontManager::fontFolder()).filePath(QStringLiteral("第二款.otf"))));
}

// "区分码字字体" keeps the editor's font when the program font changes; unticking lets it follow again.
TEST_F(ThemeStyleViewTest, WriteFontApart)
{
    open();
    EXPECT_FALSE(view->writeFontBox()->value());
    tap(view->fontRadio(QStringLiteral("霞鹜文楷")));
    tap(view->writeFontBox());
    ASSERT_TRUE(waitUntil([] { return kv().containsKey(QStringLiteral("WriteFont")); }));
    tap(view->fontRadio(QStringLiteral("默认字体")));
    EXPECT_EQ(AppFontManager().getAppFont(), FontInfo::systemDefault());
    EXPECT_EQ(AppFontManager().getWriteFont(), FontInfo::appSelf());
    EXPECT_TRUE(view->writeFontBox()->value());
    tap(view->writeFontBox());
    ASSERT_TRUE(waitUntil([] { return !kv().containsKey(QStringLiteral("WriteFont")); }));
    EXPECT_EQ(AppFontManager().getWriteFont(), FontInfo::systemDefault());
}

// Read-aloud while typing: a free account is asked to become a member and nothing is stored; a
// member's choice is stored (关闭 removes it) and the radios follow.
TEST_F(ThemeStyleViewTest, ReadAloudWhileTyping)
{
    const QString key = QStringLiteral("EditingSpeak");
    open();
    EXPECT_TRUE(view->speakRadio(0)->selected());
    auto choosing = view->chooseEditingSpeak(2);
    auto *ask = openDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->titleLabel()->text(), QStringLiteral("高级会员功能"));
    EXPECT_EQ(ask->contentLabel()->text(),
        QStringLiteral("即时朗读为高级会员功能，您暂时无法使用，请开通会员后重试"));
    ask->onCancel();
    waitFor(std::move(choosing));
    EXPECT_FALSE(kv().containsKey(key));
    EXPECT_TRUE(view->speakRadio(0)->selected());
    EXPECT_FALSE(view->speakRadio(2)->selected());

    member(2);
    // The radios follow once the setting is stored.
    tap(view->speakRadio(2));
    ASSERT_TRUE(waitUntil([&] { return view->speakRadio(2)->selected(); }));
    EXPECT_EQ(WriteSetting::editingSpeak(), 2);
    EXPECT_FALSE(view->speakRadio(0)->selected());
    tap(view->speakRadio(1));
    ASSERT_TRUE(waitUntil([&] { return view->speakRadio(1)->selected(); }));
    EXPECT_EQ(WriteSetting::editingSpeak(), 1);
    EXPECT_FALSE(view->speakRadio(2)->selected());
    tap(view->speakRadio(0));
    ASSERT_TRUE(waitUntil([&] { return view->speakRadio(0)->selected(); }));
    EXPECT_FALSE(kv().containsKey(key));
}

// The ambient sound: a free account is asked to become a member and hears nothing; a member's tick
// loops the first sound, another choice replaces it, the slider sets its volume, unticking stops it,
// and a sign-out (which releases every player) unticks the box.
TEST_F(ThemeStyleViewTest, AmbientSound)
{
    open();
    EXPECT_FALSE(view->ambientBox()->value());
    EXPECT_TRUE(view->ambientRows()->isHidden());
    auto switching = view->switchAmbient(true);
    auto *ask = openDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->contentLabel()->text(),
        QStringLiteral("环境音效为高级会员功能，您暂时无法使用，请开通会员后重试"));
    ask->onCancel();
    waitFor(std::move(switching));
    EXPECT_EQ(*speakers, QStringList());
    EXPECT_FALSE(view->ambientBox()->value());

    member(3);
    tap(view->ambientBox());
    ASSERT_TRUE(waitUntil([&] { return !view->ambientRows()->isHidden(); }));
    EXPECT_EQ(*speakers, QStringList {QStringLiteral("play rain 0.5")});
    EXPECT_EQ(view->ambientChooser()->currentText(), QStringLiteral("雨声"));
    EXPECT_EQ(view->ambientChooser()->count(), 3);

    waitFor(view->chooseAmbient(QStringLiteral("wind")));
    EXPECT_EQ(speakers->mid(1), QStringList({QStringLiteral("stop rain"), QStringLiteral("play wind 0.5")}));
    EXPECT_EQ(view->ambientChooser()->currentText(), QStringLiteral("风声"));
    // A drag to the left lowers the sound as it goes.
    speakers->clear();
    AdvancedSeekBar *bar = view->ambientVolumeBar();
    const int middle = bar->height() / 2;
    const auto send = [bar, middle](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, middle), bar->mapToGlobal(QPointF(x, middle)), Qt::LeftButton,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, bar->width() / 2, Qt::LeftButton);
    send(QEvent::MouseMove, bar->width() / 5, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, bar->width() / 5, Qt::NoButton);
    const QStringList volumes = speakers->filter(QStringLiteral("volume "));
    ASSERT_FALSE(volumes.isEmpty());
    const double volume = volumes.last().mid(7).toDouble();
    EXPECT_LT(volume, 0.5);
    EXPECT_DOUBLE_EQ(volume, bar->controller()->getProgress() / 100.0);

    tap(view->ambientBox());
    ASSERT_TRUE(waitUntil([&] { return view->ambientRows()->isHidden(); }));
    EXPECT_TRUE(speakers->contains(QStringLiteral("stop wind")));
    EXPECT_FALSE(view->ambientBox()->value());

    tap(view->ambientBox());
    ASSERT_TRUE(waitUntil([&] { return view->ambientBox()->value(); }));
    waitFor(EnvironmentSoundManage::getInstance().releaseAudio());
    EXPECT_FALSE(view->ambientBox()->value()) << "the sign-out's release unticks the box";
    EXPECT_TRUE(view->ambientRows()->isHidden());
}
