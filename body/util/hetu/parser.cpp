/*
 * Builds a syntax tree from the token list by recursive descent. parse() sorts the top level into
 * classes, functions and statements; statements call down into expressions, which go from
 * assignment through the binary levels and unary to postfix and primary. The methods share the
 * cursor _pos and two counters: _nesting, which Nest raises and lowers around recursion, and
 * _loops, which tells whether break is allowed. Expression nodes with children pass through
 * finish, which bounds the depth of the tree. The first error throws a ScriptError, so no partial
 * tree is handed out.
 */
#include "util/hetu/parser.h"

#include "util/hetu/script_error.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

namespace hetu {

namespace {

// A chain of operators (a + b + c ...) builds depth without nesting; it may run this much deeper.
constexpr int treeDepthFactor = 5;

} // namespace

// Counts one level of the parser's own recursion for as long as it lives.
class Parser::Nest
{
public:
    // The count is put back before throwing, because the destructor does not run for an object
    // whose constructor throws.
    Nest(Parser &parser, const Token &at)
        : _parser(parser)
    {
        if (++_parser._nesting > _parser._maxNesting) {
            --_parser._nesting;
            _parser.failAt(
                at, QStringLiteral("nesting too deep (more than %1 levels)").arg(_parser._maxNesting));
        }
    }
    ~Nest() { --_parser._nesting; }
    Nest(const Nest &) = delete;
    Nest &operator=(const Nest &) = delete;

private:
    Parser &_parser;
};

// Lexes the whole source first, so a bad token anywhere is reported before a syntax error. The
// limits are at least 1; a maxNesting of 200 allows a tree 1000 levels deep.
Parser::Parser(const QString &source, int maxNesting)
    : _tokens(Lexer(source).tokens())
    , _maxNesting(std::max(1, maxNesting))
    , _maxTreeDepth(std::max(1, maxNesting) * treeDepthFactor)
{ }

// Clamps to the last token, which is End, so looking ahead cannot leave the list.
const Token &Parser::peek(int ahead) const
{
    return _tokens.at(std::min(_pos + ahead, _tokens.size() - 1));
}

// Stays on End once there, so repeated calls keep answering it. The reference points into _tokens,
// which parsing leaves unchanged, so callers go on using a token after moving past it.
const Token &Parser::advance()
{
    const Token &token = _tokens.at(_pos);
    if (_pos < _tokens.size() - 1)
        ++_pos;
    return token;
}

bool Parser::matchSymbol(QStringView symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    advance();
    return true;
}

const Token &Parser::expectSymbol(QStringView symbol)
{
    if (!peek().isSymbol(symbol))
        unexpected(peek(), QLatin1Char('\'') + symbol.toString() + QLatin1Char('\''));
    return advance();
}

const Token &Parser::expectKeyword(QStringView keyword)
{
    if (!peek().isKeyword(keyword))
        unexpected(peek(), QLatin1Char('\'') + keyword.toString() + QLatin1Char('\''));
    return advance();
}

QString Parser::expectIdentifier(const char *what)
{
    if (peek().kind != Token::Kind::Identifier)
        unexpected(peek(), QString::fromLatin1(what));
    return advance().text;
}

// Looks without consuming. Accepting else lets if (a) b else c stand on one line, and the line-end
// test is on the next token, not on the last one read.
bool Parser::atStatementEnd() const
{
    const Token &next = peek();
    return next.kind == Token::Kind::End || next.isSymbol(u"}") || next.isKeyword(u"else")
        || next.newlineBefore;
}

// Consumes a semicolon but leaves a brace, else or the next line's token to the caller. With a = 1
// b = 2 on one line, b is the token reported.
void Parser::expectStatementEnd()
{
    if (matchSymbol(u";") || atStatementEnd())
        return;
    unexpected(peek(), QStringLiteral("';'"));
}

void Parser::failAt(const Token &token, const QString &message) const
{
    throw ScriptError(message + positionText(token.line, token.column));
}

void Parser::unexpected(const Token &token, const QString &expected) const
{
    failAt(token, QStringLiteral("unexpected token %1, expected %2").arg(token.describe(), expected));
}

// Classes and functions are taken only at this level; fun inside a block is refused by
// parsePrimary. The three lists keep their own order but not the order between them.
std::shared_ptr<Program> Parser::parse()
{
    auto program = std::make_shared<Program>();
    while (peek().kind != Token::Kind::End) {
        const Token &token = peek();
        if (token.isKeyword(u"external")) {
            parseExternalClass(*program);
        } else if (token.isKeyword(u"fun")) {
            program->functions.push_back(parseFunction(false));
        } else if (token.isSymbol(u";")) {
            advance();
        } else {
            program->statements.push_back(parseStatement());
        }
    }
    return program;
}

void Parser::parseExternalClass(Program &program)
{
    const Token &start = expectKeyword(u"external");
    expectKeyword(u"class");
    ClassDecl decl;
    decl.line = start.line;
    decl.column = start.column;
    decl.name = expectIdentifier("a class name");
    expectSymbol(u"{");
    while (!matchSymbol(u"}")) {
        if (matchSymbol(u";"))
            continue;
        if (peek().kind == Token::Kind::End)
            unexpected(peek(), QStringLiteral("'}'"));
        expectKeyword(u"static");
        decl.members.push_back(parseFunction(true));
    }
    program.classes.push_back(std::move(decl));
}

// An external function must have a parameter list and ends like a statement; a script function may
// leave the list out but needs a body. A return type is checked for syntax and then dropped.
std::shared_ptr<FunDecl> Parser::parseFunction(bool external)
{
    const Token &start = expectKeyword(u"fun");
    auto fun = std::make_shared<FunDecl>();
    fun->line = start.line;
    fun->column = start.column;
    fun->name = expectIdentifier("a function name");
    if (peek().isSymbol(u"("))
        parseParams(*fun);
    else if (external)
        unexpected(peek(), QStringLiteral("'('"));
    if (matchSymbol(u"->")) {
        QString type;
        bool nullable = false;
        parseType(type, nullable);
    }
    if (external) {
        expectStatementEnd();
        return fun;
    }
    const int outerLoops = std::exchange(_loops, 0);
    auto body = parseBlock();
    _loops = outerLoops;
    fun->body = std::move(body->statements);
    return fun;
}

// For (a, [b, c]) the first name raises required to 1, the bracket turns optional on for b and c,
// and the closing bracket ends the group. After that only a trailing comma or the closing
// parenthesis may follow, so optional parameters come last.
void Parser::parseParams(FunDecl &fun)
{
    expectSymbol(u"(");
    bool optional = false;
    bool closedOptional = false;
    while (!peek().isSymbol(u")")) {
        if (!fun.params.isEmpty())
            expectSymbol(u",");
        if (peek().isSymbol(u")"))
            break; // a trailing comma
        if (closedOptional)
            unexpected(peek(), QStringLiteral("')' after the optional parameters"));
        if (!optional && matchSymbol(u"["))
            optional = true;
        Param param;
        const Token &at = peek();
        param.name = expectIdentifier("a parameter name");
        for (const Param &other : std::as_const(fun.params)) {
            if (other.name == param.name)
                failAt(at, QStringLiteral("parameter %1 is declared twice").arg(param.name));
        }
        param.optional = optional;
        if (matchSymbol(u":"))
            parseType(param.type, param.nullable);
        fun.params.append(param);
        if (!param.optional)
            ++fun.required;
        if (optional && matchSymbol(u"]"))
            closedOptional = true;
    }
    if (optional && !closedOptional)
        unexpected(peek(), QStringLiteral("']'"));
    expectSymbol(u")");
}

// Keeps the outer name and its question mark; type arguments are parsed and thrown away.
// List<num?>? gives type List and nullable true. The lexer has no >> symbol, so nested arguments
// close one > at a time.
void Parser::parseType(QString &type, bool &nullable)
{
    const Token &at = peek();
    Nest nest(*this, at);
    if (at.kind == Token::Kind::Keyword && at.text == u"null")
        type = advance().text;
    else
        type = expectIdentifier("a type");
    if (matchSymbol(u"<")) {
        do {
            QString argument;
            bool argumentNullable = false;
            parseType(argument, argumentNullable);
        } while (matchSymbol(u","));
        expectSymbol(u">");
    }
    nullable = matchSymbol(u"?");
}

// A brace at the start of a statement opens a block, so an expression statement cannot begin with
// a map literal. The Nest covers nested blocks and the bodies of if and while, since they recurse
// through here.
std::unique_ptr<Stmt> Parser::parseStatement()
{
    const Token &start = peek();
    Nest nest(*this, start);
    if (start.isSymbol(u"{"))
        return parseBlock();
    if (start.isKeyword(u"var") || start.isKeyword(u"final"))
        return parseVar();

    auto stmt = std::make_unique<Stmt>();
    stmt->line = start.line;
    stmt->column = start.column;
    if (start.isKeyword(u"return")) {
        advance();
        stmt->kind = Stmt::Kind::Return;
        // A value must begin on the same line as return; otherwise the statement ends and the next
        // line is a separate one.
        if (!peek().isSymbol(u";") && !atStatementEnd())
            stmt->expr = parseExpression();
        expectStatementEnd();
    } else if (start.isKeyword(u"if") || start.isKeyword(u"while")) {
        advance();
        stmt->kind = start.isKeyword(u"if") ? Stmt::Kind::If : Stmt::Kind::While;
        expectSymbol(u"(");
        stmt->expr = parseExpression();
        expectSymbol(u")");
        const bool loop = stmt->kind == Stmt::Kind::While;
        _loops += loop ? 1 : 0;
        stmt->body = parseStatement();
        _loops -= loop ? 1 : 0;
        // The innermost if is still being parsed when else appears, so it takes the else: in if
        // (a) if (b) x else y, y belongs to b.
        if (stmt->kind == Stmt::Kind::If && peek().isKeyword(u"else")) {
            advance();
            stmt->elseBody = parseStatement();
        }
    } else if (start.isKeyword(u"break") || start.isKeyword(u"continue")) {
        advance();
        stmt->kind = start.isKeyword(u"break") ? Stmt::Kind::Break : Stmt::Kind::Continue;
        if (_loops == 0)
            failAt(start, QStringLiteral("%1 outside a loop").arg(start.text));
        expectStatementEnd();
    } else {
        stmt->kind = Stmt::Kind::Expression;
        stmt->expr = parseExpression();
        expectStatementEnd();
    }
    return stmt;
}

std::unique_ptr<Stmt> Parser::parseBlock()
{
    const Token &open = expectSymbol(u"{");
    auto block = std::make_unique<Stmt>();
    block->kind = Stmt::Kind::Block;
    block->line = open.line;
    block->column = open.column;
    while (!matchSymbol(u"}")) {
        if (peek().kind == Token::Kind::End)
            unexpected(peek(), QStringLiteral("'}'"));
        if (matchSymbol(u";"))
            continue;
        block->statements.push_back(parseStatement());
    }
    return block;
}

std::unique_ptr<Stmt> Parser::parseVar()
{
    const Token &start = advance();
    auto stmt = std::make_unique<Stmt>();
    stmt->kind = Stmt::Kind::Var;
    stmt->line = start.line;
    stmt->column = start.column;
    stmt->isFinal = start.isKeyword(u"final");
    stmt->name = expectIdentifier("a variable name");
    if (matchSymbol(u":")) {
        QString type;
        bool nullable = false;
        parseType(type, nullable);
    }
    if (matchSymbol(u"="))
        stmt->expr = parseExpression();
    else if (stmt->isFinal)
        unexpected(peek(), QStringLiteral("'=' (a final variable needs a value)"));
    expectStatementEnd();
    return stmt;
}

std::unique_ptr<Expr> Parser::node(Expr::Kind kind, const Token &at) const
{
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->line = at.line;
    expr->column = at.column;
    return expr;
}

// Depth is one more than that of the deepest child, so children must be finished first. A long a +
// b + c grows on the left in a loop, which Nest does not see, yet destroying the tree through its
// unique_ptr links recurses once per level.
void Parser::finish(Expr &expr, const Token &at) const
{
    int depth = 0;
    if (expr.left)
        depth = std::max(depth, expr.left->depth);
    if (expr.right)
        depth = std::max(depth, expr.right->depth);
    for (const auto &item : expr.items)
        depth = std::max(depth, item->depth);
    expr.depth = depth + 1;
    if (expr.depth > _maxTreeDepth)
        failAt(at, QStringLiteral("expression nested too deep (more than %1 levels)").arg(_maxTreeDepth));
}

std::unique_ptr<Expr> Parser::binary(
    Op op, const Token &at, std::unique_ptr<Expr> left, std::unique_ptr<Expr> right)
{
    auto expr = node(Expr::Kind::Binary, at);
    expr->op = op;
    expr->left = std::move(left);
    expr->right = std::move(right);
    finish(*expr, at);
    return expr;
}

// Brackets, arguments, map values and the right side of an assignment come back through here, so
// each counts as one level of nesting.
std::unique_ptr<Expr> Parser::parseExpression()
{
    Nest nest(*this, peek());
    return parseAssignment();
}

// The left side is read as an ordinary expression and judged once the operator is seen. x[0] = 1
// passes because the left side is an Index node, a + b = 1 fails on a Binary one, and (a) = 1
// passes since parentheses leave no node.
std::unique_ptr<Expr> Parser::parseAssignment()
{
    auto target = parseBinary(0);
    const Token &at = peek();
    constexpr std::pair<std::u16string_view, Op> assignments[] = {{u"=", Op::Assign}, {u"+=", Op::AddAssign},
        {u"-=", Op::SubAssign}, {u"*=", Op::MulAssign}, {u"/=", Op::DivAssign}};
    for (const auto &[symbol, op] : assignments) {
        if (!at.isSymbol(symbol))
            continue;
        if (target->kind != Expr::Kind::Name && target->kind != Expr::Kind::Index)
            failAt(at, QStringLiteral("the left side of %1 cannot be assigned").arg(at.describe()));
        advance();
        auto expr = node(Expr::Kind::Assign, at);
        expr->op = op;
        expr->left = std::move(target);
        expr->right = parseExpression(); // right-associative: a = b = c
        finish(*expr, at);
        return expr;
    }
    return target;
}

// Each level reads its operands one level tighter, and level 6 hands over to parseUnary. In 1 + 2
// * 3, level 4 reads 1, sees +, and gets 2 * 3 whole from level 5, which makes 7. Line ends are
// not checked, so a line that begins with - continues the expression before it.
std::unique_ptr<Expr> Parser::parseBinary(int level)
{
    struct Operator
    {
        std::u16string_view symbol;
        Op op;
    };
    // Left-associative binary operators, loosest first.
    static constexpr Operator orOps[] = {{u"||", Op::Or}};
    static constexpr Operator andOps[] = {{u"&&", Op::And}};
    static constexpr Operator equalityOps[] = {{u"==", Op::Eq}, {u"!=", Op::Ne}};
    static constexpr Operator comparisonOps[]
        = {{u"<", Op::Lt}, {u"<=", Op::Le}, {u">", Op::Gt}, {u">=", Op::Ge}};
    static constexpr Operator additiveOps[] = {{u"+", Op::Add}, {u"-", Op::Sub}};
    static constexpr Operator multiplicativeOps[] = {{u"*", Op::Mul}, {u"/", Op::Div}, {u"%", Op::Mod}};
    static constexpr std::span<const Operator> levels[]
        = {orOps, andOps, equalityOps, comparisonOps, additiveOps, multiplicativeOps};

    if (level == int(std::size(levels)))
        return parseUnary();
    auto left = parseBinary(level + 1);
    for (;;) {
        const Token &at = peek();
        const auto ops = levels[level];
        const auto found = std::find_if(
            ops.begin(), ops.end(), [&at](const Operator &o) { return at.isSymbol(o.symbol); });
        if (found == ops.end())
            return left;
        advance();
        // The tree so far becomes the left side, so 1 - 2 - 3 is built as (1 - 2) - 3, or -4. The
        // reference at still names the operator, since advance() moves only the cursor.
        left = binary(found->op, at, std::move(left), parseBinary(level + 1));
    }
}

// Sits between the binary levels and postfix: -a[0] negates the item, and -a * b multiplies the
// negated a. The recursion lets !!x through, with one Nest for each operator.
std::unique_ptr<Expr> Parser::parseUnary()
{
    const Token &at = peek();
    if (!at.isSymbol(u"!") && !at.isSymbol(u"-"))
        return parsePostfix();
    Nest nest(*this, at);
    advance();
    auto expr = node(Expr::Kind::Unary, at);
    expr->op = at.text == u"!" ? Op::Not : Op::Neg;
    expr->left = parseUnary();
    finish(*expr, at);
    return expr;
}

// Wraps the expression read so far again and again: X.m(1)[0] grows from Name to Member, Call and
// Index. A ( or [ on a new line still continues the expression, since newlineBefore is not looked
// at.
std::unique_ptr<Expr> Parser::parsePostfix()
{
    auto expr = parsePrimary();
    for (;;) {
        const Token &at = peek();
        if (at.isSymbol(u"(")) {
            advance();
            auto call = node(Expr::Kind::Call, at);
            call->line = expr->line; // a failed call is reported where its callee starts
            call->column = expr->column;
            call->left = std::move(expr);
            parseItems(*call, u")");
            finish(*call, at);
            expr = std::move(call);
        } else if (at.isSymbol(u"[")) {
            advance();
            auto index = node(Expr::Kind::Index, at);
            index->left = std::move(expr);
            index->right = parseExpression();
            expectSymbol(u"]");
            finish(*index, at);
            expr = std::move(index);
        } else if (at.isSymbol(u".")) {
            advance();
            auto member = node(Expr::Kind::Member, peek());
            member->name = expectIdentifier("a member name");
            member->left = std::move(expr);
            finish(*member, at);
            expr = std::move(member);
        } else {
            return expr;
        }
    }
}

std::unique_ptr<Expr> Parser::parsePrimary()
{
    const Token &at = advance();
    switch (at.kind) {
    case Token::Kind::Int: {
        auto expr = node(Expr::Kind::Literal, at);
        expr->literal = Value::integer(at.intValue);
        return expr;
    }
    case Token::Kind::Real: {
        auto expr = node(Expr::Kind::Literal, at);
        expr->literal = Value::real(at.realValue);
        return expr;
    }
    case Token::Kind::Str: {
        auto expr = node(Expr::Kind::Literal, at);
        expr->literal = Value::text(at.text);
        return expr;
    }
    case Token::Kind::Identifier: {
        auto expr = node(Expr::Kind::Name, at);
        expr->name = at.text;
        return expr;
    }
    case Token::Kind::Keyword:
        if (at.text == u"true" || at.text == u"false" || at.text == u"null") {
            auto expr = node(Expr::Kind::Literal, at);
            if (at.text != u"null")
                expr->literal = Value::boolean(at.text == u"true");
            return expr;
        }
        break;
    case Token::Kind::Symbol:
        if (at.text == u"(") {
            auto inner = parseExpression();
            expectSymbol(u")");
            return inner;
        }
        if (at.text == u"[")
            return parseList(at);
        if (at.text == u"{")
            return parseMap(at);
        break;
    case Token::Kind::End:
        break;
    }
    unexpected(at, QStringLiteral("an expression"));
}

std::unique_ptr<Expr> Parser::parseList(const Token &open)
{
    auto list = node(Expr::Kind::List, open);
    parseItems(*list, u"]");
    finish(*list, open);
    return list;
}

// Serves both calls and lists. The caller has consumed the opening token, and into must come
// without items, because having none is how the first round knows to skip the comma. [1, 2,] and
// [] pass, while [,] fails.
void Parser::parseItems(Expr &into, QStringView close)
{
    while (!peek().isSymbol(close)) {
        if (!into.items.empty())
            expectSymbol(u",");
        if (peek().isSymbol(close))
            break; // a trailing comma
        into.items.push_back(parseExpression());
    }
    expectSymbol(close);
}

// The value of keys[i] is items[i], so both must grow together. A keyword used as a key needs
// quotes, as {if: 1} is refused, and {a: 1, "a": 2} fails as a duplicate because the decoded text
// is compared.
std::unique_ptr<Expr> Parser::parseMap(const Token &open)
{
    auto map = node(Expr::Kind::Map, open);
    while (!peek().isSymbol(u"}")) {
        if (!map->items.empty())
            expectSymbol(u",");
        if (peek().isSymbol(u"}"))
            break; // a trailing comma
        const Token &key = peek();
        // A key is a string, or a bare name standing for itself.
        if (key.kind != Token::Kind::Str && key.kind != Token::Kind::Identifier)
            unexpected(key, QStringLiteral("a string key"));
        advance();
        if (map->keys.contains(key.text))
            failAt(key, QStringLiteral("key \"%1\" appears twice").arg(key.text));
        map->keys.append(key.text);
        expectSymbol(u":");
        map->items.push_back(parseExpression());
    }
    expectSymbol(u"}");
    finish(*map, open);
    return map;
}

} // namespace hetu
