/*
 * Finds element links and element names in a text. The constructor lets namesOf() take the
 * expression apart: if that works, an automaton is built from the names, otherwise the text is
 * compiled as a regular expression. matches() uses whichever of the two exists and returns matches
 * that do not overlap, from left to right. Positions and lengths count UTF-16 units in both cases.
 */
#include "module/write/element/element_name_matcher.h"

#include <algorithm>
#include <deque>
#include <tuple>
#include <unordered_map>

namespace {

// Has to stay equal to the link pattern that CreationSupervisor::patternOf() puts first, or its
// patterns would all take the regular expression path.
const QString linkForm = QStringLiteral("«[^‼]+‼");
constexpr char16_t linkOpen = u'«';
constexpr char16_t linkClose = u'‼';

bool isMeta(QChar c)
{
    // The same set that CreationSupervisor escapes; namesOf() refuses a backslash before any other
    // character.
    return QStringView(u"\\^$.|?*+()[]{}").contains(c);
}

} // namespace

// Aho–Corasick over UTF-16 units. Each state knows the longest name that ends there (the match
// that starts leftmost among those ending at this unit); the scan keeps the best candidate until no
// name still open can start at or before it.
struct ElementNameMatcher::Automaton
{
    static constexpr std::uint32_t none = 0xffffffffu;

    struct Node
    {
        std::uint32_t fail = 0;
        // A node's edges are the edgeCount entries from this index on in edgeChars and
        // edgeTargets.
        std::uint32_t edges = 0;
        std::uint32_t edgeCount = 0;
        std::uint32_t depth = 0;
        // The name spelled by this state, and the longest name ending here (itself or a suffix).
        std::int32_t own = -1;
        // Index into the name list, -1 for none. With the names "abc" and "b", the state "ab"
        // spells no name itself but takes "b" with outLength 1 from its failure state.
        std::int32_t out = -1;
        std::uint32_t outLength = 0;
    };

    explicit Automaton(const QStringList &names);

    std::uint32_t child(std::uint32_t node, char16_t c) const;
    std::uint32_t step(std::uint32_t state, char16_t c) const;
    template<typename Report> void scan(QStringView text, Report report) const;

    std::vector<Node> nodes;
    std::vector<char16_t> edgeChars;
    std::vector<std::uint32_t> edgeTargets;
    // The root's children by unit (0: none; no child is the root).
    std::vector<std::uint32_t> root;
};

ElementNameMatcher::Automaton::Automaton(const QStringList &names)
    : nodes(1)
    , root(0x10000, 0)
{
    std::unordered_map<std::uint64_t, std::uint32_t> children;
    for (qsizetype index = 0; index < names.size(); ++index) {
        std::uint32_t node = 0;
        for (const QChar c : names[index]) {
            // The parent's index sits above the 16 bits of the unit: node 3 with 'a' (0x61) gives
            // 0x30061, which is split again when the edges are listed.
            const std::uint64_t key = (std::uint64_t(node) << 16) | c.unicode();
            const auto [at, added] = children.try_emplace(key, std::uint32_t(nodes.size()));
            if (added) {
                Node created;
                created.depth = nodes[node].depth + 1;
                nodes.push_back(created);
            }
            node = at->second;
        }
        // The first of equal names is the one the expression would take.
        if (nodes[node].own < 0)
            nodes[node].own = std::int32_t(index);
    }

    std::vector<std::tuple<std::uint32_t, char16_t, std::uint32_t>> edges;
    edges.reserve(children.size());
    for (const auto &[key, target] : children)
        edges.emplace_back(std::uint32_t(key >> 16), char16_t(key & 0xffff), target);
    // Sorting puts the edges of one parent side by side, so a start and a count describe them, and
    // orders them by unit, which the binary search in child() needs.
    std::sort(edges.begin(), edges.end());
    edgeChars.reserve(edges.size());
    edgeTargets.reserve(edges.size());
    for (const auto &[parent, c, target] : edges) {
        Node &from = nodes[parent];
        if (from.edgeCount == 0)
            from.edges = std::uint32_t(edgeChars.size());
        ++from.edgeCount;
        edgeChars.push_back(c);
        edgeTargets.push_back(target);
        if (parent == 0)
            root[c] = target;
    }

    // Breadth first, so that every failure target is complete before it is used.
    std::deque<std::uint32_t> queue {0};
    while (!queue.empty()) {
        const std::uint32_t u = queue.front();
        queue.pop_front();
        const Node parent = nodes[u];
        for (std::uint32_t e = parent.edges; e < parent.edges + parent.edgeCount; ++e) {
            const std::uint32_t v = edgeTargets[e];
            Node &node = nodes[v];
            // Children of the root must fail to the root: step(0, c) would return the child
            // itself, and a state failing to itself would keep step() looping forever.
            node.fail = u == 0 ? 0 : step(parent.fail, edgeChars[e]);
            if (node.own >= 0) {
                node.out = node.own;
                node.outLength = node.depth;
            } else {
                node.out = nodes[node.fail].out;
                node.outLength = nodes[node.fail].outLength;
            }
            queue.push_back(v);
        }
    }
}

std::uint32_t ElementNameMatcher::Automaton::child(std::uint32_t node, char16_t c) const
{
    const Node &from = nodes[node];
    const char16_t *begin = edgeChars.data() + from.edges;
    const char16_t *end = begin + from.edgeCount;
    const char16_t *at = from.edgeCount <= 8 ? std::find(begin, end, c) : std::lower_bound(begin, end, c);
    return at != end && *at == c ? edgeTargets[std::size_t(at - edgeChars.data())] : none;
}

