/*
 * Builds the settings page for theme, window size, sounds, reading aloud and fonts, and keeps its
 * controls in step with the stored settings. initState puts one section per build method into a
 * scroll area; those methods create the controls and connect them. A change goes to a static
 * settings class, to SoundEffect or to the view model, and rebuild reads the stored state back
 * into the controls. Work that has to wait runs in detached coroutines; those that touch the view
 * after a wait hold a QPointer to it and test it first.
 */
#include "desktop/page/setting/theme_style_view.h"

#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/tool/window/window_size.h"
#include "module/sound/sound_effect.h"
#include "module/sound/sound_product.h"
#include "module/write/speech/environment_sound_manage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/themes.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/icon/icon_font.h"
#include "widget/scaffold/app_setup_container.h"
#include "widget/seek/advanced_seek_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The crown of the packs for members.
QIcon crownIcon()
{
    QSvgRenderer renderer(IconFont::svgText(IconNames::gaojihuiyuanbiaozhi, std::nullopt));
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before the SVG is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QIcon(pixmap);
}

// The speed beside its slider: the slider value ÷ 50 ("1.0", "1.38").
QString speedText(int value)
{
    const double speed = value / 50.0;
    // Whole speeds keep one decimal: 100 gives "2.0", where the short form would print "2"; 75
    // gives "1.5".
    return value % 50 == 0 ? QString::number(speed, 'f', 1) : QString::number(speed);
}

// The layout makes the widgets children of the new line, so they are deleted with it; the stretch
// at the end pushes them together to the leading side.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return line;
}

// Resolves to the answer of a confirm dialog. The texts are taken by value because reference
// parameters of a coroutine would not keep the caller's temporaries alive over the wait.
QCoro::Task<bool> ask(QString title, QString text, QString confirm)
{
    StandardDialogOptions buttons;
    buttons.btnConfirm = std::move(confirm);
    auto *dialog = new ConfirmDialog(ConfirmDialog::Content {std::move(title), std::move(text)}, buttons);
    auto asking = dialog->showSafe();
    const bool yes = co_await std::move(asking);
    co_return yes;
}

} // namespace

ThemeStyleView::ThemeStyleView(std::function<ThemeStyleViewVm *()> makeVm, QWidget *parent)
    : StateOf<ThemeStyleViewVm>(parent)
    , _makeVm(std::move(makeVm))
{ }

ThemeStyleView::~ThemeStyleView()
{
    // Called from this destructor, where the overrides and members of this class still exist; in
    // the base destructor they would be gone.
    disposeState();
}

BaseViewModel *ThemeStyleView::createVM()
{
    return _makeVm ? _makeVm() : new ThemeStyleViewVm;
}

