/*
 * Lists, imports, deletes and selects fonts, and turns the stored choice into a family name for
 * the theme. Imported fonts are files in the font folder and are known by their file name, such as
 * "Song.ttf"; once loaded, a QFont substitution leads from that name to the real family inside the
 * file. Choices are kept as JSON text in the key-value store, and a missing write-font entry means
 * it follows the app font. File work runs through runInBackground.
 */
#include "tool/resource/app_font_manager.h"

#include "tool/log/common_log.h"
#include "tool/storage/feature.h"
#include "tool/storage/file_dialogs.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/app_themes.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace {

// A pointer that this code never deletes, so whoever installs the object must keep it alive while
// it is set. It may be null; getFonts then leaves system fonts out.
SystemFonts *&systemFonts()
{
    static SystemFonts *fonts = nullptr;
    static const GlobalSlate::Member joined("AppFontManager.systemFonts", [] { fonts = nullptr; });
    return fonts;
}

// Imported families already handed to the font loader (or being loaded). Qt's font database keeps
// them for the process, so this record of them stays too.
QSet<QString> &handedOver()
{
    static QSet<QString> families;
    return families;
}

bool isFontExtension(const QString &suffix)
{
    const QString lower = suffix.toLower();
    return lower == QStringLiteral("ttf") || lower == QStringLiteral("otf");
}

// TrueType ("\0\1\0\0", "true") or OpenType with CFF outlines ("OTTO").
bool hasFontSignature(const QByteArray &head)
{
    // The explicit length is needed because the signature starts with a zero byte, at which a
    // plain C string would end.
    return head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || head.startsWith("true")
        || head.startsWith("OTTO");
}

// A family name that names a file of the font folder, not a path.
bool isPlainFileName(const QString &family)
{
    return !family.isEmpty() && !family.contains(QLatin1Char('/')) && !family.contains(QLatin1Char('\\'))
        && family != QStringLiteral(".") && family != QStringLiteral("..");
}

// Lets a font requested as "app" resolve to the built-in family. The test makes repeated calls
// harmless, as both load functions come through here.
void mapBuiltInFamily()
{
    if (QFont::substitute(QStringLiteral("app")) != AppFontManager::builtInFamily)
        QFont::insertSubstitution(QStringLiteral("app"), AppFontManager::builtInFamily);
}

// Takes the family by value because the coroutine runs detached and outlives its caller's
// reference.
QCoro::Task<> loadCustomFont(QString family)
{
    const QString path = QDir(AppFontManager::fontFolder()).filePath(family);
    // Reading and parsing a font file (tens of megabytes for a Chinese font) happens on a pool
    // thread; the font database is safe to use from any thread.
    // The bytes are handed over, not the path: the author may delete the file while it is in use.
    auto loading = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    };
    const QStringList families = co_await runInBackground(std::move(loading));
    if (families.isEmpty()) {
        // Forgotten again, so that a later request for this family can retry the load.
        handedOver().remove(family);
        CommonLog::logWarn(
            QStringLiteral("AppFontManager: the imported font %1 could not be loaded").arg(family));
        co_return;
    }
    // From here on a QFont asking for the file name is drawn with the first family found in the
    // file.
    QFont::insertSubstitution(family, families.first());
}

// The custom-font step: an installed family as it is; an imported file starts loading once.
QString customFamily(const QString &family)
{
    // The dot tells an imported file name from an installed family. A name holding a path is
    // returned unchanged and never opened as a file.
    if (!family.contains(QLatin1Char('.')) || !isPlainFileName(family))
        return family;
    if (!handedOver().contains(family)) {
        // Recorded before loading starts, so a second request during the load does not start
        // another. The name is returned at once, while the font may still be loading.
        handedOver().insert(family);
        detachLogged(loadCustomFont(family), QStringLiteral("AppFontManager.loadCustomFont"));
    }
    return family;
}

} // namespace

QString AppFontManager::fontFolder()
{
    return storage().getFeaturePath(Feature::appFont);
}

