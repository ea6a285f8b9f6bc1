// Expressions inside memo texts: "[ ... ]" segments with field references, arithmetic,
// comparisons, Sum, CurrToBigNum and the page and clock variables.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace ReportExpr {

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// What an expression asks its surroundings for. Every answer may be invalid (shown as empty text).
class Context
{
public:
    virtual ~Context() = default;
    // RMDBDataSet1."字段": the field of the link's current row.
    virtual QVariant field(const QString &link, const QString &field) = 0;
    // The same for a field node; a context that reads many rows may keep what the node names.
    virtual QVariant fieldOf(const Node &node);
    // Sum(expr) (band empty) or Sum(expr, BandName).
    virtual QVariant sum(const NodePtr &expr, const QString &band) = 0;
    // A bare name: Page#, TotalPages#, Line#, Date, Time, ...
    virtual QVariant variable(const QString &name) = 0;
};

struct Node
{
    enum Kind { Number, String, Field, Variable, Negate, Binary, Call };
    Kind kind = Number;
    double number = 0;
    QString text;  // string value, variable or function name, binary operator, field name
    QString link;  // link name of a field reference
    QList<NodePtr> args;
};

inline QVariant Context::fieldOf(const Node &node)
{
    return field(node.link, node.text);
}

// The error of an expression too long or too deeply nested to take apart.
inline const QString TooComplex = QStringLiteral("模板太复杂");
// Parses one expression (the text between the outer brackets). Null and an error text on bad syntax.
NodePtr parse(const QString &expression, QString *error = nullptr);
QVariant evaluate(const NodePtr &node, Context &context);
// Link names that the expression reads fields from.
QStringList links(const NodePtr &node);

// A memo text cut into literal text and expressions; brackets nest and quotes hide brackets.
struct Segment
{
    bool expression;
    QString text; // without the outer brackets
};
QList<Segment> split(const QString &memoText);

// An amount in Chinese capital numerals to the fen, e.g. 1001.5 gives 壹仟零壹元伍角.
QString currToBigNum(double amount);
// Display text of a value: numbers as their shortest text, dates as yyyy-MM-dd.
QString toText(const QVariant &value);
// Number of a value for arithmetic: empty and non-numeric text count as 0.
double toNumber(const QVariant &value);

} // namespace ReportExpr