// Lays out the fixed heading and the scrolling sections, then connects the signals. The sections
// come first because the handlers use widgets that the build methods create, such as _fontItems
// and _systemFontChooser.
void ThemeStyleView::initState()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The title under the window caption.
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(24, 52, 24, 8);
    auto *title = new QLabel(QStringLiteral("个性化设置"), this);
    title->setObjectName(QStringLiteral("themeStyleTitle"));
    heading->addWidget(title);
    outer->addLayout(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 24, 24);
    column->setSpacing(0);
    column->addWidget(new AppSetupLayout(QStringLiteral("主题样式"), buildThemeStyle(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("窗口大小"), buildWindowSize(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("码字音效"), buildSoundEffect(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("即时朗读"), buildEditingSpeak(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("环境音效"), buildAmbientSound(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("字体缩放"), buildFontSize(), content));
    column->addWidget(new AppSetupLayout(QStringLiteral("字体设置"), buildFontSetup(), content));
    column->addStretch();
    // This goes to buildFontItems and not to rebuild, because the font rows themselves may differ;
    // buildFontItems ends in rebuild either way.
    connect(vm(), &ThemeStyleViewVm::fontsChanged, this, &ThemeStyleView::buildFontItems);
    connect(vm(), &ThemeStyleViewVm::writeSettingChanged, this, [] { notifyWriteSettingChange(); });
    // A sign-out stops the ambient sound.
    connect(&EnvironmentSoundManage::getInstance(), &EnvironmentSoundManage::soundStatusChanged, this,
        &ThemeStyleView::rebuild);
    rebuild();
}

QWidget *ThemeStyleView::buildThemeStyle()
{
    auto *box = new QWidget;
    // Choosing a radio stores its mode even when it shows already (a program following the system
    // stops following it).
    _day = new AppRadioText(QStringLiteral("日间模式"), AppThemes::isDay(),
        [](bool) { AppThemes::setThemeMode(QStringLiteral("day")); });
    _night = new AppRadioText(QStringLiteral("夜间模式"), AppThemes::isNight(),
        [](bool) { AppThemes::setThemeMode(QStringLiteral("night")); });
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(_day);
    layout->addWidget(_night);
    layout->addStretch();
    return box;
}

QWidget *ThemeStyleView::buildWindowSize()
{
    auto *box = new QWidget;
    QPointer<ThemeStyleView> self(this);
    _limit = new AppCheckboxText(
        QStringLiteral("限制最小宽高"), WindowSizes::isLimitMinimumSize(), [self](bool on) {
            if (!self)
                return;
            // The view is a parameter and not a capture: captures live in the lambda object, which
            // is gone once the callback returns, while parameters are copied into the coroutine
            // and last through the wait.
            auto limiting = [](QPointer<ThemeStyleView> page, bool value) -> QCoro::Task<> {
                auto storing = WindowSizes::limitMinimumSize(page->window(), value);
                co_await std::move(storing);
                if (page)
                    page->rebuild();
            };
            detachLogged(limiting(self, on), QStringLiteral("ThemeStyleView.limitMinimumSize"));
        });
    _restoreSize = textButton(QStringLiteral("恢复默认大小"), box);
    connect(_restoreSize, &QPushButton::clicked, this, [this] {
        detachLogged(WindowSizes::restoreDefaultWindowSize(window()),
            QStringLiteral("ThemeStyleView.restoreDefaultWindowSize"));
    });
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(_limit);
    layout->addWidget(_restoreSize);
    layout->addStretch();
    return box;
}

// Ticking the box turns on the first product of the list and clearing it removes the product.
// Having a product is what "on" means, here and in rebuild, where it also shows or hides the rows
// below.
QWidget *ThemeStyleView::buildSoundEffect()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<ThemeStyleView> self(this);
    _sound = new AppCheckboxText(
        QStringLiteral("开启码字音效"), SoundEffect().getProduct().has_value(), [self](bool on) {
            if (!self)
                return;
            auto switching = [](QPointer<ThemeStyleView> page, bool value) -> QCoro::Task<> {
                SoundEffect sounds;
                if (value) {
                    auto storing = sounds.enableProduct(SoundProduct::products().first());
                    co_await std::move(storing);
                } else {
                    auto removing = sounds.disableProduct();
                    co_await std::move(removing);
                }
                if (page)
                    page->rebuild();
            };
            detachLogged(switching(self, on), QStringLiteral("ThemeStyleView.soundEffect"));
        });
    column->addWidget(_sound);
    _soundRows = new QWidget(box);
    auto *rows = new QVBoxLayout(_soundRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    _soundChooser = new QComboBox(_soundRows);
    const QIcon crown = crownIcon();
    for (const SoundProduct &product : SoundProduct::products()) {
        // The product name is the item data: the handler below finds the product by it, and
        // rebuild finds the item by it. Packs that are not free get the crown but can still be
        // picked; chooseSound decides.
        if (product.free)
            _soundChooser->addItem(product.displayName, product.name);
        else
            _soundChooser->addItem(crown, product.displayName, product.name);
    }
    // This signal comes from the user's choice only, so setCurrentIndex in rebuild does not store
    // or preview the sound again.
    connect(_soundChooser, &QComboBox::activated, this, [self](int index) {
        if (!self)
            return;
        const std::optional<SoundProduct> product
            = SoundProduct::byName(self->_soundChooser->itemData(index).toString());
        if (product)
            detachLogged(self->chooseSound(*product), QStringLiteral("ThemeStyleView.chooseSound"));
    });
    rows->addWidget(row(_soundRows, {new QLabel(QStringLiteral("音效选择"), _soundRows), _soundChooser}));

    const SoundEffect sounds;
    // The sliders take their start from the stored settings here; rebuild does not set them again.
    _volumeValue.setProgress(sounds.getVolumeProgress());
    _speedValue.setProgress(sounds.getSpeedProgress());
    _volumeLabel = new QLabel(QString::number(_volumeValue.getProgress()), _soundRows);
    _speedLabel = new QLabel(speedText(_speedValue.getProgress()), _soundRows);
    const AdvancedSeekBar::Style style;
    // The first callback changes only the label; the second stores the value through finishVolume,
    // which also plays a sample.
    _volume = new AdvancedSeekBar(
        style, &_volumeValue, [this](int value) { _volumeLabel->setText(QString::number(value)); },
        [this](int value) { detachLogged(finishVolume(value), QStringLiteral("ThemeStyleView.volume")); });
    _volume->setFixedWidth(200);
    _speed = new AdvancedSeekBar(
        style, &_speedValue, [this](int value) { _speedLabel->setText(speedText(value)); },
        [this](int value) { detachLogged(finishSpeed(value), QStringLiteral("ThemeStyleView.speed")); });
    _speed->setFixedWidth(200);
    rows->addWidget(
        row(_soundRows, {new QLabel(QStringLiteral("音量大小"), _soundRows), _volume, _volumeLabel}));
    rows->addWidget(
        row(_soundRows, {new QLabel(QStringLiteral("播放速度"), _soundRows), _speed, _speedLabel}));
    column->addWidget(_soundRows);
    return box;
}

// The position in the list is the mode that gets stored: 0 is off, 1 reads word by word, 2
// sentence by sentence. The radios start unselected and rebuild marks the current one, so _speak
// has to stay in this order.
QWidget *ThemeStyleView::buildEditingSpeak()
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    QPointer<ThemeStyleView> self(this);
    const QStringList names {QStringLiteral("关闭"), QStringLiteral("逐词朗读"), QStringLiteral("逐句朗读")};
    for (int mode = 0; mode < names.size(); ++mode) {
        auto *radio = new AppRadioText(names.at(mode), false, [self, mode](bool) {
            if (self)
                detachLogged(self->chooseEditingSpeak(mode), QStringLiteral("ThemeStyleView.editingSpeak"));
        });
        _speak << radio;
        layout->addWidget(radio);
    }
    layout->addStretch();
    return box;
}

QWidget *ThemeStyleView::buildAmbientSound()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<ThemeStyleView> self(this);
    // Starts unticked; rebuild sets the real state, which can also change from outside through
    // soundStatusChanged.
    _ambient = new AppCheckboxText(QStringLiteral("开启环境音效"), false, [self](bool on) {
        if (self)
            detachLogged(self->switchAmbient(on), QStringLiteral("ThemeStyleView.ambientSound"));
    });
    column->addWidget(_ambient);
    _ambientRows = new QWidget(box);
    auto *rows = new QVBoxLayout(_ambientRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The item data holds the sound's key, the text its display name; chooseAmbient gets the key.
    _ambientChooser = new QComboBox(_ambientRows);
    for (const QString &sound : ThemeStyleViewVm::ambientSounds())
        _ambientChooser->addItem(ThemeStyleViewVm::ambientSoundName(sound), sound);
    connect(_ambientChooser, &QComboBox::activated, this, [self](int index) {
        if (self) {
            detachLogged(self->chooseAmbient(self->_ambientChooser->itemData(index).toString()),
                QStringLiteral("ThemeStyleView.chooseAmbient"));
        }
    });
    rows->addWidget(
        row(_ambientRows, {new QLabel(QStringLiteral("音效选择"), _ambientRows), _ambientChooser}));
    // The slider works in hundredths of the volume: 0.5 stands at 50, and volumeTo turns 50 back
    // into 0.5.
    _ambientValue.setProgress(int(ThemeStyleViewVm::ambientVolume() * 100));
    _ambientVolumeLabel = new QLabel(QString::number(_ambientValue.getProgress()), _ambientRows);
    // The sound follows the slider while it is dragged.
    const auto volumeTo = [self](int value) {
        if (!self)
            return;
        self->_ambientVolumeLabel->setText(QString::number(value));
        self->vm()->setAmbientVolume(value / 100.0);
    };
    _ambientVolume = new AdvancedSeekBar(AdvancedSeekBar::Style(), &_ambientValue, volumeTo, volumeTo);
    _ambientVolume->setFixedWidth(200);
    rows->addWidget(row(_ambientRows,
        {new QLabel(QStringLiteral("音量大小"), _ambientRows), _ambientVolume, _ambientVolumeLabel}));
    column->addWidget(_ambientRows);
    return box;
}

QWidget *ThemeStyleView::buildFontSize()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // No stored factor means following the system. Clearing the box stores 1.0, so a factor exists
    // and rebuild shows the slider.
    _followScale = new AppCheckboxText(
        QStringLiteral("跟随系统设置"), !AppThemes::getTextScaleFactor().has_value(), [](bool follow) {
            AppThemes::setTextScaleFactor(follow ? std::nullopt : std::optional<double>(1.0));
        });
    column->addWidget(_followScale);
    // Every value the slider takes applies at once, while dragging and at its end.
    const auto scaleTo = [](int value) { AppThemes::setTextScaleFactor((value + 50) / 100.0); };
    _scale = new AdvancedSeekBar(AdvancedSeekBar::Style(), &_scaleValue, scaleTo, scaleTo);
    _scale->setFixedWidth(300);
    column->addWidget(_scale);
    return box;
}

// Only the fixed parts are made here; buildFontItems fills _fontItems and the system font chooser
// when the view model reports its fonts.
QWidget *ThemeStyleView::buildFontSetup()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<ThemeStyleView> self(this);
    _writeFontApart = new AppCheckboxText(QStringLiteral("区分码字字体"), false, [self](bool apart) {
        if (self)
            detachLogged(self->vm()->setWriteFontApart(apart), QStringLiteral("ThemeStyleView.writeFont"));
    });
    _importFont = textButton(QStringLiteral("导入字体"), box);
    connect(_importFont, &QPushButton::clicked, this,
        [this] { detachLogged(clickAddFontFamily(), QStringLiteral("ThemeStyleView.importFont")); });
    column->addWidget(row(box, {_writeFontApart, _importFont}));

    // The radio itself does nothing: the chooser picks the font.
    _systemFont = new AppRadioText(QStringLiteral("系统字体"), false);
    _systemFontChooser = new QComboBox(box);
    // Shown while the index is -1, which rebuild sets when the app font is not a system font.
    _systemFontChooser->setPlaceholderText(QStringLiteral("未选择"));
    _systemFontChooser->setMinimumWidth(200);
    connect(_systemFontChooser, &QComboBox::activated, this, [self](int index) {
        // An index is a position in systemFonts(), since buildFontItems adds the items in that
        // order. The range check covers a list that has become shorter since then.
        if (!self || index < 0 || index >= self->vm()->systemFonts().size())
            return;
        self->vm()->useAppFont(self->vm()->systemFonts().at(index));
    });
    column->addWidget(row(box, {_systemFont, _systemFontChooser}));
    _fontItems = new QWidget(box);
    new QVBoxLayout(_fontItems);
    _fontItems->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_fontItems);
    auto *note = new QLabel(
        QStringLiteral("*支持 ttf/otf 格式的字体文件，字体导入后可选择删除，导入的字体不会同步至其它设备"),
        box);
    note->setWordWrap(true);
    // Collected so that rebuild can give the note the hint colour after it has coloured the
    // section labels.
    _notes << note;
    column->addWidget(note);
    return box;
}

