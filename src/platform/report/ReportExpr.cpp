// The memo expression language: a small recursive-descent parser to a tree that is evaluated
// against a context, so that Sum can run its argument once per row.
#include "report/ReportExpr.h"

#include "text/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace ReportExpr {

namespace {

// Parses memo expressions into trees by recursive descent and evaluates those trees against a
// Context that supplies fields, bare names and Sum results. A parse descends comparison → additive
// → term → unary → primary, and stops with one error once the text is too long, too deep or too
// large. Evaluation converts values on the fly: empty counts as 0, text that NumberText accepts
// counts as a number, anything else is compared or joined as text. split cuts a memo's text into
// literal and bracketed parts for parse. currToBigNum spells amounts in capital numerals.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// Holds only a reference to the text, so the text must outlive the parser. Errors are sticky:
// after the first failure every rule returns early, and parseAll gives null.
class Parser
{
public:
    explicit Parser(const QString &text) : s(text) {}

    // The length check comes before any descent, so very long text never reaches the recursion.
    // Trailing text is reported only when a tree came back; a null tree already carries its own
    // error.
    NodePtr parseAll()
    {
        if (s.size() > MaxLength) {
            fail(TooComplex);
            return nullptr;
        }
        NodePtr n = comparison();
        skip();
        if (n && p < s.size())
            fail(QStringLiteral("多余的字符"));
        return failed ? nullptr : n;
    }
    // The message of the first failure only, with the 1-based position where the scan stood.
    QString error;

private:
    // Far beyond any real memo, and well inside what the recursive parse and evaluation can
    // take without running out of stack.
    static constexpr int MaxLength = 100000;
    // Counted by Level in comparison and unary. Each parenthesis passes through comparison and
    // each leading sign through unary, so "((((1))))" and "----1" both use up depth.
    static constexpr int MaxDepth = 256;
    // Counted in node(). primary allocates before it knows what it faces, so a parenthesised group
    // also costs one node.
    static constexpr int MaxNodes = 2000;

    const QString &s;
    int p = 0;
    bool failed = false;
    int depth = 0;
    int nodes = 0;

    // Counts one level of nesting while it lives; past the limit the parse stops.
    struct Level {
        Parser &parser;
        explicit Level(Parser &p) : parser(p)
        {
            if (++parser.depth > MaxDepth)
                parser.fail(TooComplex);
        }
        ~Level() { --parser.depth; }
    };
    // Past the limit a node is still returned so callers can carry on; the failure makes parseAll
    // return null.
    std::shared_ptr<Node> node()
    {
        if (++nodes > MaxNodes)
            fail(TooComplex);
        return std::make_shared<Node>();
    }

    // Later failures keep the first message. The position is p + 1 at the moment of failure, e.g.
    // a bad character at index 4 reports 5.
    void fail(const QString &why)
    {
        if (!failed)
            error = why + QStringLiteral("（位置 %1）").arg(p + 1);
        failed = true;
    }
    void skip()
    {
        while (p < s.size() && s.at(p).isSpace())
            ++p;
    }
    // Spaces are skipped even when nothing matches, so p can advance without a token being taken.
    // The match is an exact substring, which is why longer operators must be tried first.
    bool take(const QString &op)
    {
        skip();
        if (s.mid(p, op.size()) == op) {
            p += op.size();
            return true;
        }
        return false;
    }
    NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = node();
        n->kind = Node::Binary;
        n->text = op;
        n->args = { std::move(a), std::move(b) };
        return n;
    }

    NodePtr comparison();
    NodePtr additive() { return leftToRight(QStringLiteral("+"), QStringLiteral("-"), &Parser::term); }
    NodePtr term() { return leftToRight(QStringLiteral("*"), QStringLiteral("/"), &Parser::unary); }
    NodePtr leftToRight(const QString &first, const QString &second, NodePtr (Parser::*operand)());
    NodePtr unary();
    QString quoted(QChar q);
    QString name()
    {
        const int start = p;
        while (p < s.size() && isNameChar(s.at(p)))
            ++p;
        return s.mid(start, p - start);
    }
    NodePtr primary();
    NodePtr number(std::shared_ptr<Node> n);
    NodePtr call(std::shared_ptr<Node> n, const QString &id);
    NodePtr field(std::shared_ptr<Node> n, const QString &id);
};

