#pragma once

#include "model/sync_status/indicate_status.h"

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

// Where the text open in the editor stands: saved locally, waiting, uploading, uploaded. After an
// upload "上传成功" shows and fades away; a quiet "synced" shows nothing.
class SaveSyncIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 300;

    struct Body
    {
        QString first;
        // Empty for the one-line faces.
        QString second;
        bool firstError = false;
        bool secondError = false;
    };
    // The text of a status; `guest` is the offline guest (uid 0).
    static Body bodyOf(IndicateStatus status, bool guest);

    explicit SaveSyncIndicator(IndicateStatus status = IndicateStatus::synced, QWidget *parent = nullptr);

    void setStatus(IndicateStatus status);
    IndicateStatus status() const { return _status; }
    // Whether the body is on display (fading out counts until the fade ends).
    bool bodyShown() const { return _bodyShown; }
    // Fully visible, or fading toward invisible.
    bool fadingOut() const { return _fadingOut; }
    QString firstLine() const;
    QString secondLine() const;

signals:
    // A click on the indicator, whatever it shows.
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();

    IndicateStatus _status;
    std::optional<IndicateStatus> _lastShown;
    bool _bodyShown = false;
    bool _fadingOut = false;
    QLabel *_first;
    QLabel *_second;
    QGraphicsOpacityEffect *_opacity;
    QPropertyAnimation *_fade;
};
