/*
 * Builds paths and tests the names that go into them, working on text alone without touching the
 * disk. The bool tests hold the rules; the check functions call them and turn a false into a
 * DocSyncException that quotes the refused text through shown. join tests nothing, so a part from
 * outside must pass a check first.
 */
#include "entity/sync/trash/document_path.h"

#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/sync_error_code.h"

#include <QDir>

namespace {

constexpr int cidLength = 32;

bool isCidChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_'
        || u == u'-';
}

// Shown in errors: printable ASCII, at most 40 characters.
QString shown(QStringView text)
{
    QString out;
    for (QChar c : text.left(40)) {
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7f) ? c : QChar(u'?');
    }
    return out;
}

} // namespace

QString DocumentPath::join(std::initializer_list<QStringView> parts)
{
    QString out;
    const QChar separator = QDir::separator();
    // A flag and not out.isEmpty(): an empty first part must still be followed by a separator.
    bool first = true;
    for (QStringView part : parts) {
        if (!first) {
            out += separator;
        }
        out += part;
        first = false;
    }
    return out;
}

bool DocumentPath::isCid(QStringView cid)
{
    if (cid.size() != cidLength) {
        return false;
    }
    for (QChar c : cid) {
        if (!isCidChar(c)) {
            return false;
        }
    }
    return true;
}

bool DocumentPath::isPlainName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() == 0) {
            return false;
        }
    }
    return true;
}

QString DocumentPath::fileName(QStringView path)
{
    // With no separator both searches give -1, so mid(0) returns the whole text. A trailing
    // separator leaves an empty name, which isPlainName refuses.
    const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(at + 1).toString();
}

void DocumentPath::checkCid(QStringView cid)
{
    if (!isCid(cid)) {
        throw DocSyncException(SyncErrorCode::operateError, QStringLiteral("无效的文档cid:") + shown(cid));
    }
}

void DocumentPath::checkPlainName(QStringView name)
{
    if (!isPlainName(name)) {
        throw DocSyncException(SyncErrorCode::operateError, QStringLiteral("无效的文件名:") + shown(name));
    }
}
