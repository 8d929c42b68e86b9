/*
 * Keeps the typing-sound settings in the local key-value store and plays samples of a pack. The
 * stored product name doubles as the on/off switch: enabling writes it, disabling removes the key.
 * A preview obtains the pack file, decodes it and then leaves the playing to scheduled jobs, so
 * its task ends before the sounds do.
 */
#include "module/sound/sound_effect.h"

#include "module/sound/sound_resource.h"
#include "tool/event/scheduler.h"
#include "tool/storage/local_value_storage.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"

#include <QCoreApplication>

#include <chrono>

bool SoundEffect::isEnableSoundEffect()
{
    return kv().containsKey(productKey);
}

std::optional<SoundProduct> SoundEffect::getProduct() const
{
    // No key means that the effect is off, which is kept apart from looking up a stored name.
    if (!kv().containsKey(productKey))
        return std::nullopt;
    return SoundProduct::byName(kv().readString(productKey, QString()));
}

QCoro::Task<> SoundEffect::enableProduct(SoundProduct product)
{
    co_await kv().setString(productKey, product.name);
}

QCoro::Task<> SoundEffect::disableProduct()
{
    co_await kv().remove(productKey);
}

double SoundEffect::getVolumeValue() const
{
    return kv().readDouble(volumeKey, 1.0);
}

QCoro::Task<> SoundEffect::setVolume(double value)
{
    co_await kv().setDouble(volumeKey, value);
}

int SoundEffect::getVolumeProgress() const
{
    // Volume 1.0 is position 100; the fraction is cut off, not rounded.
    return int(getVolumeValue() * 100);
}

double SoundEffect::getSpeedValue() const
{
    return kv().readDouble(speedKey, 1.0);
}

QCoro::Task<> SoundEffect::setSpeed(double value)
{
    co_await kv().setDouble(speedKey, value);
}

int SoundEffect::getSpeedProgress() const
{
    // Speed 1.0 sits in the middle at 50, so position 100 stands for double speed.
    return int(getSpeedValue() * 50);
}

QCoro::Task<> SoundEffect::preview(SoundProduct product, bool onlyFirst)
{
    co_await preview(std::move(product), onlyFirst, Scheduler::system());
}

QCoro::Task<> SoundEffect::preview(SoundProduct product, bool onlyFirst, Scheduler &scheduler)
{
    try {
        auto writing = SoundResource::packFile(product.name);
        const QString zipFile = co_await std::move(writing);
        auto decoding = decodeSoundResource(*this, zipFile);
        std::shared_ptr<SoundResource> resource = co_await std::move(decoding);
        // The voices belong to the resource: it is kept until the last sound has surely ended.
        constexpr std::chrono::milliseconds soundLength(3000);
        if (onlyFirst) {
            resource->play(QStringLiteral("0"), 0, true, getSpeedValue());
            // The empty job exists for its capture: it holds the shared resource for 3 seconds,
            // though this coroutine returns at once.
            scheduler.schedule(soundLength, QCoreApplication::instance(), [resource] {});
            co_return;
        }
        // Each sound 120 ms after the one before, at normal speed.
        const int count = int(resource->files().size());
        // With 8 files the sounds start at 120, 240 and so on up to 960 ms, and the last job lets
        // go of the resource at 3960 ms.
        for (int i = 0; i < count; ++i) {
            scheduler.schedule(std::chrono::milliseconds(120 * (i + 1)), QCoreApplication::instance(),
                [resource, i] { resource->play(QString::number(i), i, true, 1.0); });
        }
        scheduler.schedule(std::chrono::milliseconds(120 * count) + soundLength, QCoreApplication::instance(),
            [resource] {});
    } catch (const AppException &error) {
        Toasts::showFail(QStringLiteral("码字音效1：") + error.message());
    }
}