// Brings the rows and the system font chooser in line with the view model's fonts. Rows are made
// anew only when names or families differ from those last shown, or when the first font has no row
// yet; otherwise a rebuild that moves the selection is enough.
void ThemeStyleView::buildFontItems()
{
    const QList<FontInfo> fonts = vm()->appFonts();
    QList<QPair<QString, QString>> shown;
    for (const FontInfo &font : fonts)
        shown.append({font.name, font.family});
    QList<QPair<QString, QString>> before;
    for (const FontInfo &font : std::as_const(_shownFonts))
        before.append({font.name, font.family});
    // For an empty list value(0) gives a default FontInfo, so nothing is indexed out of range. At
    // the first call _shownFonts is empty too; an empty list then equals it, but no row is found,
    // so the code below still runs and fills the chooser.
    if (shown == before && fontRadio(fonts.value(0).name)) {
        rebuild();
        return;
    }
    _shownFonts = fonts;
    // The old rows go on the next turn (one of their buttons may be running now); their names go at once.
    for (QWidget *child : _fontItems->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // fontRadio and deleteFontButton search by object name, and a row waiting for deleteLater
        // could still be found in place of its new namesake.
        for (QWidget *part : child->findChildren<QWidget *>())
            part->setObjectName(QString());
        child->hide();
        child->deleteLater();
    }
    QPointer<ThemeStyleView> self(this);
    for (const FontInfo &font : fonts) {
        auto *radio = new AppRadioText(font.name, false, [self, font](bool) {
            if (self)
                self->vm()->useAppFont(font);
        });
        radio->setObjectName(QStringLiteral("font:") + font.name);
        QList<QWidget *> widgets {radio};
        if (font.isCustom()) {
            auto *remove = textButton(QStringLiteral("删除"), _fontItems);
            remove->setObjectName(QStringLiteral("delete:") + font.name);
            connect(remove, &QPushButton::clicked, this, [this, font] {
                detachLogged(clickDeleteFont(font), QStringLiteral("ThemeStyleView.delFont"));
            });
            widgets << remove;
        }
        _fontItems->layout()->addWidget(row(_fontItems, widgets));
    }
    _systemFontChooser->clear();
    for (const FontInfo &font : vm()->systemFonts())
        _systemFontChooser->addItem(font.name);
    rebuild();
}

