#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class Box;

// One of the author's own words as the dialog lists it.
struct CustomSensitiveWord
{
    std::int64_t key = 0;
    QString word;
    bool operator==(const CustomSensitiveWord &) const = default;
};

// The sensitive words of the enabled sources (the built-in list, the cloud list, the author's own
// words in the box "sensitive"), and the one counter that tells every detector the set changed.
// Short-lived: made for one load or one dialog, then destroyed. UI thread only.
class WriteSensitive
{
public:
    static inline const QString boxName = QStringLiteral("sensitive");
    static inline const QString systemAsset = QStringLiteral(":/assets/sensitive/sensitive");

    WriteSensitive() = default;
    ~WriteSensitive();
    WriteSensitive(const WriteSensitive &) = delete;
    WriteSensitive &operator=(const WriteSensitive &) = delete;

    QCoro::Task<QSet<QString>> getKeywords();
    QCoro::Task<QStringList> loadSystemLexiconData();
    QCoro::Task<QStringList> loadCloudLexiconData();
    QCoro::Task<QStringList> loadCustomLexiconData();

    static bool isSystemType();
    static bool isCloudType();
    static bool isCustomType();
    static void setSystemType(bool on);
    static void setCloudType(bool on);
    static void setCustomType(bool on);

    QCoro::Task<QList<CustomSensitiveWord>> getCustomWords();
    // U+0020 spaces inside each word are removed; words left empty are skipped.
    QCoro::Task<> addCustomWords(QStringList words);
    QCoro::Task<> deleteCustomWordByKey(std::int64_t key);
    void destroy();

    // The version of the word set; read from the settings at first use.
    static std::int64_t sensitiveWordUpdate();
    static void bumpSensitiveWordUpdate();
    // Forgets the counter read from the settings (tests start afresh).
    static void resetForTests();

private:
    Box &box();

    std::shared_ptr<Box> _box;
};
