/*
 * Turns a fixed table of feature identities into the live features of the writing page. A single
 * build passes every identity to the caller's maker, collects the results by category, and then
 * indexes the same shared objects by id. The lookups read that shared state and build nothing
 * themselves, so buildWriteFeature has to run first. Running the callback joined to GlobalSlate
 * puts everything back to the unbuilt state, after which a new build is accepted.
 */
#include "module/write/write_feature_registry.h"

#include "util/global_slate.h"

#include <QMap>

namespace {

// The lists and the index hold the same shared pointers, so a feature found by id is the very
// object shown in its category.
struct Registry
{
    bool built = false;
    QList<WriteFeatureCategory> categories;
    QMap<QString, WriteFeaturePtr> features;
};

Registry &registry()
{
    static Registry instance;
    // Being static, the member joins once, on the first call. Its callback replaces the content of
    // the instance, not the instance itself: a reference from categories() stays valid but then
    // sees an empty list, while copied feature pointers keep their objects alive.
    static const GlobalSlate::Member joined("WriteFeatureRegistry", [] { instance = Registry(); });
    return instance;
}

// The identities of the built-in features by category, in registry order.
const QList<std::pair<QString, QList<WriteFeature>>> &identities()
{
    // The order here is the order categories() and features() give back. The first text of an
    // entry is its id, which must be unique over both categories, because the index has one slot
    // per id. The last number is the glyph.
    static const QList<std::pair<QString, QList<WriteFeature>>> table = {
        {QStringLiteral("基础功能"),
            {
                {QStringLiteral("undo"), QStringLiteral("撤销"), QStringLiteral("撤销之前编辑的内容"), 59011},
                {QStringLiteral("redo"), QStringLiteral("重做"), QStringLiteral("重做之前撤销的内容"), 59055},
                {QStringLiteral("moveParagraphHead"), QStringLiteral("移至段首"),
                    QStringLiteral("将光标移动至段落首部"), 59051},
                {QStringLiteral("moveParagraphTail"), QStringLiteral("移至段尾"),
                    QStringLiteral("将光标移动至段落尾部"), 59058},
                {QStringLiteral("scrollToTop"), QStringLiteral("返回顶部"),
                    QStringLiteral("滚动至章节内容开头"), 59018},
                {QStringLiteral("scrollToBottom"), QStringLiteral("返回底部"),
                    QStringLiteral("滚动至章节内容结尾"), 59012},
                {QStringLiteral("previousChapter"), QStringLiteral("上一章"), QStringLiteral("切换到上一章"),
                    59185},
                {QStringLiteral("nextChapter"), QStringLiteral("下一章"), QStringLiteral("切换到下一章"),
                    59186},
                {QStringLiteral("paste"), QStringLiteral("粘贴"), QStringLiteral("光标处插入剪贴板内容"),
                    59052},
                {QStringLiteral("insertDivider"), QStringLiteral("分割线"),
                    QStringLiteral("光标处插入分割线"), 59075},
                {QStringLiteral("saveChapter"), QStringLiteral("保存并同步"),
                    QStringLiteral("保存并上传内容至云端"), 59006},
                {QStringLiteral("createChapter"), QStringLiteral("新建章节"),
                    QStringLiteral("创建新章节并切换"), 59045},
                {QStringLiteral("chapterInfo"), QStringLiteral("章/纲信息"),
                    QStringLiteral("查看章/纲的详细信息"), 59054},
                {QStringLiteral("copyTitle"), QStringLiteral("复制标题"),
                    QStringLiteral("将标题复制到剪贴板"), 59010},
                {QStringLiteral("copyContent"), QStringLiteral("复制正文"),
                    QStringLiteral("将正文复制到剪贴板"), 59017},
                {QStringLiteral("copyArticle"), QStringLiteral("复制标题和正文"),
                    QStringLiteral("将全文复制到剪贴板"), 59187},
            }},
        {QStringLiteral("高级功能"),
            {
                {QStringLiteral("openWriteSetting"), QStringLiteral("界面设置"),
                    QStringLiteral("调整字体、排版、背景"), 59024},
                {QStringLiteral("format"), QStringLiteral("一键排版"), QStringLiteral("按排版设置格式化内容"),
                    59046},
                {QStringLiteral("switchQuickInput"), QStringLiteral("快捷输入"),
                    QStringLiteral("展开/收起快捷输入栏"), 59028},
                {QStringLiteral("switchNight"), QStringLiteral("日夜切换"),
                    QStringLiteral("快速切换至日/夜主题"), 59035},
                {QStringLiteral("importText"), QStringLiteral("导入文本"),
                    QStringLiteral("导入文本至内容末尾"), 59015},
                {QStringLiteral("chapterExport"), QStringLiteral("导出章节"),
                    QStringLiteral("章节内容导出txt文件"), 59014},
                {QStringLiteral("openChapterPreview"), QStringLiteral("预览章节"),
                    QStringLiteral("打开书籍预览界面"), 59049},
                {QStringLiteral("openRandomName"), QStringLiteral("随机取名"),
                    QStringLiteral("系统生成各类名称"), 59094},
                {QStringLiteral("openSensitive"), QStringLiteral("敏感词检测"),
                    QStringLiteral("检测文本中的敏感内容"), 59092},
                {QStringLiteral("switchSearch"), QStringLiteral("查找替换"),
                    QStringLiteral("查找替换正文中的内容"), 59091},
                {QStringLiteral("openGlobalSearch"), QStringLiteral("全文搜索"),
                    QStringLiteral("查找替换所有书籍内容"), 59089},
                {QStringLiteral("switchCorrect"), QStringLiteral("智能纠错"),
                    QStringLiteral("查找并修改正文错误"), 59116},
                {QStringLiteral("wordsInfo"), QStringLiteral("详细字数"),
                    QStringLiteral("显示详细的字数统计"), 59143},
                {QStringLiteral("openWriteRoom"), QStringLiteral("小黑屋"),
                    QStringLiteral("强制锁定进行码字"), 59166},
                {QStringLiteral("fullscreen"), QStringLiteral("全屏显示"), QStringLiteral("全屏显示窗口"),
                    59188},
            }},
    };
    return table;
}

} // namespace

