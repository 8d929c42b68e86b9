/*
 * Loads the two font lists behind the personal settings page and carries out changes to fonts,
 * read-aloud and ambient sound. Both ready() and refresh() go through reload(), which fills the
 * lists and then announces them; a successful import or deletion of a font reloads them too.
 * Settings go straight to their services, so only the lists and a load counter live here. The
 * coroutines hold the view model through a QPointer, because it may be destroyed while they wait.
 */
#include "desktop/page/setting/vm/theme_style_view_vm.h"

#include "module/account/master.h"
#include "module/write/speech/ambient_player.h"
#include "module/write/speech/ambient_sounds.h"
#include "module/write/speech/environment_sound_manage.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

#include <algorithm>

ThemeStyleViewVm::ThemeStyleViewVm(QObject *parent)
    : BaseViewModel(false, parent)
{ }

void ThemeStyleViewVm::ready()
{
    refresh();
}

void ThemeStyleViewVm::refresh()
{
    detachLogged(reload(), QStringLiteral("ThemeStyleViewVm.refresh"));
}

QCoro::Task<> ThemeStyleViewVm::reload()
{
    QPointer<ThemeStyleViewVm> self(this);
    // Each call takes its own number. If a second call starts while the first waits, _loads
    // becomes 2, so the first, holding 1, leaves the lists alone whichever read ends sooner.
    const quint64 load = ++_loads;
    AppFontManager fonts;
    auto installed = fonts.getFonts(false, true, false);
    const QList<FontInfo> system = co_await std::move(installed);
    auto own = fonts.getFonts(true, false, true);
    const QList<FontInfo> app = co_await std::move(own);
    // A later read replaces this one.
    if (!self || self->_loads != load)
        co_return;
    // Both lists are replaced together, with no wait in between, so a slot on fontsChanged() sees
    // a matching pair.
    self->_systemFonts = system;
    self->_appFonts = app;
    emit self->fontsChanged();
    self->setState();
}

// Before the first reload() has finished the list is empty and the answer is false.
bool ThemeStyleViewVm::appFontIsSystem() const
{
    return _systemFonts.contains(appFont());
}

void ThemeStyleViewVm::useAppFont(const FontInfo &font)
{
    _fonts.useAppFont(font);
    setState();
}

QCoro::Task<> ThemeStyleViewVm::setWriteFontApart(bool apart)
{
    QPointer<ThemeStyleViewVm> self(this);
    AppFontManager fonts;
    if (apart) {
        // Storing the current program font as the editor's own separates the two settings while
        // both still name the same font.
        auto storing = fonts.useWriteFont(fonts.getAppFont());
        co_await std::move(storing);
    } else {
        auto removing = fonts.writeFontFollowAppFont();
        co_await std::move(removing);
    }
    if (self)
        self->setState();
}

bool ThemeStyleViewVm::isMember()
{
    // Levels are compared by order, so advance and whatever ranks above it count as membership.
    return Master::vipType() >= VipType(VipType::advance);
}

bool ThemeStyleViewVm::canImportFont() const
{
    const bool imported
        = std::any_of(_appFonts.begin(), _appFonts.end(), [](const FontInfo &f) { return f.isCustom(); });
    return !imported || isMember();
}

QCoro::Task<bool> ThemeStyleViewVm::addFont()
{
    QPointer<ThemeStyleViewVm> self(this);
    auto job = []() -> QCoro::Task<std::optional<QString>> {
        AppFontManager fonts;
        auto importing = fonts.importFont();
        std::optional<QString> name = co_await std::move(importing);
        co_return name;
    };
    auto importing = catchErrorData(std::move(job));
    // The outer optional is empty when the import failed, the inner one when it ended without a
    // font name, as after a cancelled picker.
    const std::optional<std::optional<QString>> imported = co_await std::move(importing);
    if (!self || !imported || !*imported)
        co_return false;
    self->showInfo(QStringLiteral("导入成功"));
    auto reading = self->reload();
    co_await std::move(reading);
    co_return true;
}

