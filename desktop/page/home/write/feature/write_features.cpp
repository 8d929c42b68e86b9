/*
 * Maps each built-in feature id to a function that makes its concrete type. buildWriteFeature
 * hands make to the registry, which supplies the identities, and make looks up the id and
 * constructs the feature from that identity. A new built-in feature needs its header here and an
 * entry in the table; without the entry make returns null for its id.
 */
#include "write_features.h"

#include "module/write/feature/write_chapter_info.h"
#include "module/write/feature/write_copy_article.h"
#include "module/write/feature/write_copy_content.h"
#include "module/write/feature/write_copy_title.h"
#include "module/write/feature/write_format.h"
#include "module/write/feature/write_import_text.h"
#include "module/write/feature/write_insert_divider.h"
#include "module/write/feature/write_move_paragraph_head.h"
#include "module/write/feature/write_move_paragraph_tail.h"
#include "module/write/feature/write_open_words_info.h"
#include "module/write/feature/write_paste.h"
#include "module/write/feature/write_save_sync.h"
#include "module/write/feature/write_scroll_to_bottom.h"
#include "module/write/feature/write_scroll_to_top.h"
#include "module/write/feature/write_switch_night.h"
#include "module/write/write_feature_registry.h"
#include "write_chapter_export.h"
#include "write_create_chapter.h"
#include "write_fullscreen.h"
#include "write_goto_next_chapter.h"
#include "write_goto_previous_chapter.h"
#include "write_open_chapter_preview.h"
#include "write_open_global_search.h"
#include "write_open_random_name.h"
#include "write_open_sensitive.h"
#include "write_open_write_room.h"
#include "write_open_write_setting.h"
#include "write_redo.h"
#include "write_switch_correct.h"
#include "write_switch_quick_input.h"
#include "write_switch_search.h"
#include "write_undo.h"

#include <QHash>

namespace {

// Gives every feature type the same plain function signature, so their addresses fit in one table.
// T must be constructible from a WriteFeature, which the features here get by inheriting
// constructors or declaring their own.
template<typename T> WriteFeaturePtr made(const WriteFeature &identity)
{
    return std::make_shared<T>(identity);
}

} // namespace

bool WriteFeatures::buildWriteFeature()
{
    // Passes make as a function, so the registry can turn identities into features without knowing
    // the concrete types.
    return WriteFeatureRegistry::buildWriteFeature(&WriteFeatures::make);
}

WriteFeaturePtr WriteFeatures::make(const WriteFeature &identity)
{
    using Maker = WriteFeaturePtr (*)(const WriteFeature &);
    // Built on the first call and kept for the life of the process; later calls only look up. Keys
    // must match the identity's id exactly, including case: "switchNight" finds WriteSwitchNight,
    // "switchnight" finds nothing. The values are function pointers, so filling the table creates
    // no feature.
    static const QHash<QString, Maker> makers = {
        {QStringLiteral("undo"), &made<WriteUndo>},
        {QStringLiteral("redo"), &made<WriteRedo>},
        {QStringLiteral("moveParagraphHead"), &made<WriteMoveParagraphHead>},
        {QStringLiteral("moveParagraphTail"), &made<WriteMoveParagraphTail>},
        {QStringLiteral("scrollToTop"), &made<WriteScrollToTop>},
        {QStringLiteral("scrollToBottom"), &made<WriteScrollToBottom>},
        {QStringLiteral("previousChapter"), &made<WriteGotoPreviousChapter>},
        {QStringLiteral("nextChapter"), &made<WriteGotoNextChapter>},
        {QStringLiteral("paste"), &made<WritePaste>},
        {QStringLiteral("insertDivider"), &made<WriteInsertDivider>},
        {QStringLiteral("saveChapter"), &made<WriteSaveSync>},
        {QStringLiteral("createChapter"), &made<WriteCreateChapter>},
        {QStringLiteral("chapterInfo"), &made<WriteChapterInfo>},
        {QStringLiteral("copyTitle"), &made<WriteCopyTitle>},
        {QStringLiteral("copyContent"), &made<WriteCopyContent>},
        {QStringLiteral("copyArticle"), &made<WriteCopyArticle>},
        {QStringLiteral("openWriteSetting"), &made<WriteOpenWriteSetting>},
        {QStringLiteral("format"), &made<WriteFormat>},
        {QStringLiteral("switchQuickInput"), &made<WriteSwitchQuickInput>},
        {QStringLiteral("switchNight"), &made<WriteSwitchNight>},
        {QStringLiteral("importText"), &made<WriteImportText>},
        {QStringLiteral("chapterExport"), &made<WriteChapterExport>},
        {QStringLiteral("openChapterPreview"), &made<WriteOpenChapterPreview>},
        {QStringLiteral("openRandomName"), &made<WriteOpenRandomName>},
        {QStringLiteral("openSensitive"), &made<WriteOpenSensitive>},
        {QStringLiteral("switchSearch"), &made<WriteSwitchSearch>},
        {QStringLiteral("openGlobalSearch"), &made<WriteOpenGlobalSearch>},
        {QStringLiteral("switchCorrect"), &made<WriteSwitchCorrect>},
        {QStringLiteral("wordsInfo"), &made<WriteOpenWordsInfo>},
        {QStringLiteral("openWriteRoom"), &made<WriteOpenWriteRoom>},
        {QStringLiteral("fullscreen"), &made<WriteFullscreen>},
    };
    // QHash::value gives a null pointer for an unknown id, which the next line turns into an empty
    // WriteFeaturePtr instead of calling it. For "undo" it gives made<WriteUndo>, and the result
    // is a new WriteUndo holding a copy of the identity.
    const Maker make = makers.value(identity.id);
    return make ? make(identity) : nullptr;
}
