#pragma once

#include "util/hetu/lexer.h"
#include "util/hetu/syntax_tree.h"

#include <memory>

namespace hetu {

// Reads a script into its syntax tree. Nesting is limited both while reading (brackets, blocks,
// prefix operators) and in the tree it builds (long operator chains), so that neither the parser nor
// the evaluator can run out of stack. Throws ScriptError with the line and column of the fault.
class Parser
{
public:
    Parser(const QString &source, int maxNesting);

    std::shared_ptr<Program> parse();

private:
    class Nest;

    const Token &peek(int ahead = 0) const;
    const Token &advance();
    bool matchSymbol(QStringView symbol);
    const Token &expectSymbol(QStringView symbol);
    const Token &expectKeyword(QStringView keyword);
    QString expectIdentifier(const char *what);
    bool atStatementEnd() const; // a line end, '}', 'else' or the end may stand for ';'
    void expectStatementEnd();
    [[noreturn]] void failAt(const Token &token, const QString &message) const;
    [[noreturn]] void unexpected(const Token &token, const QString &expected) const;

    void parseExternalClass(Program &program);
    std::shared_ptr<FunDecl> parseFunction(bool external);
    void parseParams(FunDecl &fun);
    void parseType(QString &type, bool &nullable);

    std::unique_ptr<Stmt> parseStatement();
    std::unique_ptr<Stmt> parseBlock();
    std::unique_ptr<Stmt> parseVar();

    std::unique_ptr<Expr> parseExpression();
    std::unique_ptr<Expr> parseAssignment();
    std::unique_ptr<Expr> parseBinary(int level); // level 0: ||, then &&, equality, comparison, + -, * / %
    std::unique_ptr<Expr> parseUnary();
    std::unique_ptr<Expr> parsePostfix();
    std::unique_ptr<Expr> parsePrimary();
    std::unique_ptr<Expr> parseList(const Token &open);
    std::unique_ptr<Expr> parseMap(const Token &open);
    void parseItems(Expr &into, QStringView close); // expressions separated by commas, up to `close`

    std::unique_ptr<Expr> node(Expr::Kind kind, const Token &at) const;
    std::unique_ptr<Expr> binary(
        Op op, const Token &at, std::unique_ptr<Expr> left, std::unique_ptr<Expr> right);
    void finish(Expr &expr, const Token &at) const; // sets the depth; fails when too deep

    QList<Token> _tokens;
    qsizetype _pos = 0;
    int _maxNesting;
    int _maxTreeDepth;
    int _nesting = 0;
    int _loops = 0; // loops around the statement being read, within its function
};

} // namespace hetu
