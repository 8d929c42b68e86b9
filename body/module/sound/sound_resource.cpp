/*
 * Turns a zipped sound pack into a playable resource. packFile() copies the bundled asset to a zip
 * in the cache, decode() unpacks that zip into a folder beside it and reads its scheme.json, and
 * the resulting object maps key labels to file indexes and plays them through voices it makes on
 * demand. The file work goes through runInBackground() with captured copies, so it shares no state
 * with the object. Once a pack's folder is ready, later decodes read the scheme straight from it
 * and leave the archive alone.
 */
#include "module/sound/sound_resource.h"

#include "module/sound/sound_effect.h"
#include "module/sound/zip_crypto.h"
#include "tool/config/app_config.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <unzip.h>
#include <zlib.h>

namespace {

// The largest sound file a pack may hold; a larger entry is a damaged archive.
constexpr quint64 maxEntrySize = 32 * 1024 * 1024;

// Looks only at files directly in the folder and stops as soon as it has seen scheme.json and one
// ".wav" name. A missing folder yields no files and so counts as not ready. Whether each listed
// sound exists is left to unpackAndRead(), which knows the scheme.
bool isReady(const QString &folder)
{
    bool scheme = false;
    bool wav = false;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext() && !(scheme && wav)) {
        const QString name = QFileInfo(it.next()).fileName();
        scheme = scheme || name == QStringLiteral("scheme.json");
        wav = wav || name.endsWith(QStringLiteral(".wav"));
    }
    return scheme && wav;
}

// An entry name that stays inside the pack folder: relative, no "..", no backslash.
bool isSafeEntry(const QString &name, const QString &pack)
{
    // The slash is part of the prefix, so for the pack "drum" an entry "drums/a.wav" is refused.
    if (!name.startsWith(pack + QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Whole path parts are compared: "drum/../a.wav" is refused, but "drum/a..b.wav" passes.
    for (const QString &part : parts) {
        if (part == QStringLiteral("..") || part == QStringLiteral("."))
            return false;
    }
    return true;
}

// The bytes of the archive's current entry: read raw, decrypted with the password when the entry
// is encrypted, inflated and checked against its CRC. Nothing on any failure.
std::optional<QByteArray> readEntry(unzFile zip, const unz_file_info64 &info, const QByteArray &password)
{
    // Both sizes come from the archive, so they are bounded before buffers are allocated from
    // them. The compressed size of an encrypted entry includes its 12-byte header, so a stored
    // entry can be larger than its data.
    if (info.uncompressed_size > maxEntrySize || info.compressed_size > maxEntrySize + 64)
        return std::nullopt;
    int method = 0;
    int level = 0;
    // The 1 asks minizip for raw bytes, neither decrypted nor inflated; method receives the
    // compression method that the branches below need.
    if (unzOpenCurrentFile3(zip, &method, &level, 1, nullptr) != UNZ_OK)
        return std::nullopt;
    QByteArray raw(qsizetype(info.compressed_size), Qt::Uninitialized);
    // An empty entry needs no read and passes the size check below with 0. A short read or a
    // negative error code fails it.
    const int read = raw.isEmpty() ? 0 : unzReadCurrentFile(zip, raw.data(), unsigned(raw.size()));
    unzCloseCurrentFile(zip);
    if (read != raw.size())
        return std::nullopt;
    // Bit 0 of the zip flags marks an encrypted entry.
    if (info.flag & 1) {
        // The check byte: the CRC's high byte, or the time's when sizes follow the data.
        const quint8 check = (info.flag & 8) ? quint8(info.dosDate >> 8) : quint8(info.crc >> 24);
        std::optional<QByteArray> plain = ZipCrypto::decrypt(password, raw, check);
        if (!plain)
            return std::nullopt;
        // From here raw is 12 bytes shorter, because decrypt() drops the encryption header.
        raw = std::move(*plain);
    }
    QByteArray data;
    if (method == 0) {
        data = raw;
    } else if (method == Z_DEFLATED) {
        data.resize(qsizetype(info.uncompressed_size));
        z_stream stream {};
        // Negative window bits select a bare deflate stream, which is how zip stores it, without
        // the zlib header and trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        stream.next_in = reinterpret_cast<Bytef *>(raw.data());
        stream.avail_in = uInt(raw.size());
        stream.next_out = reinterpret_cast<Bytef *>(data.data());
        stream.avail_out = uInt(data.size());
        // One call is enough because the output buffer already has the full declared size. A
        // stream that would inflate to more never reaches Z_STREAM_END, and one that ends early
        // fails the total_out comparison.
        const int status = inflate(&stream, Z_FINISH);
        const bool whole = status == Z_STREAM_END && stream.total_out == info.uncompressed_size;
        inflateEnd(&stream);
        if (!whole)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Raw reading bypasses minizip's own CRC check, so it is done here. It also catches a wrong
    // password that happened to match the single check byte in the header, roughly one in 256.
    if (quint64(data.size()) != info.uncompressed_size
        || crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) != info.crc)
        return std::nullopt;
    return data;
}

// Extracts every entry of the archive below `into`; false on any failure (damaged archive, wrong
// password, an entry outside the pack folder).
bool extract(const QString &zipFile, const QString &into, const QString &pack, const QByteArray &password)
{
    unzFile zip = unzOpen64(QFile::encodeName(zipFile).constData());
    if (!zip)
        return false;
    // Closes the archive on each return below, including the early failures.
    const auto closing = qScopeGuard([zip] { unzClose(zip); });
    int step = unzGoToFirstFile(zip);
    for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info {};
        // The zeroed buffer and the size one less than its length keep the name terminated; a name
        // is cut to 511 bytes at most.
        char rawName[512] = {};
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0)
            != UNZ_OK)
            return false;
        const QString name = QString::fromUtf8(rawName);
        // A trailing slash marks a folder entry. The pack's own folder needs the separate
        // comparison, since "drum/" without its slash is "drum" and would miss the "drum/" prefix
        // in isSafeEntry().
        if (name.endsWith(QLatin1Char('/'))) {
            if (name != pack + QLatin1Char('/') && !isSafeEntry(name.chopped(1), pack))
                return false;
            QDir().mkpath(QDir(into).filePath(name));
            continue;
        }
        if (!isSafeEntry(name, pack))
            return false;
        const std::optional<QByteArray> bytes = readEntry(zip, info, password);
        if (!bytes)
            return false;
        const QString target = QDir(into).filePath(name);
        // An archive need not list its folders, or may list them after their files, so the parent
        // is made for each file.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size())
            return false;
    }
    // The loop ends on any code other than UNZ_OK, and only the end-of-list code means that all
    // entries were visited. A failed first step also lands here.
    return step == UNZ_END_OF_LIST_OF_FILE;
}