QCoro::Task<bool> ThemeStyleViewVm::delFont(FontInfo font)
{
    QPointer<ThemeStyleViewVm> self(this);
    AppFontManager fonts;
    // Both answers are taken before the deletion, since they decide afterwards which settings fall
    // back.
    const bool wasAppFont = fonts.getAppFont() == font;
    const bool wasWriteFont = fonts.getWriteFont() == font;
    const QString family = font.family;
    // The job returns true merely to give success a value; an empty result from catchErrorData()
    // then means failure.
    auto job = [family]() -> QCoro::Task<bool> {
        AppFontManager manager;
        auto deleting = manager.delFont(family);
        co_await std::move(deleting);
        co_return true;
    };
    auto deleting = catchErrorData(std::move(job));
    const auto deleted = co_await std::move(deleting);
    if (!deleted || !self)
        co_return false;
    auto reading = self->reload();
    co_await std::move(reading);
    // A failed deletion has already returned, so the fallback happens only once the font is gone.
    // It uses the local manager, not the member, and therefore still runs if the view model
    // disappears during the reload.
    if (wasAppFont)
        fonts.useAppFont(FontInfo::systemDefault());
    if (wasWriteFont) {
        auto storing = fonts.useWriteFont(FontInfo::systemDefault());
        co_await std::move(storing);
    }
    if (self)
        self->setState();
    co_return true;
}

qint64 ThemeStyleViewVm::editingSpeak()
{
    return WriteSetting::editingSpeak();
}

bool ThemeStyleViewVm::canEditingSpeak()
{
    return Master::hasVoiceReading();
}

QCoro::Task<> ThemeStyleViewVm::setEditingSpeak(qint64 mode)
{
    QPointer<ThemeStyleViewVm> self(this);
    auto storing = WriteSetting::editingSpeak(mode);
    co_await std::move(storing);
    if (!self)
        co_return;
    // Emitted after the setting is stored, so a listener that reads it back gets the new mode.
    emit self->writeSettingChanged();
    self->setState();
}

QStringList ThemeStyleViewVm::ambientSounds()
{
    return AmbientSounds::names();
}

QString ThemeStyleViewVm::ambientSoundName(const QString &sound)
{
    if (sound == AmbientSounds::rain)
        return QStringLiteral("雨声");
    if (sound == AmbientSounds::wind)
        return QStringLiteral("风声");
    if (sound == AmbientSounds::stream)
        return QStringLiteral("溪流");
    // A sound without a label here is shown under its own key.
    return sound;
}

// Finds the first playing sound of this page's group; players of other groups are passed over.
std::optional<QString> ThemeStyleViewVm::ambientSound()
{
    for (const AmbientPlayer *player : EnvironmentSoundManage::getInstance().players()) {
        if (player->group() == ambientGroup && player->isPlaying())
            return player->name();
    }
    return std::nullopt;
}

bool ThemeStyleViewVm::canAmbientSound()
{
    return Master::hasAmbientSound();
}

void ThemeStyleViewVm::playAmbientSound(const QString &sound, double volume)
{
    EnvironmentSoundManage &sounds = EnvironmentSoundManage::getInstance();
    // The group's other sounds stop first, so two never overlap. A player already running this
    // sound is not stopped and just gets play() again with the new volume.
    for (AmbientPlayer *player : sounds.players()) {
        if (player->group() == ambientGroup && player->name() != sound)
            player->stop();
    }
    sounds.player(ambientGroup, sound).play(volume);
    setState();
}

void ThemeStyleViewVm::stopAmbientSound()
{
    for (AmbientPlayer *player : EnvironmentSoundManage::getInstance().players()) {
        if (player->group() == ambientGroup)
            player->stop();
    }
    setState();
}

double ThemeStyleViewVm::ambientVolume()
{
    for (const AmbientPlayer *player : EnvironmentSoundManage::getInstance().players()) {
        if (player->group() == ambientGroup && player->isPlaying())
            return player->volume();
    }
    // With nothing playing, the middle of the 0…1 range stands in.
    return 0.5;
}

void ThemeStyleViewVm::setAmbientVolume(double volume)
{
    for (AmbientPlayer *player : EnvironmentSoundManage::getInstance().players()) {
        if (player->group() == ambientGroup && player->isPlaying())
            player->setVolume(volume);
    }
}