bool WriteFeatureRegistry::buildWriteFeature(const Maker &make)
{
    Registry &r = registry();
    if (r.built)
        return false;
    // Set before any maker runs, so a maker that calls back into buildWriteFeature gets false
    // instead of starting a second build.
    r.built = true;
    for (const auto &[name, members] : identities()) {
        WriteFeatureCategory category {name, {}};
        for (const WriteFeature &identity : members) {
            // An empty maker is allowed: it is tested before the call, and every feature then
            // becomes a bare identity.
            WriteFeaturePtr feature = make ? make(identity) : nullptr;
            // The bare feature is a copy, so changing it later leaves the static table as it was
            // for the next build.
            category.features.append(feature ? feature : std::make_shared<WriteFeature>(identity));
        }
        r.categories.append(category);
    }
    // The index is filled from the finished categories and keyed by the made object's own id, not
    // the table's. A maker therefore has to carry the identity's id over, or feature("undo") would
    // find nothing. The const view keeps the loop from detaching the Qt list.
    for (const WriteFeatureCategory &category : std::as_const(r.categories)) {
        for (const WriteFeaturePtr &feature : category.features)
            r.features.insert(feature->id, feature);
    }
    return true;
}

bool WriteFeatureRegistry::isBuilt()
{
    return registry().built;
}

const QList<WriteFeatureCategory> &WriteFeatureRegistry::categories()
{
    return registry().categories;
}

WriteFeaturePtr WriteFeatureRegistry::feature(const QString &id)
{
    // An unknown id yields the map's default value, a null pointer, and adds no entry.
    return registry().features.value(id);
}

QList<WriteFeaturePtr> WriteFeatureRegistry::features()
{
    // A new list on each call, holding shared pointers: changing the list leaves the registry
    // alone, changing a feature does not.
    QList<WriteFeaturePtr> all;
    for (const WriteFeatureCategory &category : registry().categories)
        all.append(category.features);
    return all;
}