// The pack folder: unpacked when not ready, then its scheme read and checked. Returns the scheme or
// throws the author's message. Runs on a pool thread over copied values.
SoundResource::Scheme unpackAndRead(
    const QString &zipFile, const QString &cacheFolder, const QByteArray &password)
{
    // "cache/drum.zip" gives "drum", which must also be the top folder inside the archive. The zip
    // itself is needed only when the unpacked folder is not ready.
    const QString pack = QFileInfo(zipFile).completeBaseName();
    const QString folder = QDir(cacheFolder).filePath(pack);
    if (!isReady(folder)) {
        if (!QFile::exists(zipFile))
            throw AppException(QStringLiteral("资源文件不存在"));
        QDir().mkpath(cacheFolder);
        // Staging lies inside the cache folder, so the final rename stays within one parent
        // folder. QTemporaryDir deletes what is left of it on scope exit, also when an exception
        // is thrown.
        QTemporaryDir staging(QDir(cacheFolder).filePath(pack + QStringLiteral(".unpacking-XXXXXX")));
        if (!staging.isValid() || !extract(zipFile, staging.path(), pack, password))
            throw AppException(QStringLiteral("资源文件解析失败"));
        // A folder a crash left half unpacked is replaced whole.
        QDir(folder).removeRecursively();
        // The pack gets its final name only after a full extraction, so isReady() does not see a
        // partly written folder. The old folder must be gone first, as the rename does not replace
        // an existing one.
        if (!QDir().rename(QDir(staging.path()).filePath(pack), folder))
            throw AppException(QStringLiteral("资源文件解析失败"));
    }
    QFile schemeFile(QDir(folder).filePath(QStringLiteral("scheme.json")));
    if (!schemeFile.exists())
        throw AppException(QStringLiteral("缺少配置文件"));
    const QString broken = QStringLiteral("配置文件损坏");
    if (!schemeFile.open(QIODevice::ReadOnly))
        throw AppException(broken);
    // The false turns off parse exceptions: malformed text gives a discarded value, which fails
    // the object check below.
    const nlohmann::json json = nlohmann::json::parse(schemeFile.readAll().toStdString(), nullptr, false);
    if (!json.is_object())
        throw AppException(broken);
    const auto text = [&json, &broken](const char *key) {
        if (!json.contains(key) || !json[key].is_string())
            throw AppException(broken);
        return QString::fromStdString(json[key].get<std::string>());
    };
    SoundResource::Scheme scheme;
    scheme.name = text("name");
    // Only checks that the field is there and is a string; its value is not kept.
    text("displayName");
    // The lower limit of 1 keeps the modulo in indexOf() from dividing by zero. The upper limit is
    // 1 << 20, that is 1048576, as the shift binds tighter than the comparison, so the value fits
    // an int.
    if (!json.contains("files") || !json["files"].is_array() || !json.contains("nonUniqueCount")
        || !json["nonUniqueCount"].is_number_integer() || json["nonUniqueCount"].get<qint64>() < 1
        || json["nonUniqueCount"].get<qint64>() > 1 << 20 || !json.contains("keyAudioMap")
        || !json["keyAudioMap"].is_object())
        throw AppException(broken);
    scheme.nonUniqueCount = json["nonUniqueCount"].get<int>();
    // Indexes are not compared with the file list here; play() ignores those outside it.
    for (const auto &[key, value] : json["keyAudioMap"].items()) {
        if (!value.is_number_integer())
            throw AppException(broken);
        scheme.keyAudioMap.insert(QString::fromStdString(key), int(value.get<qint64>()));
    }
    for (const auto &entry : json["files"]) {
        if (!entry.is_string())
            throw AppException(broken);
        const QString relative = QString::fromStdString(entry.get<std::string>());
        const QString path = QDir(folder).filePath(relative);
        // A listed file outside the pack folder is as good as missing.
        if (relative.contains(QStringLiteral("..")) || QDir::isAbsolutePath(relative) || !QFile::exists(path))
            throw AppException(QStringLiteral("音频文件丢失"));
        if (QFileInfo(path).size() == 0)
            throw AppException(QStringLiteral("音频文件损坏"));
        // The position in this list is the sound index that keyAudioMap refers to, so the scheme's
        // order must be kept.
        scheme.files.append(path);
    }
    return scheme;
}

} // namespace