void AppFontManager::setSystemFonts(SystemFonts *fonts)
{
    systemFonts() = fonts;
}

// Drops the first "@" of each name, then empty and repeated names, and puts names starting with a
// Latin letter or digit last. For example "Arial", "@SimSun", "SimSun", "宋体" become "宋体", "Arial",
// "SimSun". Sorting is by character code, so upper-case letters come before lower-case ones.
QStringList AppFontManager::sortSystemFontNames(const QStringList &names)
{
    QStringList others;
    QStringList latin;
    QSet<QString> seen;
    static const QRegularExpression latinStart(QStringLiteral("^[a-zA-Z\\d]"));
    for (QString name : names) {
        const qsizetype at = name.indexOf(QLatin1Char('@'));
        if (at >= 0)
            name.remove(at, 1);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        (latinStart.match(name).hasMatch() ? latin : others).append(name);
    }
    std::sort(others.begin(), others.end());
    std::sort(latin.begin(), latin.end());
    return others + latin;
}

// The parts are gathered in a different order from the result: system fonts first, then imported
// ones inserted before them, then the two fixed entries at the very front.
QCoro::Task<QList<FontInfo>> AppFontManager::getFonts(
    bool includeAppSelf, bool includeSystem, bool includeUserCustom)
{
    QList<FontInfo> fonts;
    if (includeSystem && systemFonts()) {
        auto listing = systemFonts()->getFonts();
        fonts = co_await std::move(listing);
    }
    if (includeUserCustom) {
        const QString folder = fontFolder();
        auto listing = [folder] {
            QDir().mkpath(folder);
            return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        };
        const QStringList files = co_await runInBackground(std::move(listing));
        int position = 0;
        for (const QString &file : files) {
            // Both accepted extensions take four characters with their dot, so the cut below turns
            // "Song.ttf" (8) into "Song". A name of four or fewer would leave an empty label.
            if (!isFontExtension(QFileInfo(file).suffix()) || file.size() <= 4)
                continue;
            // The rising position keeps the files in name order ahead of the system fonts;
            // inserting at 0 each time would reverse them.
            fonts.insert(position++, FontInfo {file.left(file.size() - 4), file});
        }
    }
    if (includeAppSelf) {
        fonts.insert(0, FontInfo::systemDefault());
        fonts.insert(1, FontInfo::appSelf());
    }
    co_return fonts;
}

FontInfo AppFontManager::getAppFont() const
{
    const QString text = kv().readString(appFontKey, QString());
    return FontInfo::fromJson(text).value_or(FontInfo::appSelf());
}

// Falls back to the app font when nothing is stored or the text cannot be parsed, and through
// getAppFont to the built-in one.
FontInfo AppFontManager::getWriteFont() const
{
    const QString text = kv().readString(writeFontKey, QString());
    const std::optional<FontInfo> info = FontInfo::fromJson(text);
    return info ? *info : getAppFont();
}

void AppFontManager::useAppFont(const FontInfo &info)
{
    // Choosing the font already in effect neither stores anything nor rebuilds the theme.
    if (info == getAppFont())
        return;
    detachLogged(kv().setString(appFontKey, info.toJson()), QStringLiteral("AppFontManager.useAppFont"));
    AppThemes::updateTheme();
}

QCoro::Task<> AppFontManager::useWriteFont(FontInfo info)
{
    co_await kv().setString(writeFontKey, info.toJson());
}

// Following is stored as the absence of the key, so choosing a write font ends it even when that
// font equals the app font.
bool AppFontManager::isWriteFontFollowAppFont() const
{
    return !kv().containsKey(writeFontKey);
}

QCoro::Task<> AppFontManager::writeFontFollowAppFont()
{
    co_await kv().remove(writeFontKey);
}

