#pragma once

#include "module/sound/sound_output.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class SoundEffect;

// One unpacked pack in use: its sound files, which key plays which, and one player per key label,
// made on the key's first press and kept until release().
class SoundResource
{
public:
    struct Scheme
    {
        QString name;
        QStringList files; // full paths, in sound-index order
        int nonUniqueCount = 1;
        QHash<QString, int> keyAudioMap;
    };

    SoundResource(Scheme scheme, double speed, double volume, SoundOutput *output);
    ~SoundResource();

    const QString &name() const { return _scheme.name; }
    const QStringList &files() const { return _scheme.files; }
    int nonUniqueCount() const { return _scheme.nonUniqueCount; }
    const QHash<QString, int> &keyAudioMap() const { return _scheme.keyAudioMap; }
    double speed() const { return _speed; }
    double volume() const { return _volume; }

    // Plays the sound `index` on the player kept for `key` (made on first use); a sound still
    // sounding on that player is not restarted.
    void play(const QString &key, int index, bool releaseOnFinish = false,
        std::optional<double> speed = std::nullopt);
    // The key's own sound, or one of the shared sounds chosen by the label (always the same one for
    // the same label); an index beyond the files plays nothing.
    void onKeyPressed(const QString &label);
    // The sound index a key label plays.
    int indexOf(const QString &label) const;
    void release();

    // The pack file of a pack asset, written to the cache folder as "<name>.zip".
    static QCoro::Task<QString> packFile(QString packName);
    // Unpacks the pack (when its folder in the cache is not ready) with the pack password and reads
    // its scheme; fails with the author's message ("资源文件不存在", "资源文件解析失败", "缺少配置文件",
    // "音频文件丢失", "音频文件损坏", "配置文件损坏"). An archive that fails leaves no folder behind.
    static QCoro::Task<std::shared_ptr<SoundResource>> decode(
        QString zipFile, QString password, double speed, double volume, SoundOutput *output);

private:
    Scheme _scheme;
    double _speed;
    double _volume;
    SoundOutput *_output;
    QHash<QString, std::shared_ptr<SoundVoice>> _voices;
};

// The ready resource of a pack file, with the pack password and the settings' speed and volume.
QCoro::Task<std::shared_ptr<SoundResource>> decodeSoundResource(const SoundEffect &effect, QString zipFile);
