/*
 * Edits a copy of the stored text shadow and writes it back only on confirmation. The switch
 * decides whether _shadow holds a value; Effect works on that object through a pointer and reports
 * changes to refreshSample, which redraws the sample line. Whenever the switch creates or drops
 * the shadow, Effect must be pointed at the right object again.
 */
#include "write_font_shadow_dialog.h"

#include "effect.h"
#include "font_dialog_frame.h"
#include "font_sample_view.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/toggles.h"
#include "widget/editor/editor_settings.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

WriteFontShadowDialog::WriteFontShadowDialog(QWidget *parent)
    : StandardDialog({}, FontDialogFrame::options(388), parent)
    , _shadow(WriteSetting::fontShadow())
{ }

QWidget *WriteFontShadowDialog::createBody()
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = FontDialogFrame::scrollingBody(410, 36, &column);

    _switch = new TextSwitch(
        QStringLiteral("显示字体阴影"), _shadow.has_value(), [this](bool on) { setShadowOn(on); });
    column->addWidget(_switch);
    _sample = new FontSampleView;
    column->addWidget(_sample);
    auto *caption = new QLabel(QStringLiteral("字体阴影示意"));
    QFont font = caption->font();
    font.setPixelSize(12);
    caption->setFont(font);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    _effect = new Effect([this] { refreshSample(); });
    column->addWidget(_effect);
    column->addStretch();

    attachEffect();
    // The editor's colour is the theme's text colour while the author chose none.
    ThemeProvider::follow(_sample, [this] {
        // The only place _fontColor is set; refreshSample relies on it for both the text and the
        // shadow.
        _fontColor = EditorSettings::fontColor();
        refreshSample();
    });
    return scroll;
}

void WriteFontShadowDialog::setShadowOn(bool on)
{
    // Also stops a loop, should setting the switch below report the change back to this method.
    if (on == _shadow.has_value())
        return;
    if (on)
        _shadow = FontShadow {};
    else
        _shadow.reset();
    // Switching off discards the edited values; switching on again starts from a default
    // FontShadow.
    _idle = FontShadow {};
    _switch->setValue(on);
    // Needed before anything else uses the effect: reset() has ended the life of the shadow it
    // pointed to.
    attachEffect();
    refreshSample();
}

void WriteFontShadowDialog::attachEffect()
{
    if (_shadow)
        _effect->setShadow(&*_shadow, false);
    else
        _effect->setShadow(&_idle, true);
}

void WriteFontShadowDialog::refreshSample()
{
    std::optional<FontShadow::Shadow> shadow;
    // _idle is left out here, so the sample shows no shadow while the switch is off.
    if (_shadow)
        shadow = _shadow->getShadow(_fontColor);
    _sample->setLook(_fontColor, shadow);
}

void WriteFontShadowDialog::onConfirm()
{
    detachLogged(confirm(), QStringLiteral("WriteFontShadowDialog.confirm"));
}

QCoro::Task<> WriteFontShadowDialog::confirm()
{
    // A second press during the store ends here instead of storing twice.
    if (_confirming)
        co_return;
    _confirming = true;
    // The dialog may be destroyed while the store is awaited, so it is dismissed only if it still
    // exists.
    QPointer<WriteFontShadowDialog> self(this);
    auto storing = WriteSetting::fontShadow(std::optional<FontShadow>(_shadow));
    co_await std::move(storing);
    if (self)
        self->dismiss();
}