// At most one comparison per level. "a<b<c" leaves "<c" unread, so it fails as extra characters,
// or as an unclosed bracket inside brackets.
NodePtr Parser::comparison()
{
    const Level level(*this);
    if (failed)
        return nullptr;
    NodePtr left = additive();
    // Two-character operators come first: with "<" tried before "<=", "a<=b" would leave "=b" and
    // fail as an unrecognised character.
    static const char *ops[] = { "<=", ">=", "<>", "=", "<", ">" };
    for (const char *op : ops)
        if (!failed && take(QLatin1String(op)))
            return binary(QLatin1String(op), left, additive());
    return left;
}

// Operators of one precedence between operands of the next, grouped from the left.
NodePtr Parser::leftToRight(const QString &first, const QString &second, NodePtr (Parser::*operand)())
{
    // Grouping from the left: "8-3-2" becomes (8-3)-2, which is 3.
    NodePtr left = (this->*operand)();
    while (!failed) {
        if (take(first))
            left = binary(first, left, (this->*operand)());
        else if (take(second))
            left = binary(second, left, (this->*operand)());
        else
            break;
    }
    return left;
}

// "--5" nests two Negate nodes. A leading "+" is dropped without a node.
NodePtr Parser::unary()
{
    const Level level(*this);
    if (failed)
        return nullptr;
    if (take(QStringLiteral("-"))) {
        auto n = node();
        n->kind = Node::Negate;
        n->args = { unary() };
        return n;
    }
    if (take(QStringLiteral("+")))
        return unary();
    return primary();
}

// Starts with p on the opening quote and ends just past the closing one: 'it''s' yields it's. An
// unclosed quote fails but returns what it read.
QString Parser::quoted(QChar q)
{
    // A doubled quote stands for one quote inside the text.
    QString out;
    ++p;
    while (p < s.size()) {
        if (s.at(p) == q) {
            if (p + 1 < s.size() && s.at(p + 1) == q) {
                out += q;
                p += 2;
                continue;
            }
            ++p;
            return out;
        }
        out += s.at(p++);
    }
    fail(QStringLiteral("引号未闭合"));
    return out;
}

// "(" and "[" both group, and each must close with its own partner, so "(a]" fails as unclosed.
NodePtr Parser::primary()
{
    skip();
    if (p >= s.size()) {
        fail(QStringLiteral("表达式不完整"));
        return nullptr;
    }
    const QChar c = s.at(p);
    auto n = node();
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
        ++p;
        NodePtr inner = comparison();
        if (!take(c == QLatin1Char('(') ? QStringLiteral(")") : QStringLiteral("]")))
            fail(QStringLiteral("括号未闭合"));
        return inner;
    }
    // ".5" is a number; a lone "." is not and falls through to the unrecognised-character case.
    if (c.isDigit() || (c == QLatin1Char('.') && p + 1 < s.size() && s.at(p + 1).isDigit()))
        return number(n);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        n->kind = Node::String;
        n->text = quoted(c);
        return n;
    }
    // Digits never reach here as a name start, since they were taken as numbers. The name
    // characters include '#', as in Page#.
    if (!isNameChar(c)) {
        fail(QStringLiteral("无法识别的字符"));
        return nullptr;
    }
    const QString id = name();
    // take skips spaces first, so "Sum (x)" is still a call.
    if (take(QStringLiteral("(")))
        return call(n, id);
    // Spaces may stand before the dot, and field skips those after it, so "link . name" is a
    // field.
    skip();
    if (p < s.size() && s.at(p) == QLatin1Char('.'))
        return field(n, id);
    n->kind = Node::Variable;
    n->text = id;
    return n;
}

NodePtr Parser::number(std::shared_ptr<Node> n)
{
    const int start = p;
    while (p < s.size() && (s.at(p).isDigit() || s.at(p) == QLatin1Char('.')))
        ++p;
    bool ok = false;
    n->number = s.mid(start, p - start).toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("数字不正确"));
    return n;
}

// A function's arguments, its opening parenthesis taken.
NodePtr Parser::call(std::shared_ptr<Node> n, const QString &id)
{
    n->kind = Node::Call;
    n->text = id;
    if (!take(QStringLiteral(")"))) {
        do {
            n->args << comparison();
        } while (!failed && take(QStringLiteral(",")));
        if (!take(QStringLiteral(")")))
            fail(QStringLiteral("括号未闭合"));
    }
    return n;
}

