#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A book's element-name expression ("«[^‼]+‼|name|name…", names longest first) made ready for
// matching. Names are found with one multi-pattern automaton over the UTF-16 units, built once per
// expression, and every match is the one the regular expression's global match finds: the leftmost
// start, and there the link form first, then the first name in the expression's order. An
// expression not of that form is matched as a regular expression. Copies share the automaton.
class ElementNameMatcher
{
public:
    struct Match
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Match &) const = default;
    };

    explicit ElementNameMatcher(const QString &pattern);

    // The expression text it was made from.
    const QString &pattern() const { return _pattern; }
    QList<Match> matches(QStringView text) const;

    // The names of an expression in its order; none when it is not of the form above (an empty
    // name, a bare metacharacter, a name that is not valid UTF-16).
    static std::optional<QStringList> namesOf(const QString &pattern);

private:
    struct Automaton;

    QString _pattern;
    std::shared_ptr<const Automaton> _automaton;
    std::optional<QRegularExpression> _expression;
};
