/*
 * Finds listed words in a text with a tree of UTF-16 units, where words with the same beginning
 * share nodes. Node 0 is the root. Its children sit in an array indexed by character, a node's
 * first child sits in the node itself, and further children go to one shared hash table. putWord
 * grows the tree, and both search methods run the same scan over it, which hands out word numbers
 * that they turn into words.
 */
#include "module/write/sensitive/sensitive_word_filter.h"

namespace {

// The byte order mark is added because QChar::isSpace does not count it.
bool whiteSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xfeff);
}

// Slots are picked by the low bits, which in a small table hold only the character. Mixing brings
// the node number down into them, so equal characters under different nodes spread out.
std::uint64_t mix(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

SensitiveWordFilter::SensitiveWordFilter()
{
    clear();
}

void SensitiveWordFilter::clear()
{
    _nodes.assign(1, DfaNode {});
    _words.clear();
    _first.assign(0x10000, none);
    // The size must stay a power of two, as the probes wrap with size - 1 as a mask; grow keeps
    // this by doubling.
    _table.assign(1024, Slot {});
    _used = 0;
}

std::uint32_t SensitiveWordFilter::child(std::uint32_t node, char16_t c) const
{
    if (node == 0)
        return _first[c];
    const DfaNode &parent = _nodes[node];
    if (parent.childs == 0)
        return none;
    if (parent.firstChar == c)
        return parent.firstChild;
    if (parent.childs == 1)
        return none;
    // Node 1 with "a" (0x61) gives 0x10062. A key is never 0, which marks an empty slot and ends
    // the probe.
    const std::uint64_t key = ((std::uint64_t(node) << 16) | c) + 1;
    const std::size_t mask = _table.size() - 1;
    for (std::size_t at = mix(key) & mask;; at = (at + 1) & mask) {
        const Slot &slot = _table[at];
        if (slot.key == key)
            return slot.node;
        if (slot.key == 0)
            return none;
    }
}

void SensitiveWordFilter::grow()
{
    std::vector<Slot> old(_table.size() * 2);
    // After the swap the larger, empty table is in place. Every entry is then placed anew, since
    // its position depends on the mask.
    old.swap(_table);
    const std::size_t mask = _table.size() - 1;
    for (const Slot &slot : old) {
        if (slot.key == 0)
            continue;
        std::size_t at = mix(slot.key) & mask;
        while (_table[at].key != 0)
            at = (at + 1) & mask;
        _table[at] = slot;
    }
}

std::uint32_t SensitiveWordFilter::addChild(std::uint32_t node, char16_t c)
{
    const std::uint32_t created = std::uint32_t(_nodes.size());
    _nodes.push_back(DfaNode {c, false, 0, -1});
    // Taken only after the push, which may move the nodes and leave an earlier reference dangling.
    DfaNode &parent = _nodes[node];
    if (++parent.childs == 1) {
        parent.firstChar = c;
        parent.firstChild = created;
    }
    if (node == 0) {
        _first[c] = created;
        return created;
    }
    // A first child is not entered in the table; child compares it in the node before probing.
    if (parent.childs == 1)
        return created;
    // At most half full, so that a miss ends after a few probes.
    if ((_used + 1) * 2 > _table.size())
        grow();
    const std::uint64_t key = ((std::uint64_t(node) << 16) | c) + 1;
    const std::size_t mask = _table.size() - 1;
    std::size_t at = mix(key) & mask;
    while (_table[at].key != 0)
        at = (at + 1) & mask;
    _table[at] = Slot {key, created};
    ++_used;
    return created;
}

void SensitiveWordFilter::putWord(const QString &word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && whiteSpace(word[start]))
        ++start;
    while (end > start && whiteSpace(word[end - 1]))
        --end;
    // Words under two units are dropped. The scan relies on this: it tests for a word's end only
    // from the second unit on.
    if (end - start < 2)
        return;
    std::uint32_t node = 0;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t c = word[i].unicode();
        std::uint32_t next = child(node, c);
        if (next == none)
            next = addChild(node, c);
        node = next;
    }
    // A repeated word ends on a node already marked and keeps its first number, so it is reported
    // once per place.
    if (!_nodes[node].isEnd) {
        _nodes[node].isEnd = true;
        _nodes[node].word = std::int32_t(_words.size());
        _words.append(word.mid(start, end - start));
    }
}

// Tries every start and reports overlapping hits, with the end exclusive. For "ab", "abc" and
// "bc", the text "abc" gives 0-2, 0-3 and 1-3. A true from onHit stops the whole scan and is
// passed on as the result.
template<typename OnHit> bool SensitiveWordFilter::scan(const QString &text, OnHit onHit) const
{
    const qsizetype length = text.size();
    if (length < 2)
        return false;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < length; ++i) {
        std::uint32_t node = _first[chars[i]];
        if (node == none || _nodes[node].childs == 0)
            continue;
        for (qsizetype j = i + 1; j < length; ++j) {
            node = child(node, chars[j]);
            if (node == none)
                break;
            const DfaNode &reached = _nodes[node];
            if (reached.isEnd && onHit(reached.word, int(i), int(j + 1)))
                return true;
            if (reached.childs == 0)
                break;
        }
    }
    return false;
}

bool SensitiveWordFilter::processor(const QString &text, const HitCallback &hit) const
{
    return scan(text, [&](std::int32_t word, int start, int end) { return hit(_words[word], start, end); });
}

void SensitiveWordFilter::getWordLocations2(const QString &text, QList<WordLocation> &out) const
{
    // Hits are gathered as plain numbers first, so the list of words is sized once and every entry
    // is made in place.
    struct Hit
    {
        std::int32_t word;
        int start;
        int end;
    };
    std::vector<Hit> hits;
    hits.reserve(std::size_t(text.size() / 32));
    scan(text, [&hits](std::int32_t word, int start, int end) {
        hits.push_back(Hit {word, start, end});
        // False keeps the scan going, so all hits are gathered.
        return false;
    });
    // Entries already in the list are kept, and the hits are appended after them.
    out.reserve(out.size() + qsizetype(hits.size()));
    for (const Hit &hit : hits)
        out.emplace_back(WordLocation {_words[hit.word], hit.start, hit.end});
}
