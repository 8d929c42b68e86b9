/*
 * Turns script text into a token list in one forward pass. tokens() skips space and comments,
 * picks number, string, word or symbol by the next character, then stamps the result with its
 * start position and whether a line end came before it. The scanners share _pos, _line and
 * _column, which move only through advance(), so positions in messages stay in step with the text.
 * A failure throws at once, and a finished list ends with one End token.
 */
#include "util/hetu/lexer.h"

#include "util/hetu/script_error.h"

#include <array>
#include <cmath>
#include <limits>

namespace hetu {

namespace {

// A name equal to one of these cannot be declared, since the parser asks for an Identifier token.
// Type names such as str are not listed and stay ordinary identifiers.
constexpr std::array keywords = {u"external", u"class", u"static", u"fun", u"var", u"final", u"return", u"if",
    u"else", u"while", u"break", u"continue", u"true", u"false", u"null"};

// Longest first, so that "==" is not read as "=" "=".
constexpr std::array symbols
    = {u"&&", u"||", u"==", u"!=", u"<=", u">=", u"+=", u"-=", u"*=", u"/=", u"->", u"(", u")", u"{", u"}",
        u"[", u"]", u",", u";", u":", u".", u"?", u"=", u"<", u">", u"+", u"-", u"*", u"/", u"%", u"!"};

bool isIdentStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Answers -1 for a non-digit, including the null character peek() gives past the end, so loops
// over hex digits stop there by themselves.
int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

QString positionText(int line, int column)
{
    return QStringLiteral(" (%1:%2)").arg(line).arg(column);
}

// Numbers are printed from their value, so 0x10 is named as 16, and a string's content is left
// out.
QString Token::describe() const
{
    switch (kind) {
    case Kind::End:
        return QStringLiteral("end of script");
    case Kind::Str:
        return QStringLiteral("a string");
    case Kind::Int:
        return QString::number(intValue);
    case Kind::Real:
        return QString::number(realValue);
    default:
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
}

// Holds a reference, so the source must outlive the lexer; the tokens own copies of their text and
// may outlast both.
Lexer::Lexer(const QString &source)
    : _source(source)
{ }

// A null character stands for everything past the end, so callers can look ahead without a bounds
// check.
QChar Lexer::peek(int ahead) const
{
    const qsizetype at = _pos + ahead;
    return at < _source.size() ? _source.at(at) : QChar();
}

// Needs _pos to be inside the source. Columns count UTF-16 units, so a tab adds one and a
// surrogate pair two.
QChar Lexer::advance()
{
    const QChar c = _source.at(_pos++);
    if (c == QLatin1Char('\n')) {
        ++_line;
        _column = 1;
    } else {
        ++_column;
    }
    return c;
}

void Lexer::fail(const QString &message, int line, int column) const
{
    throw ScriptError(message + positionText(line, column));
}

bool Lexer::skipSpaceAndComments()
{
    bool newline = false;
    while (_pos < _source.size()) {
        const QChar c = peek();
        if (c == QLatin1Char('\n')) {
            newline = true;
            advance();
        } else if (c.isSpace()) {
            advance();
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
            // Stops before the line end, so the next round of the outer loop sees it and sets
            // newline.
            while (_pos < _source.size() && peek() != QLatin1Char('\n'))
                advance();
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
            const int line = _line;
            const int column = _column;
            // Both opening characters go first, so the opening star cannot also serve as the
            // closing one.
            advance();
            advance();
            while (!(peek() == QLatin1Char('*') && peek(1) == QLatin1Char('/'))) {
                if (_pos >= _source.size())
                    fail(QStringLiteral("unterminated comment"), line, column);
                if (advance() == QLatin1Char('\n'))
                    newline = true;
            }
            advance();
            advance();
        } else {
            break;
        }
    }
    return newline;
}

QList<Token> Lexer::tokens()
{
    QList<Token> out;
    for (;;) {
        const bool newline = skipSpaceAndComments();
        Token token;
        const int line = _line;
        const int column = _column;
        if (_pos >= _source.size()) {
            token.kind = Token::Kind::End;
        } else {
            const QChar c = peek();
            if (isDigit(c))
                token = number();
            else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                token = string();
            else if (isIdentStart(c))
                token = word();
            else
                token = symbol();
        }
        // Set after scanning, because each scanner builds a fresh Token that lacks its position.
        token.line = line;
        token.column = column;
        token.newlineBefore = newline || out.isEmpty();
        out.append(token);
        if (token.kind == Token::Kind::End)
            return out;
    }
}

// The sign is not part of a number: -5 is the symbol - followed by 5. The largest decimal integer
// is therefore 9223372036854775807, even after a minus.
Token Lexer::number()
{
    const int line = _line;
    const int column = _column;
    const qsizetype start = _pos;
    Token token;
    if (peek() == QLatin1Char('0') && (peek(1) == QLatin1Char('x') || peek(1) == QLatin1Char('X'))) {
        advance();
        advance();
        quint64 value = 0;
        int digits = 0;
        while (hexValue(peek()) >= 0) {
            // Checked before each digit: a value up to the limit shifted right by four can take
            // one more digit without passing it. 0x7fffffffffffffff gets through, while
            // 0x8000000000000000 fails at its sixteenth digit.
            if (value > (std::numeric_limits<qint64>::max() >> 4))
                fail(QStringLiteral("integer out of range"), line, column);
            value = value * 16 + quint64(hexValue(advance()));
            ++digits;
        }
        if (digits == 0)
            fail(QStringLiteral("hexadecimal digits expected"), line, column);
        token.kind = Token::Kind::Int;
        token.intValue = qint64(value);
        return token;
    }
    while (isDigit(peek()))
        advance();
    bool real = false;
    // The point counts only with a digit after it, so in 1.x it stays a symbol.
    if (peek() == QLatin1Char('.') && isDigit(peek(1))) {
        real = true;
        advance();
        while (isDigit(peek()))
            advance();
    }
    if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
        && (isDigit(peek(1))
            || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && isDigit(peek(2))))) {
        real = true;
        advance();
        advance();
        while (isDigit(peek()))
            advance();
    }
    const QStringView text = QStringView(_source).mid(start, _pos - start);
    bool ok = false;
    if (real) {
        token.kind = Token::Kind::Real;
        token.realValue = text.toDouble(&ok);
        ok = ok && std::isfinite(token.realValue);
    } else {
        token.kind = Token::Kind::Int;
        token.intValue = text.toLongLong(&ok);
    }
    if (!ok)
        fail(QStringLiteral("number out of range"), line, column);
    if (isIdentStart(peek()))
        fail(QStringLiteral("unexpected character '%1' after a number").arg(peek()), _line, _column);
    return token;
}

Token Lexer::string()
{
    const int line = _line;
    const int column = _column;
    const QChar quote = advance();
    Token token;
    token.kind = Token::Kind::Str;
    for (;;) {
        if (_pos >= _source.size() || peek() == QLatin1Char('\n'))
            fail(QStringLiteral("unterminated string"), line, column);
        const QChar c = advance();
        if (c == quote)
            return token;
        if (c != QLatin1Char('\\')) {
            token.text += c;
            continue;
        }
        // The backslash is already consumed, so its own column is one back.
        const int escLine = _line;
        const int escColumn = _column - 1;
        if (_pos >= _source.size())
            fail(QStringLiteral("unterminated string"), line, column);
        const QChar e = advance();
        switch (e.unicode()) {
        case 'n':
            token.text += QLatin1Char('\n');
            break;
        case 't':
            token.text += QLatin1Char('\t');
            break;
        case 'r':
            token.text += QLatin1Char('\r');
            break;
        case '\\':
        case '"':
        case '\'':
        case '$':
            token.text += e;
            break;
        case 'u': {
            // Holds one UTF-16 unit: for the digits 0041 it runs 0, 0, 4, 65, the letter A. A
            // character beyond U+FFFF takes two such escapes, a surrogate pair.
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(peek());
                if (digit < 0)
                    fail(QStringLiteral("\\u needs four hexadecimal digits"), escLine, escColumn);
                advance();
                unit = char16_t(unit * 16 + digit);
            }
            token.text += QChar(unit);
            break;
        }
        default:
            fail(QStringLiteral("unknown escape \\%1").arg(e), escLine, escColumn);
        }
    }
}

Token Lexer::word()
{
    const qsizetype start = _pos;
    // The whole word is read before the keyword check, so iffy is a name and not if.
    while (isIdentStart(peek()) || isDigit(peek()))
        advance();
    Token token;
    token.text = _source.mid(start, _pos - start);
    token.kind = Token::Kind::Identifier;
    for (const char16_t *keyword : keywords) {
        if (token.text == QStringView(keyword)) {
            token.kind = Token::Kind::Keyword;
            break;
        }
    }
    return token;
}

Token Lexer::symbol()
{
    const QStringView rest = QStringView(_source).mid(_pos);
    for (const char16_t *symbol : symbols) {
        const QStringView s(symbol);
        if (rest.startsWith(s)) {
            for (qsizetype i = 0; i < s.size(); ++i)
                advance();
            Token token;
            token.kind = Token::Kind::Symbol;
            token.text = s.toString();
            return token;
        }
    }
    // A lone & or | ends up here, as does a letter outside ASCII, since neither starts a symbol or
    // a name.
    fail(QStringLiteral("unexpected character '%1'").arg(peek()), _line, _column);
}

} // namespace hetu
