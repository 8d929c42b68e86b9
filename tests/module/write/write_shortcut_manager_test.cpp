/*
 * Checks how the shortcut lists of the header and footer are read from stored id lists and
 * resolved against the feature registry. The single test runs in a fixed order: it looks at the
 * empty lists before the build, builds the registry, then changes the stored value and reads the
 * list back. Saves are awaited with waitFor before the next read, so the store holds the new value
 * by then. The helpers give two views of one list: the ids that resolve to features and the raw
 * ids in storage.
 */
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "module/write/write_shortcut_manager.h"
#include "tool/storage/local_value_storage.h"
#include "write_fixture.h"

#include <gtest/gtest.h>

namespace {

class WriteShortcutManagerTest : public WriteFixture
{
protected:
    static QStringList idsOf(DisplayArea area)
    {
        QStringList ids;
        for (const std::shared_ptr<Shortcut> &shortcut : WriteShortcutManager::getShortcuts(area))
            ids << shortcut->feature->id;
        return ids;
    }

    static QStringList stored(const QString &key)
    {
        // The marker tells a missing key apart from a stored empty list, which would come back as
        // an empty QStringList.
        return kv().getStringList(key).value_or(QStringList {QStringLiteral("<none>")});
    }
};

// The registry is process-wide and built once: this binary builds it only here, so the state before
// the build is seen first.
TEST_F(WriteShortcutManagerTest, ListsReadTheRegistryAndKeepWhatTheyDoNotKnow)
{
    // An assertion rather than an expectation: if the registry were already built, the two empty
    // reads below would prove nothing.
    ASSERT_FALSE(WriteFeatureRegistry::isBuilt());
    EXPECT_TRUE(idsOf(DisplayArea::header).isEmpty()) << "nothing is known before the registry is built";
    EXPECT_TRUE(WriteShortcutManager::getFeatures(DisplayArea::footer).isEmpty());

    EXPECT_TRUE(WriteFeatureRegistry::buildWriteFeature({}));
    // A second build is refused with false, and the categories checked next are those of the first
    // build.
    EXPECT_FALSE(WriteFeatureRegistry::buildWriteFeature({}));
    ASSERT_EQ(WriteFeatureRegistry::categories().size(), 2);
    EXPECT_EQ(WriteFeatureRegistry::categories()[0].name, QStringLiteral("基础功能"));
    EXPECT_EQ(WriteFeatureRegistry::categories()[0].features.size(), 16);
    EXPECT_EQ(WriteFeatureRegistry::categories()[1].name, QStringLiteral("高级功能"));
    EXPECT_EQ(WriteFeatureRegistry::features().size(), 31);

    struct Case
    {
        const char *name;
        // No value means the key is removed, while an empty list is saved as such; the first gives
        // the defaults, the second gives no shortcuts.
        std::optional<QStringList> header;
        QStringList shown;
    };
    const Case cases[] = {
        {"nothing stored: undo and redo", std::nullopt, {"undo", "redo"}},
        {"unknown ids are skipped", QStringList {"redo", "noSuchFeature", "undo"}, {"redo", "undo"}},
        {"duplicates give a slot each", QStringList {"paste", "paste", "format"},
            {"paste", "paste", "format"}},
        {"an empty list stays empty", QStringList {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.header)
            waitFor(WriteShortcutManager::saveShortcutIds(DisplayArea::header, *c.header));
        else
            waitFor(kv().remove(WriteSettingKey::ShortcutHeader));
        EXPECT_EQ(idsOf(DisplayArea::header), c.shown);
        // Every read makes new slots.
        const auto first = WriteShortcutManager::getShortcuts(DisplayArea::header);
        const auto second = WriteShortcutManager::getShortcuts(DisplayArea::header);
        for (qsizetype i = 0; i < first.size(); ++i) {
            // Both lists are still alive here, so differing addresses really mean separate slots
            // and not reused memory. The feature behind a slot is the same object in both reads.
            EXPECT_NE(first[i].get(), second[i].get());
            EXPECT_EQ(first[i]->feature, second[i]->feature);
            EXPECT_FALSE(first[i]->lastData.has_value());
        }
    }
    // A stored value that is no list reads as the defaults.
    waitFor(kv().setString(WriteSettingKey::ShortcutHeader, QStringLiteral("undo")));
    EXPECT_EQ(idsOf(DisplayArea::header), (QStringList {"undo", "redo"}));
    waitFor(kv().remove(WriteSettingKey::ShortcutHeader));

    EXPECT_EQ(idsOf(DisplayArea::footer), (QStringList {"switchNight", "switchQuickInput"}));
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), QStringList {QStringLiteral("<none>")})
        << "the default is not written back";

    // An unknown id stays stored until the list is saved again.
    waitFor(WriteShortcutManager::saveShortcutIds(DisplayArea::footer, {"noSuchFeature", "format"}));
    EXPECT_EQ(idsOf(DisplayArea::footer), QStringList {"format"});
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), (QStringList {"noSuchFeature", "format"}));
    // The ids are collected from the resolved features, so noSuchFeature is gone from them. Saving
    // this list is what finally removes it from storage: {noSuchFeature, format} becomes {format}.
    QStringList known;
    for (const WriteFeaturePtr &feature : WriteShortcutManager::getFeatures(DisplayArea::footer))
        known << feature->id;
    EXPECT_TRUE(waitFor(WriteShortcutManager::saveShortcutIds(DisplayArea::footer, known)));
    EXPECT_EQ(stored(WriteSettingKey::ShortcutFooter), QStringList {"format"});
    EXPECT_EQ(toString(DisplayArea::footer), QStringLiteral("DisplayArea.footer"));
}

} // namespace
