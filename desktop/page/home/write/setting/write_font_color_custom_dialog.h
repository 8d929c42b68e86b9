#pragma once

#include "font_color_mix.h"
#include "module/write/font_shadow.h"
#include "widget/dialog/standard_dialog.h"

#include <optional>

class FontSampleView;
class HexPicker;
class PalettePicker;
class SliderPicker;
class QWidget;

// Mixes a custom text colour: a saturation/value palette, a hue and an opacity slider and a hex
// field, with the sample line in the colour (and the stored shadow). "确定" closes with the colour
// as "#aarrggbb"; "取消" and the close button with no result. Stores nothing itself.
class WriteFontColorCustomDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit WriteFontColorCustomDialog(QWidget *parent = nullptr);

    const FontColorMix &mix() const { return _mix; }
    QColor getFinalColor() const { return _mix.finalColor(); }

    void onConfirm() override;

    PalettePicker *palette() const { return _palette; }
    SliderPicker *hueSlider() const { return _hue; }
    SliderPicker *alphaSlider() const { return _alpha; }
    HexPicker *hexField() const { return _hex; }
    FontSampleView *sample() const { return _sample; }

protected:
    QWidget *createBody() override;

private:
    // Every control shows the colour being mixed.
    void refresh();

    FontColorMix _mix;
    std::optional<FontShadow> _shadow;
    FontSampleView *_sample = nullptr;
    PalettePicker *_palette = nullptr;
    SliderPicker *_hue = nullptr;
    SliderPicker *_alpha = nullptr;
    HexPicker *_hex = nullptr;
    QWidget *_swatch = nullptr;
};
