/*
 * Supplies a default room name and intro from the key-value store, falling back to an empty name
 * or a random built-in intro.
 */
#include "module/spelling/spelling_config.h"

#include "tool/storage/local_value_storage.h"

#include <QRandomGenerator>

const QStringList &SpellingConfig::roomIntroTemplates()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList templates {
        QStringLiteral("不管你拼不拼，我反正是拼了！"),
        QStringLiteral("我认为最浪漫的事，就是陪你一起拼字~"),
        QStringLiteral("卍开！没有人能比我更快！"),
        QStringLiteral("拼不拼？非常拼！"),
        QStringLiteral("念念不忘，必须拼字！"),
        QStringLiteral("有人的地方，就有拼字！"),
        QStringLiteral("相思无用，唯拼解忧！"),
        QStringLiteral("情不知所起，字一千打底！"),
        QStringLiteral("四海列国，千秋万载，就只为了拼字！"),
        QStringLiteral("掏出我40米的键盘，让你先码200字！"),
        QStringLiteral("赢一把就睡觉！"),
        QStringLiteral("不管你拼不拼，反正我是拼了！"),
        QStringLiteral("你们看过凌晨四点的屏幕么?"),
        QStringLiteral("拼的好！下次还拼！"),
    };
    return templates;
}

QString SpellingConfig::getDefaultName()
{
    return kv().getString(QStringLiteral("cacheDefaultName")).value_or(QString());
}

QString SpellingConfig::getDefaultIntro()
{
    if (auto stored = kv().getString(QStringLiteral("cacheDefaultIntro")))
        return *stored;
    const QStringList &templates = roomIntroTemplates();
    // bounded leaves out its upper end: with 14 templates the index runs from 0 to 13. The list
    // must not be empty.
    return templates.at(int(QRandomGenerator::global()->bounded(templates.size())));
}
