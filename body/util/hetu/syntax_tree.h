#pragma once

#include "util/hetu/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace hetu {

// The parsed form of a script, as the evaluator walks it.

enum class Op {
    None,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Not,
    Neg,
    Assign,
    AddAssign,
    SubAssign,
    MulAssign,
    DivAssign
};

struct Expr
{
    enum class Kind { Literal, Name, List, Map, Unary, Binary, Assign, Call, Index, Member };

    Kind kind = Kind::Literal;
    int line = 1;
    int column = 1;
    int depth = 1; // height of the tree below and including this node
    Op op = Op::None;
    QString name; // Name: the identifier; Member: the member
    Value literal;
    std::unique_ptr<Expr> left; // operand, callee, indexed or member object, assignment target
    std::unique_ptr<Expr> right; // second operand, index, assigned value
    std::vector<std::unique_ptr<Expr>> items; // list items, map values, call arguments
    QStringList keys; // map keys, one per item
};

struct Stmt
{
    enum class Kind { Expression, Var, Return, If, While, Block, Break, Continue };

    Kind kind = Kind::Expression;
    int line = 1;
    int column = 1;
    QString name; // Var: the variable
    bool isFinal = false;
    std::unique_ptr<Expr> expr; // the expression, initialiser, returned value or condition
    std::unique_ptr<Stmt> body; // If: then-branch; While: loop body
    std::unique_ptr<Stmt> elseBody;
    std::vector<std::unique_ptr<Stmt>> statements; // Block
};

struct Param
{
    QString name;
    QString type; // empty: untyped
    bool nullable = false;
    bool optional = false;
};

// A script function, or a static member of an external class (no body).
struct FunDecl
{
    QString name;
    int line = 1;
    int column = 1;
    QList<Param> params;
    int required = 0; // parameters before the optional group
    std::vector<std::unique_ptr<Stmt>> body;
};

struct ClassDecl
{
    QString name;
    int line = 1;
    int column = 1;
    std::vector<std::shared_ptr<const FunDecl>> members; // in declaration order
};

struct Program
{
    std::vector<std::shared_ptr<const FunDecl>> functions;
    std::vector<ClassDecl> classes;
    std::vector<std::unique_ptr<Stmt>> statements; // top-level statements, in order
};

} // namespace hetu