// Returns null when no current row carries the name.
AppRadioText *ThemeStyleView::fontRadio(const QString &name) const
{
    return _fontItems->findChild<AppRadioText *>(QStringLiteral("font:") + name);
}

QPushButton *ThemeStyleView::deleteFontButton(const QString &name) const
{
    return _fontItems->findChild<QPushButton *>(QStringLiteral("delete:") + name);
}

// Turns the stored factor into the slider position: 1.25 becomes 125 - 50 = 75. Without a stored
// factor 1.0 is taken, which puts the slider at 50.
void ThemeStyleView::startScale()
{
    const std::optional<double> factor = AppThemes::getTextScaleFactor();
    _scaleValue.setProgress(int(factor.value_or(1.0) * 100 - 50));
}

// Copies the stored state into the controls. The coroutines call it after storing, and some also
// when a choice is turned down, to undo what the clicked control already shows. If the controls do
// not exist yet or the view has not started, just the base part runs.
void ThemeStyleView::rebuild()
{
    BaseState::rebuild();
    if (!_day || !isStarted())
        return;
    _day->setSelected(AppThemes::isDay());
    _night->setSelected(AppThemes::isNight());
    _limit->setValue(WindowSizes::isLimitMinimumSize());

    const SoundEffect sounds;
    const std::optional<SoundProduct> product = sounds.getProduct();
    _sound->setValue(product.has_value());
    _soundRows->setVisible(product.has_value());
    // A name that is not in the list makes findData return -1, which leaves the chooser without a
    // selection.
    if (product)
        _soundChooser->setCurrentIndex(_soundChooser->findData(product->name));

    const qint64 speak = ThemeStyleViewVm::editingSpeak();
    // Stored modes above 2 select the last radio: a stored 3 is compared as 2.
    for (int mode = 0; mode < _speak.size(); ++mode)
        _speak.at(mode)->setSelected(mode == std::min<qint64>(speak, 2));
    const std::optional<QString> ambient = ThemeStyleViewVm::ambientSound();
    _ambient->setValue(ambient.has_value());
    _ambientRows->setVisible(ambient.has_value());
    if (ambient)
        _ambientChooser->setCurrentIndex(_ambientChooser->findData(*ambient));

    const bool follow = !AppThemes::getTextScaleFactor().has_value();
    _followScale->setValue(follow);
    // The slider starts again from the stored value each time it reappears.
    if (follow || _scale->isHidden())
        startScale();
    // The position was set above while the slider was still hidden; a visible slider is left
    // alone, so a rebuild does not move it under the user's hand.
    _scale->setVisible(!follow);
    _scale->update();

    const FontInfo appFont = vm()->appFont();
    _writeFontApart->setValue(!vm()->isWriteFontFollowAppFont());
    const bool system = vm()->appFontIsSystem();
    _systemFont->setSelected(system);
    _systemFontChooser->setCurrentIndex(system ? int(vm()->systemFonts().indexOf(appFont)) : -1);
    for (AppRadioText *radio : _fontItems->findChildren<AppRadioText *>()) {
        // The name is what follows the prefix: "font:Sans" gives "Sans".
        const QString name = radio->objectName().mid(QStringLiteral("font:").size());
        bool selected = false;
        for (const FontInfo &font : std::as_const(_shownFonts)) {
            if (font.name == name)
                selected = font == appFont;
        }
        radio->setSelected(selected);
    }
    // The texts of the sections follow the theme (the note keeps its own colour below).
    for (AppSetupLayout *section : findChildren<AppSetupLayout *>()) {
        for (QLabel *name : section->findChildren<QLabel *>()) {
            QPalette palette = name->palette();
            palette.setColor(QPalette::WindowText, themes::overline().color);
            name->setPalette(palette);
        }
    }
    const QColor hint = themes::colorTextDisable();
    // Comes after the loop over the sections, which also reaches the notes and would otherwise
    // overwrite this colour.
    for (QLabel *note : std::as_const(_notes)) {
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, hint);
        note->setPalette(palette);
    }
    if (auto *title = findChild<QLabel *>(QStringLiteral("themeStyleTitle"))) {
        QFont font = title->font();
        font.setPointSizeF(16);
        font.setBold(true);
        title->setFont(font);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, themes::colorText());
        title->setPalette(palette);
    }
}