// The output is not owned and must outlive this object's use of it. It may be null, and then
// play() makes no voices.
SoundResource::SoundResource(Scheme scheme, double speed, double volume, SoundOutput *output)
    : _scheme(std::move(scheme))
    , _speed(speed)
    , _volume(volume)
    , _output(output)
{ }

SoundResource::~SoundResource() = default;

void SoundResource::play(const QString &key, int index, bool releaseOnFinish, std::optional<double> speed)
{
    if (index < 0 || index >= _scheme.files.size())
        return;
    auto it = _voices.find(key);
    // File, volume, speed and releaseOnFinish are fixed when the voice is made. Later calls with
    // the same key reuse that voice, whatever they pass, until release() is called.
    if (it == _voices.end()) {
        if (!_output)
            return;
        VoiceSettings settings {_volume, speed.value_or(_speed), releaseOnFinish};
        std::shared_ptr<SoundVoice> voice = _output->createVoice(_scheme.files.at(index), settings);
        // A failed creation is not stored, so the next press tries again.
        if (!voice)
            return;
        it = _voices.insert(key, std::move(voice));
    }
    if ((*it)->isPlaying())
        return;
    (*it)->play();
}

int SoundResource::indexOf(const QString &label) const
{
    const auto mapped = _scheme.keyAudioMap.constFind(label);
    if (mapped != _scheme.keyAudioMap.constEnd())
        return *mapped;
    // The fixed seed 0 keeps the choice independent of Qt's per-process hash seed. The result lies
    // between 0 and nonUniqueCount - 1, so a count of 5 gives 0 to 4.
    return int(qHash(label, 0) % size_t(_scheme.nonUniqueCount));
}

void SoundResource::onKeyPressed(const QString &label)
{
    play(label, indexOf(label));
}

// Drops this object's hold on its voices; the next play() for a key makes a new one with the
// values passed then.
void SoundResource::release()
{
    _voices.clear();
}

QCoro::Task<QString> SoundResource::packFile(QString packName)
{
    const QString asset = QStringLiteral(":/assets/resource/") + packName;
    const QString target = storage().getCacheFile(packName + QStringLiteral(".zip"));
    // Captures copies, so the background work does not refer to the coroutine's variables.
    auto writing = [asset, target] {
        QFile in(asset);
        if (!in.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("资源文件不存在"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier zip
        // as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
            throw AppException(QStringLiteral("资源文件不存在"));
    };
    co_await runInBackground(std::move(writing));
    co_return target;
}

QCoro::Task<std::shared_ptr<SoundResource>> SoundResource::decode(
    QString zipFile, QString password, double speed, double volume, SoundOutput *output)
{
    // The zip's own folder doubles as the unpacking folder, so "drum.zip" is unpacked to "drum"
    // next to it.
    const QString cacheFolder = QFileInfo(zipFile).absolutePath();
    const QByteArray secret = password.toUtf8();
    auto reading = [zipFile, cacheFolder, secret] { return unpackAndRead(zipFile, cacheFolder, secret); };
    Scheme scheme = co_await runInBackground(std::move(reading));
    co_return std::make_shared<SoundResource>(std::move(scheme), speed, volume, output);
}

QCoro::Task<std::shared_ptr<SoundResource>> decodeSoundResource(const SoundEffect &effect, QString zipFile)
{
    // The settings are read here, before the first suspension; effect is a reference and is not
    // touched after the await.
    auto decoding = SoundResource::decode(std::move(zipFile), AppConfig::soundPackPassword(),
        effect.getSpeedValue(), effect.getVolumeValue(), SoundOutput::installed());
    std::shared_ptr<SoundResource> resource = co_await std::move(decoding);
    co_return resource;
}
