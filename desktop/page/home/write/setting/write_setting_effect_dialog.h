#pragma once

#include "tool/image/image_editor.h"
#include "util/app_enums.h"
#include "widget/dialog/standard_dialog.h"
#include "widget/seek/seek_controller.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <cstdint>
#include <memory>

class AdvancedSeekBar;
class AppClock;
class EffectPreview;
class QLabel;
class StableBtn;

// The last step of an own editor background: the cropped picture with one effect (lighter, darker or
// blurred) and a transparency, previewed as it is made off the UI thread. "使用" writes the picture
// as a new JPEG named by the epoch milliseconds into the background folder and closes with its path;
// the cancel button closes with the empty text; the close button and the barrier with nothing.
class WriteSettingEffectDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int width = 464;
    static constexpr int jpegQuality = 92;

    // The background tab's button texts are "重新选图" and "使用".
    WriteSettingEffectDialog(QString source, StandardDialogOptions standard = {},
        const AppClock *clock = nullptr, QWidget *parent = nullptr);
    ~WriteSettingEffectDialog() override;

    ImageEffect effect() const { return _effect; }
    const ImageEditor &editor() const { return *_editor; }
    int rendersInProgress() const { return _renders; }
    // The newest finished render (PNG), empty before the first.
    const QByteArray &renderedBytes() const { return _rendered; }
    bool isWriting() const { return _writing; }

    StableBtn *effectButton(ImageEffect effect) const;
    AdvancedSeekBar *opacityBar() const { return _opacity; }
    AdvancedSeekBar *strengthBar() const { return _strength; }
    QWidget *strengthRow() const { return _strengthRow; }
    EffectPreview *preview() const { return _preview; }

    // The effect is set (also when it is the current one): every value and both sliders go back to 0.
    void switchTarget(ImageEffect effect);
    // A released slider: the transparency, or the strength of the current effect.
    void seekBarForAlpha(int value);
    void seekBarForEffect(int value);

    void onConfirm() override;
    void onCancel() override { dismiss(QString()); }

    // Writes the picture the values give (the source unchanged when no value is set) into `folder`
    // under the first free name from `nowMs` on: PNG named ".png" when it has transparent parts, so
    // they stay transparent on any theme, otherwise JPEG named ".jpg". Answers the written path;
    // fails with the reason. Runs on any thread.
    static QString writePicture(const QString &source, const QString &folder, qint64 nowMs, int blur,
        int transparency, int brightness);

protected:
    QWidget *createBody() override;
    void applyTheme() override;

private:
    void makeImage();
    void redraw();
    QCoro::Task<> confirm();

    QString _source;
    const AppClock *_clock;
    ImageEffect _effect = ImageEffect::none;
    // Shared with the renders still on their way, which may finish after the dialog is gone.
    std::shared_ptr<ImageEditor> _editor;
    SeekController _opacityValue;
    SeekController _strengthValue;
    int _renders = 0;
    std::uint64_t _nextJob = 0;
    std::uint64_t _shownJob = 0;
    QByteArray _rendered;
    bool _writing = false;

    QLabel *_title = nullptr;
    EffectPreview *_preview = nullptr;
    QList<QLabel *> _labels;
    QList<StableBtn *> _effectButtons;
    QWidget *_divider = nullptr;
    AdvancedSeekBar *_opacity = nullptr;
    AdvancedSeekBar *_strength = nullptr;
    QWidget *_strengthRow = nullptr;
};

// The preview of the effect dialog: the newest picture scaled into its box, with a turning ring
// over it while a render is on its way.
class EffectPreview : public QWidget
{
    Q_OBJECT

public:
    explicit EffectPreview(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return _picture; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage _picture;
    bool _busy = false;
    int _turn = 0;
    int _timer = 0;
    void timerEvent(QTimerEvent *event) override;
};