// Stores the chosen product, plays a sample and refreshes the controls. For a product that is not
// free and a user who is not a member nothing is stored: the chooser goes back to the stored
// product and the user is asked about joining.
QCoro::Task<> ThemeStyleView::chooseSound(SoundProduct product)
{
    QPointer<ThemeStyleView> self(this);
    if (!product.free && !ThemeStyleViewVm::isMember()) {
        rebuild();
        auto asking = ask(QStringLiteral("高级会员功能"),
            product.displayName + QStringLiteral("音效为高级会员功能，您暂时无法使用，请开通会员后重试"),
            QStringLiteral("开通会员"));
        const bool join = co_await std::move(asking);
        if (join) {
            auto prompting = MobilePrompts::showVipUpgrade();
            co_await std::move(prompting);
        }
        co_return;
    }
    SoundEffect sounds;
    auto storing = sounds.enableProduct(product);
    co_await std::move(storing);
    detachLogged(SoundEffect().preview(product), QStringLiteral("SoundEffect.preview"));
    if (self)
        self->rebuild();
}

// Slider value 40 is stored as 0.4. The sample waits for the store, and without a product there is
// nothing to play.
QCoro::Task<> ThemeStyleView::finishVolume(int value)
{
    QPointer<ThemeStyleView> self(this);
    SoundEffect sounds;
    auto storing = sounds.setVolume(value / 100.0);
    co_await std::move(storing);
    if (const std::optional<SoundProduct> product = sounds.getProduct())
        detachLogged(SoundEffect().preview(*product, true), QStringLiteral("SoundEffect.preview"));
    if (self)
        self->rebuild();
}