// Returns the imported file's name, or nothing when no file was picked. Throws when no dialog is
// installed or when addFont refuses the file.
QCoro::Task<std::optional<QString>> AppFontManager::importFont()
{
    FileDialogs *dialogs = FileDialogs::installed();
    if (!dialogs)
        throw AppException(QStringLiteral("无法打开文件选择"));
    std::optional<QStringList> picked;
    // Remembered in a flag because co_await is not allowed inside a catch handler; the second
    // dialog, without a filter, has to open after it. addFont checks the extension anyway, so an
    // unfiltered pick is still held to ttf and otf.
    bool unsupportedFilter = false;
    try {
        auto picking = dialogs->openFiles({QStringLiteral("ttf"), QStringLiteral("otf")}, false);
        picked = co_await std::move(picking);
    } catch (const PickerError &error) {
        if (!error.message().startsWith(QStringLiteral("Unsupported filter")))
            throw;
        unsupportedFilter = true;
    }
    if (unsupportedFilter) {
        auto picking = dialogs->openFiles({}, false);
        picked = co_await std::move(picking);
    }
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    const QString file = picked->first();
    auto adding = addFont(file);
    QString name = co_await std::move(adding);
    co_return name;
}

// Copies the file into the font folder under its own name, replacing one already there. The job
// returns its failure text, empty for success, and the exception is raised after the await with
// the file name added.
QCoro::Task<QString> AppFontManager::addFont(QString file)
{
    const QFileInfo source(file);
    const QString name = source.fileName();
    if (!isFontExtension(source.suffix()))
        throw AppException(QStringLiteral("不支持导入该文件类型\n") + name);
    const QString target = QDir(fontFolder()).filePath(name);
    auto copying = [file, target]() -> QString {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取字体文件\n");
        // Peeking leaves the read position at 0, so the copy below still includes these four
        // bytes.
        if (!hasFontSignature(in.peek(4)))
            return QStringLiteral("该文件不是有效的字体文件\n");
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place on commit, so a copy that
        // fails midway leaves an existing font of that name intact.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("无法保存字体文件\n");
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            // An empty chunk before the end means a read error; without this test the loop would
            // never finish.
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                out.cancelWriting();
                return QStringLiteral("无法保存字体文件\n");
            }
        }
        return out.commit() ? QString() : QStringLiteral("无法保存字体文件\n");
    };
    const QString failure = co_await runInBackground(std::move(copying));
    if (!failure.isEmpty())
        throw AppException(failure + name);
    co_return name;
}

QCoro::Task<> AppFontManager::delFont(QString family)
{
    // The name is joined to the font folder, so one such as "../x" must be refused before it can
    // delete a file elsewhere.
    if (!isPlainFileName(family))
        throw AppException(QStringLiteral("字体名称不正确\n") + family);
    const QString path = QDir(fontFolder()).filePath(family);
    // The result is not looked at, so a file that is already gone is no error. Stored font choices
    // are not changed here.
    auto removing = [path] { QFile::remove(path); };
    co_await runInBackground(std::move(removing));
}

// An empty optional stands for the system's default font. A setting that is missing or cannot be
// parsed counts as "app".
std::optional<QString> loadAppFontFamily()
{
    const std::optional<FontInfo> info
        = FontInfo::fromJson(kv().readString(AppFontManager::appFontKey, QString()));
    const QString family = info ? info->family : QStringLiteral("app");
    if (family == QStringLiteral("system"))
        return std::nullopt;
    if (family == QStringLiteral("app")) {
        mapBuiltInFamily();
        return family;
    }
    return customFamily(family);
}

// Differs from the app font in two cases: without a setting it takes the theme's app family, and
// "system" is returned as that word, since an empty optional is also what the app font uses for
// it.
std::optional<QString> loadWriteFontFamily()
{
    const std::optional<FontInfo> info
        = FontInfo::fromJson(kv().readString(AppFontManager::writeFontKey, QString()));
    if (!info)
        return AppThemes::appFontFamily();
    if (info->family == QStringLiteral("system"))
        return info->family;
    if (info->family == QStringLiteral("app")) {
        mapBuiltInFamily();
        return info->family;
    }
    return customFamily(info->family);
}
