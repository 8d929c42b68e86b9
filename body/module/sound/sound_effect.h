#pragma once

#include "module/sound/sound_product.h"

#include <QCoroTask>

class Scheduler;

// The typing-sound settings: the chosen pack (none: sounds off), volume (0 to 1) and playback rate.
// Holds no state; pages make one each.
class SoundEffect
{
public:
    static inline const QString productKey = QStringLiteral("SoundEffectProduct");
    static inline const QString volumeKey = QStringLiteral("SoundEffectVolume");
    static inline const QString speedKey = QStringLiteral("SoundEffectSpeed");

    static bool isEnableSoundEffect();
    // The chosen pack; none when sounds are off or the stored name is no pack.
    std::optional<SoundProduct> getProduct() const;
    QCoro::Task<> enableProduct(SoundProduct product);
    QCoro::Task<> disableProduct();

    double getVolumeValue() const;
    QCoro::Task<> setVolume(double value);
    // The slider position 0 to 100 (volume × 100, truncated).
    int getVolumeProgress() const;
    double getSpeedValue() const;
    QCoro::Task<> setSpeed(double value);
    // The slider position (speed × 50, truncated; 50 is normal speed).
    int getSpeedProgress() const;

    // Plays the pack's first sound, or all of its sounds 120 ms apart; a failure becomes the toast
    // "码字音效1：" and its text.
    QCoro::Task<> preview(SoundProduct product, bool onlyFirst = false);
    QCoro::Task<> preview(SoundProduct product, bool onlyFirst, Scheduler &scheduler);
};