// Like finishVolume, but on the scale of speedText, where 50 is a speed of 1.0: 75 is stored as
// 1.5.
QCoro::Task<> ThemeStyleView::finishSpeed(int value)
{
    QPointer<ThemeStyleView> self(this);
    SoundEffect sounds;
    auto storing = sounds.setSpeed(value / 50.0);
    co_await std::move(storing);
    if (const std::optional<SoundProduct> product = sounds.getProduct())
        detachLogged(SoundEffect().preview(*product, true), QStringLiteral("SoundEffect.preview"));
    if (self)
        self->rebuild();
}

// Mode 0 passes without the membership check, so reading aloud can still be turned off by someone
// who may not turn it on.
QCoro::Task<> ThemeStyleView::chooseEditingSpeak(qint64 mode)
{
    QPointer<ThemeStyleView> self(this);
    if (mode != 0 && !ThemeStyleViewVm::canEditingSpeak()) {
        rebuild();
        auto asking = ask(QStringLiteral("高级会员功能"),
            QStringLiteral("即时朗读为高级会员功能，您暂时无法使用，请开通会员后重试"),
            QStringLiteral("开通会员"));
        const bool join = co_await std::move(asking);
        if (join) {
            auto prompting = MobilePrompts::showVipUpgrade();
            co_await std::move(prompting);
        }
        co_return;
    }
    auto storing = vm()->setEditingSpeak(mode);
    co_await std::move(storing);
    if (self)
        self->rebuild();
}

