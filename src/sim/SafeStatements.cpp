/*
 * Recognises a fixed set of SQL statements and exchange conditions and gives back the kind and the
 * quoted values, without building or running any SQL. Client text is cut into tokens and compared
 * with shapes, which are templates cut by the same tokenizer, so spacing and letter case of words
 * do not matter. Values may stand only where a shape has a hole, and they are copied out in the
 * order of the holes. Text that differs in any other way yields no result, which callers must
 * check for.
 */
#include "SafeStatements.h"

#include <QRegularExpression>

namespace SafeStatements
{

namespace
{

// The type has to be compared along with the text: the word and and the literal 'and' carry the
// same text here.
struct Token {
    enum Type { Word, Literal, Punct } type;
    QString text; // a literal's value, quotes undoubled
};

// ASCII only, so an accented letter outside quotes makes the whole text fail. Digits count as
// well, which makes a bare 12 a word and not a value.
bool isWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Words, quoted literals and the punctuation "(", ")", ",", "="; spaces between them. Anything
// else (other characters, an open quote, a control character inside a literal) is no statement
// of ours.
std::optional<QList<Token>> tokenize(const QString &text)
{
    QList<Token> out;
    const qsizetype n = text.size();
    // The loop has no step of its own; each branch must move i forward or return, or it would not
    // end.
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(text.at(i)))
                ++i;
            out.append({Token::Word, text.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            QString value;
            // Starts behind the opening quote and undoubles as it goes: 'O''Neil' gives O'Neil,
            // and '' gives an empty value. Running out of text before the closing quote fails.
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                const QChar v = text.at(i);
                if (v == QLatin1Char('\'')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        value += v;
                        ++i;
                        continue;
                    }
                    // Steps past the closing quote, so the outer loop does not take it for the
                    // start of another literal.
                    ++i;
                    break;
                }
                // Tab and line breaks are refused here although they are accepted as space between
                // tokens.
                if (v.unicode() < 0x20)
                    return std::nullopt;
                value += v;
            }
            out.append({Token::Literal, value});
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
                   c == QLatin1Char('=')) {
            out.append({Token::Punct, QString(c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A shape is the client's text with "?" for a quoted value; "''" stands for the empty literal.
struct Shape {
    QList<Token> tokens;
    QList<int> holes; // token indexes of "?"
};

// Precondition: the template must pass tokenize, as its result is used unchecked. The spaces
// around hole_ make each "?" a word of its own whatever stands next to it, and no template may use
// that word otherwise.
Shape makeShape(const char *text)
{
    Shape s;
    s.tokens = *tokenize(QString::fromLatin1(text).replace(QLatin1Char('?'), QStringLiteral(" hole_ ")));
    for (int i = 0; i < s.tokens.size(); ++i)
        if (s.tokens[i].type == Token::Word && s.tokens[i].text == QLatin1String("hole_"))
            s.holes << i;
    return s;
}

// The values in the holes when tokens follow the shape (words case-insensitively).
std::optional<QStringList> match(const Shape &shape, const QList<Token> &tokens)
{
    // With equal counts, token i of the text can be held against token i of the shape; there are
    // no optional parts.
    if (tokens.size() != shape.tokens.size())
        return std::nullopt;
    QStringList values;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &want = shape.tokens[i];
        const Token &got = tokens[i];
        // A hole takes a quoted literal and nothing else, so a column name, a number without
        // quotes or a nested expression in its place fails.
        if (shape.holes.contains(i)) {
            if (got.type != Token::Literal)
                return std::nullopt;
            // The values come out in text order, and callers pick them by position.
            values << got.text;
        } else if (got.type != want.type || got.text.compare(want.text, Qt::CaseInsensitive) != 0) {
            // A literal written into the shape itself, such as '', must be met by a literal with
            // the same text and adds nothing to the values.
            return std::nullopt;
        }
    }
    return values;
}

// The leading space matters: without it the table name before it and "where" would join into one
// word. It adds two holes, user and then code, after those of the statement's front part.
const char *const Where = " where UserName=? and EquipmentCode=?";

struct StatementShape {
    Kind kind;
    Shape shape;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. At most one shape fits a text: DeleteBooster and DeleteFolder have equally many tokens
// but differ in the last column name.
const QList<StatementShape> &statementShapes()
{
    static const QList<StatementShape> shapes = [] {
        const QString where = QString::fromLatin1(Where);
        // The temporary byte array lives until makeShape returns, which is long enough because the
        // shape holds its own copies.
        auto s = [&](const QString &text) { return makeShape(text.toLatin1().constData()); };
        return QList<StatementShape>{
            {Kind::SetFolder, s(QStringLiteral("update UserEquipment set FolderClassify=?") + where)},
            {Kind::ClearRecycle, s(QStringLiteral("delete from RecycleUserEquipment") + where)},
            {Kind::CopyToRecycle,
             s(QStringLiteral("insert into RecycleUserEquipment (UserName,FolderClassify,EquipmentCode,"
                              "EquipmentName,InstallAddress,AddTime,DelTime,EquipmentType) select UserName,"
                              "FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,?,"
                              "EquipmentType from UserEquipment") +
               where)},
            {Kind::DeleteBooster, s(QStringLiteral("delete from UserEquipment") + where)},
            {Kind::DeleteFolder,
             s(QStringLiteral("delete from UserEquipment where UserName=? and FolderClassify=?"))},
            {Kind::RestoreBooster,
             s(QStringLiteral(
                   "insert into UserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,"
                   "InstallAddress,AddTime,EquipmentType) select UserName,FolderClassify,"
                   "EquipmentCode,EquipmentName,InstallAddress,AddTime,EquipmentType from "
                   "RecycleUserEquipment") +
               where)},
        };
    }();
    return shapes;
}

} // namespace

// For "update UserEquipment set FolderClassify='F1' where UserName='ann' and EquipmentCode='B7'"
// the values are F1, ann and B7, giving kind SetFolder with each in its field. A semicolon at the
// end already fails in tokenize.
std::optional<Statement> parseStatement(const QString &text)
{
    const auto tokens = tokenize(text);
    if (!tokens)
        return std::nullopt;
    for (const StatementShape &candidate : statementShapes()) {
        const auto v = match(candidate.shape, *tokens);
        if (!v)
            continue;
        Statement st;
        st.kind = candidate.kind;
        switch (candidate.kind) {
        case Kind::SetFolder:
            st.folder = v->at(0);
            st.user = v->at(1);
            st.code = v->at(2);
            break;
        // The deletion time is the first hole, as it stands in the select list ahead of the where
        // part.
        case Kind::CopyToRecycle: {
            static const QRegularExpression time(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
            // Checks the layout of digits and separators, so an hour written with one digit is
            // refused. Giving up at once is enough, since no other shape can fit the same text.
            if (!time.match(v->at(0)).hasMatch())
                return std::nullopt;
            st.delTime = v->at(0);
            st.user = v->at(1);
            st.code = v->at(2);
            break;
        }
        case Kind::DeleteFolder:
            // Here the user comes before the folder, the reverse of SetFolder, because both stand
            // in the where part.
            st.user = v->at(0);
            st.folder = v->at(1);
            break;
        case Kind::ClearRecycle:
        case Kind::DeleteBooster:
        case Kind::RestoreBooster:
            st.user = v->at(0);
            st.code = v->at(1);
            break;
        }
        return st;
    }
    return std::nullopt;
}

// Each shape has three holes: the user, then the two rows to exchange. In the mixed form the
// second value is an equipment name and the third a folder; the fixed '' is not returned.
std::optional<Exchange> parseExchange(const QString &text)
{
    static const Shape boosters = makeShape("UserName=? and (EquipmentName=? or EquipmentName=?)");
    static const Shape mixed =
        makeShape("UserName=? and (EquipmentName=? or (EquipmentName='' and FolderClassify=?))");
    static const Shape folders =
        makeShape("UserName=? and EquipmentName='' and (FolderClassify=? or FolderClassify=?)");
    const auto tokens = tokenize(text);
    if (!tokens)
        return std::nullopt;
    const struct {
        // A reference, so the static shapes are not copied on each call.
        const Shape &shape;
        Pair pair;
    } candidates[] = {
        {boosters, Pair::TwoBoosters}, {mixed, Pair::BoosterAndFolder}, {folders, Pair::TwoFolders}};
    // The order of the candidates does not matter: the shapes have 13, 19 and 17 tokens, so a text
    // can fit only one.
    for (const auto &c : candidates) {
        const auto v = match(c.shape, *tokens);
        if (!v)
            continue;
        return Exchange{c.pair, v->at(0), v->at(1), v->at(2)};
    }
    return std::nullopt;
}

} // namespace SafeStatements
