#pragma once

#include "desktop/page/setting/vm/theme_style_view_vm.h"
#include "widget/page/base_state.h"
#include "widget/seek/seek_controller.h"

#include <QList>

#include <functional>

class AdvancedSeekBar;
class AppCheckboxText;
class AppRadioText;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct SoundProduct;

// "个性化设置": day or night theme, the window's minimum size, typing sounds, read-aloud while
// typing, the ambient sound, text scale and the fonts of the program and the editor (with the
// author's imported fonts). Each control stores its setting at once through its service; the page
// keeps nothing itself.
class ThemeStyleView : public StateOf<ThemeStyleViewVm>
{
    Q_OBJECT

public:
    // `makeVm` makes the view model (a plain one when empty).
    explicit ThemeStyleView(std::function<ThemeStyleViewVm *()> makeVm = {}, QWidget *parent = nullptr);
    ~ThemeStyleView() override;

    void rebuild() override;

    // The controls, by their texts, for the tests and the road.
    AppRadioText *themeRadio(bool night) const { return night ? _night : _day; }
    AppCheckboxText *limitBox() const { return _limit; }
    QPushButton *restoreSizeButton() const { return _restoreSize; }
    AppCheckboxText *soundBox() const { return _sound; }
    QComboBox *soundChooser() const { return _soundChooser; }
    QWidget *soundRows() const { return _soundRows; }
    AdvancedSeekBar *volumeBar() const { return _volume; }
    AdvancedSeekBar *speedBar() const { return _speed; }
    QLabel *volumeLabel() const { return _volumeLabel; }
    QLabel *speedLabel() const { return _speedLabel; }
    // 关闭, 逐词朗读, 逐句朗读.
    AppRadioText *speakRadio(int mode) const { return _speak.value(mode); }
    AppCheckboxText *ambientBox() const { return _ambient; }
    QWidget *ambientRows() const { return _ambientRows; }
    QComboBox *ambientChooser() const { return _ambientChooser; }
    AdvancedSeekBar *ambientVolumeBar() const { return _ambientVolume; }
    AppCheckboxText *followSystemScaleBox() const { return _followScale; }
    AdvancedSeekBar *scaleBar() const { return _scale; }
    AppCheckboxText *writeFontBox() const { return _writeFontApart; }
    QPushButton *importFontButton() const { return _importFont; }
    AppRadioText *systemFontRadio() const { return _systemFont; }
    QComboBox *systemFontChooser() const { return _systemFontChooser; }
    // The radio of a font of the program's own and imported list, and its "删除" (imported only).
    AppRadioText *fontRadio(const QString &name) const;
    QPushButton *deleteFontButton(const QString &name) const;

    // "导入字体": the membership gate, then the import.
    QCoro::Task<> clickAddFontFamily();
    // Choosing a pack: a paid one asks a free account to become a member and changes nothing.
    QCoro::Task<> chooseSound(SoundProduct product);
    // "删除" of an imported font: the font in use asks first.
    QCoro::Task<> clickDeleteFont(FontInfo font);
    // The end of a drag of the volume or speed slider.
    QCoro::Task<> finishVolume(int value);
    QCoro::Task<> finishSpeed(int value);
    // Read-aloud and the ambient sound are for members (or with their right); others are asked to
    // become one and nothing changes.
    QCoro::Task<> chooseEditingSpeak(qint64 mode);
    QCoro::Task<> switchAmbient(bool on);
    QCoro::Task<> chooseAmbient(QString sound);

protected:
    BaseViewModel *createVM() override;
    void initState() override;

private:
    QWidget *buildThemeStyle();
    QWidget *buildWindowSize();
    QWidget *buildSoundEffect();
    QWidget *buildEditingSpeak();
    QWidget *buildAmbientSound();
    QWidget *buildFontSize();
    QWidget *buildFontSetup();
    void buildFontItems();
    void startScale();

    std::function<ThemeStyleViewVm *()> _makeVm;
    AppRadioText *_day = nullptr;
    AppRadioText *_night = nullptr;
    AppCheckboxText *_limit = nullptr;
    QPushButton *_restoreSize = nullptr;
    AppCheckboxText *_sound = nullptr;
    QWidget *_soundRows = nullptr;
    QComboBox *_soundChooser = nullptr;
    SeekController _volumeValue;
    SeekController _speedValue;
    SeekController _scaleValue;
    AdvancedSeekBar *_volume = nullptr;
    AdvancedSeekBar *_speed = nullptr;
    QLabel *_volumeLabel = nullptr;
    QLabel *_speedLabel = nullptr;
    QList<AppRadioText *> _speak;
    AppCheckboxText *_ambient = nullptr;
    QWidget *_ambientRows = nullptr;
    QComboBox *_ambientChooser = nullptr;
    SeekController _ambientValue;
    AdvancedSeekBar *_ambientVolume = nullptr;
    QLabel *_ambientVolumeLabel = nullptr;
    AppCheckboxText *_followScale = nullptr;
    AdvancedSeekBar *_scale = nullptr;
    AppCheckboxText *_writeFontApart = nullptr;
    QPushButton *_importFont = nullptr;
    AppRadioText *_systemFont = nullptr;
    QComboBox *_systemFontChooser = nullptr;
    QWidget *_fontItems = nullptr;
    QList<FontInfo> _shownFonts;
    QList<QLabel *> _notes;
};
