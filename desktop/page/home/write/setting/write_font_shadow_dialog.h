#pragma once

#include "module/write/font_shadow.h"
#include "widget/dialog/standard_dialog.h"

#include <QCoroTask>

#include <optional>

class Effect;
class FontSampleView;
class TextSwitch;

// Turns the editor's text shadow on or off and edits it, with the sample line in the editor's text
// colour carrying the shadow. "确定" stores the shadow (none removes it) and closes; "取消" and the
// close button store nothing.
class WriteFontShadowDialog : public StandardDialog
{
    Q_OBJECT

public:
    explicit WriteFontShadowDialog(QWidget *parent = nullptr);

    // The shadow being edited; none while the switch is off.
    const std::optional<FontShadow> &shadow() const { return _shadow; }
    void setShadowOn(bool on);

    void onConfirm() override;

    TextSwitch *shadowSwitch() const { return _switch; }
    Effect *effect() const { return _effect; }
    FontSampleView *sample() const { return _sample; }

protected:
    QWidget *createBody() override;

private:
    // The editor follows the shadow (or the faint default while there is none).
    void attachEffect();
    void refreshSample();
    QCoro::Task<> confirm();

    std::optional<FontShadow> _shadow;
    // What the editor shows, faint, while the switch is off.
    FontShadow _idle;
    QColor _fontColor;
    bool _confirming = false;
    TextSwitch *_switch = nullptr;
    FontSampleView *_sample = nullptr;
    Effect *_effect = nullptr;
};
