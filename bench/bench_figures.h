#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

// What the benchmarks share: about 5 KB of a chapter (2,560 UTF-16 units of Chinese prose with
// punctuation and line breaks, after an optional prefix that tells saves apart) and the p50 and p99
// of a list of times in nanoseconds, in microseconds (not a number, printed "nan", for an empty list).
inline QString benchChapterText(const QString &prefix = {})
{
    const QString paragraph
        = QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。她收起伞，抬头看了看天，"
                         "雨丝落在睫毛上，凉得像一句没说出口的话。“走吧。”他说。\n");
    QString text = prefix;
    while (text.size() < 2560)
        text += paragraph;
    text.truncate(2560);
    return text;
}

// About `size` UTF-16 units of varied Chinese prose: paragraphs of three to six sentences drawn from a
// pool by `seed`, each opened by a full-width indent, with dialogue and punctuation as a novel has. The
// pool never holds "夜色", so a benchmark places that word where it wants hits.
inline QString benchProse(qsizetype size, quint32 seed)
{
    static const QStringList sentences = {
        QStringLiteral("长街尽头的灯火一盏接一盏熄灭，"),
        QStringLiteral("她收起伞，抬头看了看天。"),
        QStringLiteral("雨丝落在睫毛上，凉得像一句没说出口的话。"),
        QStringLiteral("“走吧。”他说，声音低得几乎听不见。"),
        QStringLiteral("远处传来更夫的梆子声，一下，又一下。"),
        QStringLiteral("掌柜的把算盘拨得噼啪作响，头也不抬。"),
        QStringLiteral("少年握紧了手里的剑，指节发白。"),
        QStringLiteral("山门外的石阶上积了厚厚一层落叶，"),
        QStringLiteral("没有人知道那封信是谁送来的。"),
        QStringLiteral("“你还记得三年前的事吗？”"),
        QStringLiteral("她笑了笑，没有回答，只是把茶盏推了过去。"),
        QStringLiteral("风从窗缝里钻进来，烛火晃了晃，险些灭了。"),
        QStringLiteral("城楼上的旗帜猎猎作响，守军换了第三班岗。"),
        QStringLiteral("他翻身上马，一路向北，再没有回头。"),
        QStringLiteral("药铺的伙计打着哈欠，把门板一块块卸下来。"),
        QStringLiteral("“这世上的事，哪有那么多道理可讲！”"),
        QStringLiteral("河面上漂着几盏纸灯，不知是谁放的。"),
        QStringLiteral("老人咳嗽了两声，慢慢讲起当年的旧事；"),
        QStringLiteral("院子里那棵槐树，据说已经活了两百年。"),
        QStringLiteral("他忽然想起师父临走前说过的话……"),
        QStringLiteral("客栈里人声鼎沸，酒香混着饭菜的热气扑面而来。"),
        QStringLiteral("铜镜里映出一张陌生又熟悉的脸。"),
        QStringLiteral("第二天一早，消息就传遍了整座城。"),
        QStringLiteral("她把那枚玉佩放回匣子里，轻轻合上了盖子。"),
    };
    QString text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text += QStringLiteral("　　");
        seed = seed * 1103515245u + 12345u;
        const int count = 3 + int((seed >> 16) % 4);
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += sentences.at(int((seed >> 16) % quint32(sentences.size())));
        }
        text += QLatin1Char('\n');
    }
    text.truncate(size);
    return text;
}

struct Percentiles
{
    double p50 = std::numeric_limits<double>::quiet_NaN();
    double p99 = std::numeric_limits<double>::quiet_NaN();
};

inline Percentiles percentiles(std::vector<qint64> nanos)
{
    if (nanos.empty())
        return {};
    std::sort(nanos.begin(), nanos.end());
    const auto at
        = [&nanos](double q) { return double(nanos[size_t(q * double(nanos.size() - 1))]) / 1000.0; };
    return {at(0.50), at(0.99)};
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"...), -1 where there is none.
inline qint64 benchStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