// Turning off needs no check and no wait. Turning on starts with the first sound of the list and
// leaves the membership check to chooseAmbient.
QCoro::Task<> ThemeStyleView::switchAmbient(bool on)
{
    if (!on) {
        vm()->stopAmbientSound();
        rebuild();
        co_return;
    }
    auto choosing = chooseAmbient(ThemeStyleViewVm::ambientSounds().first());
    co_await std::move(choosing);
}

// Serves both the checkbox and the chooser. When the user may not use ambient sounds, the controls
// are put back first and only then the question opens.
QCoro::Task<> ThemeStyleView::chooseAmbient(QString sound)
{
    QPointer<ThemeStyleView> self(this);
    if (!ThemeStyleViewVm::canAmbientSound()) {
        rebuild();
        auto asking = ask(QStringLiteral("高级会员功能"),
            QStringLiteral("环境音效为高级会员功能，您暂时无法使用，请开通会员后重试"),
            QStringLiteral("开通会员"));
        const bool join = co_await std::move(asking);
        if (join) {
            auto prompting = MobilePrompts::showVipUpgrade();
            co_await std::move(prompting);
        }
        co_return;
    }
    try {
        // The volume comes from the slider's current position: 35 plays at 0.35.
        vm()->playAmbientSound(sound, _ambientValue.getProgress() / 100.0);
    } catch (const AppException &error) {
        vm()->showFail(error.message());
    }
    // Runs after an AppException too, so the controls go back to the stored state. Nothing has
    // been awaited on this path, so the view is used without a test.
    rebuild();
}

// Asks about joining when canImportFont refuses, otherwise hands over to the view model. No widget
// is touched here: new rows come through fontsChanged and buildFontItems.
QCoro::Task<> ThemeStyleView::clickAddFontFamily()
{
    QPointer<ThemeStyleView> self(this);
    if (!vm()->canImportFont()) {
        auto asking = ask(QStringLiteral("已达上限"),
            QStringLiteral("普通会员仅支持导入一款字体，请开通高级会员后继续导入"),
            QStringLiteral("前往开通"));
        const bool join = co_await std::move(asking);
        if (join) {
            auto prompting = MobilePrompts::showVipUpgrade();
            co_await std::move(prompting);
        }
        co_return;
    }
    auto importing = vm()->addFont();
    co_await std::move(importing);
}

// Only the font in use needs a confirmation; any other is deleted at once. The rows follow through
// fontsChanged.
QCoro::Task<> ThemeStyleView::clickDeleteFont(FontInfo font)
{
    QPointer<ThemeStyleView> self(this);
    if (font == vm()->appFont()) {
        auto asking = ask(QStringLiteral("字体使用中"),
            QStringLiteral("您正在使用该字体，删除后将恢复使用默认字体，是否确认删除？"),
            QStringLiteral("确定"));
        const bool sure = co_await std::move(asking);
        // The view may have been destroyed during the question, so both the answer and the view
        // are tested before going on.
        if (!sure || !self)
            co_return;
    }
    auto deleting = self->vm()->delFont(font);
    co_await std::move(deleting);
}