// link.field or link."field", at the dot.
NodePtr Parser::field(std::shared_ptr<Node> n, const QString &id)
{
    ++p;
    skip();
    n->kind = Node::Field;
    n->link = id;
    if (p < s.size() && s.at(p) == QLatin1Char('"'))
        n->text = quoted(QLatin1Char('"'));
    else
        n->text = name();
    if (n->text.isEmpty())
        fail(QStringLiteral("缺少字段名"));
    return n;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool numeric(const QVariant &v, double *out)
{
    if (!v.isValid() || v.isNull()) {
        *out = 0;
        return true;
    }
    if (isText(v))
        return NumberText::parse(v.toString(), out);
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

// Numeric order when both sides are numeric, otherwise a case-sensitive text comparison of their
// display texts. The parser produces only six operators, so the final fallthrough is ">=".
QVariant compare(const QString &op, const QVariant &a, const QVariant &b)
{
    double x = 0, y = 0;
    int c;
    if (numeric(a, &x) && numeric(b, &y))
        c = x < y ? -1 : (x > y ? 1 : 0);
    else
        c = QString::compare(toText(a), toText(b));
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

// Indexed by digit value. Index 0 is also the zero written between nonzero places.
const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

} // namespace

// The error is written only when parsing fails, and only if the caller asked for it.
NodePtr parse(const QString &expression, QString *error)
{
    Parser parser(expression);
    NodePtr n = parser.parseAll();
    if (!n && error)
        *error = parser.error;
    return n;
}

// A null node, including a missing argument, evaluates to an invalid value, which displays as
// empty text.
QVariant evaluate(const NodePtr &node, Context &context)
{
    if (!node)
        return QVariant();
    const Node &n = *node;
    switch (n.kind) {
    case Node::Number:
        return n.number;
    case Node::String:
        return n.text;
    case Node::Field:
        return context.fieldOf(n);
    case Node::Variable:
        return context.variable(n.text);
    case Node::Negate:
        // A non-numeric operand negates as 0.
        return -toNumber(evaluate(n.args.value(0), context));
    case Node::Binary: {
        const QVariant a = evaluate(n.args.value(0), context);
        const QVariant b = evaluate(n.args.value(1), context);
        const QChar op = n.text.at(0);
        double x = 0, y = 0;
        const bool both = numeric(a, &x) && numeric(b, &y);
        // Every two-character operator and every one-character "=", "<" or ">" is a comparison.
        // The rest are arithmetic.
        if (n.text.size() > 1 || op == QLatin1Char('=') || op == QLatin1Char('<') || op == QLatin1Char('>'))
            return compare(n.text, a, b);
        // "+" joins as text unless both sides are numeric: 'a'+1 gives "a1", while an empty value
        // plus 2 gives 2, because empty counts as 0.
        if (op == QLatin1Char('+') && !both)
            return toText(a) + toText(b);
        if (op == QLatin1Char('+'))
            return x + y;
        if (op == QLatin1Char('-'))
            return toNumber(a) - toNumber(b);
        if (op == QLatin1Char('*'))
            return toNumber(a) * toNumber(b);
        // Division by zero gives an invalid value, shown as empty, not infinity.
        const double d = toNumber(b);
        return d == 0 ? QVariant() : QVariant(toNumber(a) / d);
    }
    case Node::Call: {
        const QString f = n.text.toLower();
        // The first argument goes to the context unevaluated, so the context can run it once per
        // row.
        if (f == QLatin1String("sum")) {
            QString band;
            // A bare name as the second argument is taken literally as the band name; any other
            // expression is evaluated and used as text.
            if (n.args.size() > 1 && n.args.at(1))
                band = n.args.at(1)->kind == Node::Variable ? n.args.at(1)->text : toText(evaluate(n.args.at(1), context));
            return context.sum(n.args.value(0), band);
        }
        if (f == QLatin1String("currtobignum"))
            return currToBigNum(toNumber(evaluate(n.args.value(0), context)));
        if (f == QLatin1String("iif"))
            return evaluate(n.args.value(toNumber(evaluate(n.args.value(0), context)) != 0 ? 1 : 2), context);
        if (f == QLatin1String("formatfloat")) {
            // FormatFloat('0.00', x): as many decimals as the pattern shows after its point.
            const QString pattern = toText(evaluate(n.args.value(0), context));
            const int dot = pattern.indexOf(QLatin1Char('.'));
            // '0.00' gives 2 decimals and '0' gives none. Only the digits after the first dot
            // count, so '#,##0.00' also gives 2 and no grouping is applied.
            return QString::number(toNumber(evaluate(n.args.value(1), context)), 'f', dot < 0 ? 0 : int(pattern.size() - dot - 1));
        }
        // Unknown function names evaluate to an invalid value, not an error.
        return QVariant();
    }
    }
    return QVariant();
}

// Depth-first, with a field's own link first. Duplicates are dropped case-insensitively as child
// lists are merged in.
QStringList links(const NodePtr &node)
{
    QStringList out;
    if (!node)
        return out;
    if (node->kind == Node::Field)
        out << node->link;
    for (const NodePtr &a : node->args)
        for (const QString &l : links(a))
            if (!out.contains(l, Qt::CaseInsensitive))
                out << l;
    return out;
}

// Brackets are tracked by depth starting at the outer "[", and quotes inside hide brackets.
// "Total: [Sum([x])] yuan" gives literal "Total: ", expression "Sum([x])", literal " yuan". "[]"
// gives an expression with empty text.
QList<Segment> split(const QString &memoText)
{
    QList<Segment> out;
    QString literal;
    int i = 0;
    const int n = int(memoText.size());
    while (i < n) {
        if (memoText.at(i) != QLatin1Char('[')) {
            literal += memoText.at(i++);
            continue;
        }
        int depth = 0;
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = memoText.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        // From the unmatched "[" to the end, everything joins the pending literal.
        if (j >= n) {
            // An unclosed bracket is plain text.
            literal += memoText.mid(i);
            break;
        }
        if (!literal.isEmpty())
            out << Segment{ false, literal };
        literal.clear();
        out << Segment{ true, memoText.mid(i + 1, j - i - 1) };
        i = j + 1;
    }
    if (!literal.isEmpty())
        out << Segment{ false, literal };
    return out;
}

// The amount is rounded to hundredths with llround of its magnitude. Yuan go in groups of four
// digits, each followed by its unit (万, 亿, …), and zeros are written only between nonzero digits.
// For 100000: the groups are [0, 10], the top group gives 拾万, the zero group only marks a pending
// zero that nothing follows, and the result is 拾万元整.
QString currToBigNum(double amount)
{
    const long long fen = std::llround(std::fabs(amount) * 100);
    const long long yuan = fen / 100;
    const int jiao = int(fen / 10 % 10);
    const int cents = int(fen % 10);
    QString out;
    // The sign appears only if the amount is nonzero after rounding: -0.001 gives 零元整 with no
    // sign.
    if (amount < 0 && fen > 0)
        out += QStringLiteral("负");
    if (yuan == 0 && jiao == 0 && cents == 0)
        return QStringLiteral("零元整");

    if (yuan > 0) {
        static const QString places[] = { QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟") };
        static const QString groupUnits[] = { QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿") };
        QList<int> groups; // lowest first
        for (long long v = yuan; v > 0; v /= 10000)
            groups << int(v % 10000);
        bool started = false;
        bool pendingZero = false;
        for (int g = int(groups.size()) - 1; g >= 0; --g) {
            const int value = groups.at(g);
            if (value == 0) {
                // A zero group after a started one leaves a zero to write before the next nonzero
                // group. No digit follows it at the end, so nothing is written then.
                pendingZero = started;
                continue;
            }
            // A lower group under 1000 lacks its thousands place and needs a zero too: 10005 gives
            // groups [5, 1], hence 壹万零伍元整.
            if (started && (pendingZero || value < 1000))
                out += Digits.at(0);
            pendingZero = false;
            bool any = false;
            bool zero = false;
            for (int place = 3; place >= 0; --place) {
                int d = value;
                for (int k = 0; k < place; ++k)
                    d /= 10;
                d %= 10;
                if (d == 0) {
                    // A zero counts as pending only after a written digit, so zeros at the end of
                    // a group are not written.
                    zero = any;
                    continue;
                }
                if (zero)
                    out += Digits.at(0);
                zero = false;
                // A leading ten is written 拾, not 壹拾.
                if (!(d == 1 && place == 1 && !started && !any))
                    out += Digits.at(d);
                out += places[place];
                any = true;
            }
            // Groups beyond the fourth all reuse the last unit.
            out += groupUnits[qMin(g, 3)];
            started = true;
        }
        out += QStringLiteral("元");
    }
    if (jiao == 0 && cents == 0)
        return out + QStringLiteral("整");
    if (jiao > 0)
        out += Digits.at(jiao) + QStringLiteral("角");
    if (cents > 0) {
        // A missing jiao after whole yuan is written as zero: 1.05 gives 壹元零伍分, while 0.05 gives
        // just 伍分.
        if (jiao == 0 && yuan > 0)
            out += Digits.at(0);
        out += Digits.at(cents) + QStringLiteral("分");
    }
    return out;
}

// Any null value of another type shows as empty rather than as its type's default text.
QString toText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::format(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

// Whatever numeric() rejects becomes 0.
double toNumber(const QVariant &value)
{
    double v = 0;
    return numeric(value, &v) ? v : 0;
}

} // namespace ReportExpr