// Follows failure links to shorter suffixes until one can be extended by the unit. At the root the
// table answers directly, with 0 when no name starts with this unit.
std::uint32_t ElementNameMatcher::Automaton::step(std::uint32_t state, char16_t c) const
{
    while (state != 0) {
        const std::uint32_t next = child(state, c);
        if (next != none)
            return next;
        state = nodes[state].fail;
    }
    return root[c];
}

template<typename Report> void ElementNameMatcher::Automaton::scan(QStringView text, Report report) const
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();

    // The first "‼" at or after closeFrom is at closeAt (size: none); -1 until looked for.
    qsizetype closeFrom = 0;
    qsizetype closeAt = -1;
    // Remembers the last search for a closing mark, so a text with many opening marks and no
    // closing one is not searched to its end again for each of them.
    const auto firstClose = [&](qsizetype from) {
        if (closeAt >= 0 && from < closeFrom) {
            // A scan that starts again after a match looks back at most one name's length.
            const qsizetype found = text.sliced(from, closeFrom - from).indexOf(QChar(linkClose));
            return found >= 0 ? from + found : closeAt;
        }
        if (closeAt < 0 || from > closeAt) {
            closeFrom = from;
            const qsizetype found = from < size ? text.sliced(from).indexOf(QChar(linkClose)) : -1;
            closeAt = found >= 0 ? from + found : size;
        }
        return closeAt;
    };

    qsizetype pos = 0;
    while (pos < size) {
        std::uint32_t state = 0;
        bool found = false;
        qsizetype bestStart = 0;
        qsizetype bestEnd = 0;
        std::int32_t bestIndex = 0;
        for (qsizetype i = pos; i < size; ++i) {
            // The unit after the opening mark must not be a closing one, since the link form wants
            // at least one character between them. In "«ab‼" the search starts at 2, finds 3 and
            // gives the end 4.
            const char16_t c = units[i];
            // A link starting here loses only to a match that starts earlier.
            if (!found && c == linkOpen && i + 1 < size && units[i + 1] != linkClose) {
                const qsizetype close = firstClose(i + 2);
                if (close < size) {
                    found = true;
                    bestStart = i;
                    bestEnd = close + 1;
                    // Below every name index, so a name with the same start cannot replace the
                    // link.
                    bestIndex = -1;
                }
            }
            state = step(state, c);
            const Node &node = nodes[state];
            if (node.out >= 0) {
                const qsizetype start = i + 1 - qsizetype(node.outLength);
                // At an equal start the lower index wins. With the names "abc", "ab" and the text
                // "abc", "ab" (index 1) is found first and then replaced by "abc" (index 0).
                if (!found || start < bestStart || (start == bestStart && node.out < bestIndex)) {
                    found = true;
                    bestStart = start;
                    bestEnd = i + 1;
                    bestIndex = node.out;
                }
            }
            // Every name still open started after the best one: it is final.
            if (found && i + 1 - qsizetype(node.depth) > bestStart)
                break;
        }
        if (!found)
            return;
        report(bestStart, bestEnd - bestStart);
        // The next round starts at the root behind the match, so matches never overlap; bestEnd
        // lies beyond bestStart because names are not empty.
        pos = bestEnd;
    }
}

ElementNameMatcher::ElementNameMatcher(const QString &pattern)
    : _pattern(pattern)
{
    if (const std::optional<QStringList> names = namesOf(pattern))
        _automaton = std::make_shared<const Automaton>(*names);
    else
        _expression.emplace(pattern);
}

// Reads the names back and removes the escapes: "a\.b" becomes "a.b", and "a\|b" stays one name
// because the escaped bar is consumed inside the loop. The link form alone gives an empty list,
// not none, and the automaton then finds links only.
std::optional<QStringList> ElementNameMatcher::namesOf(const QString &pattern)
{
    if (!pattern.startsWith(linkForm))
        return std::nullopt;
    QStringList names;
    qsizetype at = linkForm.size();
    while (at < pattern.size()) {
        if (pattern[at] != QLatin1Char('|'))
            return std::nullopt;
        ++at;
        QString name;
        for (; at < pattern.size() && pattern[at] != QLatin1Char('|'); ++at) {
            QChar c = pattern[at];
            if (c == QLatin1Char('\\')) {
                // A backslash before an ordinary character, as in "\d", has a meaning of its own
                // in a regular expression and cannot be read as a literal.
                if (at + 1 == pattern.size() || !isMeta(pattern[at + 1]))
                    return std::nullopt;
                c = pattern[++at];
            } else if (isMeta(c)) {
                return std::nullopt;
            }
            name += c;
        }
        if (name.isEmpty() || !name.isValidUtf16())
            return std::nullopt;
        names << name;
    }
    return names;
}

QList<ElementNameMatcher::Match> ElementNameMatcher::matches(QStringView text) const
{
    QList<Match> found;
    if (_automaton) {
        _automaton->scan(text, [&found](qsizetype start, qsizetype length) {
            found.append({start, length});
        });
        return found;
    }
    // An expression that does not compile yields no matches instead of an error.
    if (!_expression || !_expression->isValid())
        return found;
    for (auto it = _expression->globalMatch(text.toString()); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}
