#pragma once

#include "module/editor/sensitive.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// One node of the character tree: the character that leads to it and whether a word ends here.
struct DfaNode
{
    char16_t _char = 0;
    bool isEnd = false;
    // Number of children; a walk stops at a node without any.
    std::uint32_t childs = 0;
    // The word that ends here, as an index into the filter's words.
    std::int32_t word = -1;
    // The first child, which is the only one on most paths: reached without the table.
    char16_t firstChar = 0;
    std::uint32_t firstChild = 0;
};

// A character tree over the words, scanned from every start index of a text: every occurrence of
// every word is found, nested and overlapping ones too, ordered by start and then by end. Children
// live in one open-addressing table keyed by (parent, character), and the first characters in a
// direct table, so a scan costs a few array reads per character.
class SensitiveWordFilter
{
public:
    using HitCallback = std::function<bool(const QString &word, int start, int end)>;

    SensitiveWordFilter();

    template<typename Words> void put(const Words &words)
    {
        for (const QString &word : words)
            putWord(word);
    }
    // Trimmed of white space; words shorter than two code units are left out.
    void putWord(const QString &word);
    void clear();
    bool isEmpty() const { return _nodes.size() == 1; }

    // Reports every hit to the callback; true from it stops the scan, which then answers true.
    bool processor(const QString &text, const HitCallback &hit) const;
    void getWordLocations2(const QString &text, QList<WordLocation> &out) const;

private:
    static constexpr std::uint32_t none = 0xffffffffu;

    std::uint32_t child(std::uint32_t node, char16_t c) const;
    std::uint32_t addChild(std::uint32_t node, char16_t c);
    void grow();
    template<typename OnHit> bool scan(const QString &text, OnHit onHit) const;

    // Node 0 is the root.
    std::vector<DfaNode> _nodes;
    // Hits hand out these shared copies instead of cutting the text.
    QList<QString> _words;
    // The root's children by character.
    std::vector<std::uint32_t> _first;
    struct Slot
    {
        std::uint64_t key = 0; // parent << 16 | character, + 1 so that 0 marks an empty slot
        std::uint32_t node = 0;
    };
    std::vector<Slot> _table;
    std::size_t _used = 0;
};
