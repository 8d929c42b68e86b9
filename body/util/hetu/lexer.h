#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace hetu {

struct Token
{
    enum class Kind { Identifier, Keyword, Int, Real, Str, Symbol, End };

    Kind kind = Kind::End;
    QString text; // the identifier, keyword or symbol; the decoded text of a string
    qint64 intValue = 0;
    double realValue = 0;
    int line = 1;
    int column = 1;
    bool newlineBefore = false; // a line end lies between this token and the one before

    bool is(Kind k, QStringView t) const { return kind == k && text == t; }
    bool isSymbol(QStringView t) const { return is(Kind::Symbol, t); }
    bool isKeyword(QStringView t) const { return is(Kind::Keyword, t); }
    // How a message names it: 'while', "text", 12, end of script.
    QString describe() const;
};

// Splits a script into tokens; comments and white space are dropped, line ends are noted on the
// token after them. Throws ScriptError for an unterminated string or comment, a bad escape, a number
// out of range or a character the language does not use.
class Lexer
{
public:
    explicit Lexer(const QString &source);

    QList<Token> tokens();

private:
    QChar peek(int ahead = 0) const;
    QChar advance();
    [[noreturn]] void fail(const QString &message, int line, int column) const;
    bool skipSpaceAndComments(); // answers whether a line end was passed
    Token number();
    Token string();
    Token word();
    Token symbol();

    const QString &_source;
    qsizetype _pos = 0;
    int _line = 1;
    int _column = 1;
};

// " (line:column)", the position suffix of every message the interpreter makes.
QString positionText(int line, int column);

} // namespace hetu
