#include "Catalog.h"

namespace
{

// Splits a "KeyNum#text" entry; false when the part before the first "#" is no decimal number.
bool SplitEntry(const QString &entry, int *number, QStringView *text)
{
    // Only the first "#" splits: "3#A#B" gives 3 and "A#B". The text is a view into entry and can
    // be used only while entry lives; number may be overwritten even when the result is false.
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return false;
    bool ok = false;
    *number = QStringView(entry).left(hash).toInt(&ok);
    if (!ok)
        return false;
    *text = QStringView(entry).mid(hash + 1);
    return true;
}

bool IsHexCode(QStringView text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    return true;
}

} // namespace

QString Catalog::GetMapCommFlag(const QString &Key) const
{
    return lstMapCommFlag.value(Key);
}

QString Catalog::GetResponseFlag(const QString &Key) const
{
    const auto it = lstResponseFlag.constFind(Key);
    return it != lstResponseFlag.constEnd() ? *it : QStringLiteral("Other Error");
}

QString Catalog::GetCommError(const QString &Key) const
{
    const auto it = lstCommError.constFind(Key);
    return it != lstCommError.constEnd() ? *it : QStringLiteral("The other error is not list");
}

QString Catalog::GetUnit(const QString &Code) const
{
    return lstUnitNameParam.value(Code);
}

QString Catalog::GetProportional(const QString &Code) const
{
    return lstProportionalNameParam.value(Code);
}

QString Catalog::CodeToParamName(const QString &Code, int Key) const
{
    const auto it = lstCodeNameParam.constFind(Code);
    if (it == lstCodeNameParam.constEnd())
        return QString();
    for (const QString &entry : *it) {
        int number = 0;
        QStringView text;
        if (SplitEntry(entry, &number, &text) && number == Key)
            return text.toString();
    }
    return QString();
}

int Catalog::ParamNameToCode(const QString &Code, const QString &Name) const
{
    const auto it = lstCodeNameParam.constFind(Code);
    if (it == lstCodeNameParam.constEnd())
        return -1;
    for (const QString &entry : *it) {
        int number = 0;
        QStringView text;
        if (SplitEntry(entry, &number, &text) && text.trimmed() == Name)
            return number;
    }
    return -1;
}

QString Catalog::EquipmentTypeToName(int Type) const
{
    for (const QString &entry : lstEquipmentType) {
        int number = 0;
        QStringView text;
        if (SplitEntry(entry, &number, &text) && number == Type)
            return text.trimmed().toString();
    }
    return QString();
}

int Catalog::NameToEquipmentType(const QString &Name) const
{
    for (const QString &entry : lstEquipmentType) {
        int number = 0;
        QStringView text;
        if (SplitEntry(entry, &number, &text) && text.trimmed() == Name)
            return number;
    }
    return 0;
}

QString DisplayName(const QString &stored)
{
    const qsizetype mark = stored.indexOf(QLatin1Char('&'));
    return (mark < 0 ? QStringView(stored) : QStringView(stored).mid(mark + 1)).trimmed().toString();
}

QString ExpandCodeRanges(const QString &codes)
{
    constexpr int MaxInserted = 1000; // bounds a range whose end never comes
    QString text = codes;
    // Each pass replaces one dash and inserts none, so the loop ends. For "0010-0013;" it keeps
    // "0010", inserts ";0011;0012;" and goes on with "0013;", which makes "0010;0011;0012;0013;".
    for (qsizetype dash = text.indexOf(QLatin1Char('-')); dash >= 0; dash = text.indexOf(QLatin1Char('-'))) {
        const QStringView startText = dash >= 4 ? QStringView(text).mid(dash - 4, 4) : QStringView();
        bool ok = IsHexCode(startText);
        const int start = ok ? startText.toInt(&ok, 16) : 0;
        if (!ok)
            throw ECatalogError(QStringLiteral("Bad code range in \"%1\"").arg(codes));
        const QStringView end = QStringView(text).mid(dash + 1, 4);
        QString insertion = QStringLiteral(";");
        insertion.reserve(MaxInserted * 5 + 1);
        for (int i = 1; i <= MaxInserted; ++i) {
            // Written with four upper-case digits because the end is compared as text. An end in
            // lower-case letters, or one not above the start, is not met, and the range stops
            // after MaxInserted codes.
            const QString code = QString::number(start + i, 16).toUpper().rightJustified(4, QLatin1Char('0'));
            if (code == end)
                break;
            insertion += code;
            insertion += QLatin1Char(';');
        }
        text = text.left(dash) + insertion + text.mid(dash + 1).trimmed();
    }
    return text;
}

void Catalog::clear()
{
    lstParamProperty.clear();
    lstMapCommFlag.clear();
    lstResponseFlag.clear();
    lstUnitNameParam.clear();
    lstProportionalNameParam.clear();
    lstCommError.clear();
    lstCodeNameParam.clear();
    lstEquipmentType.clear();
    lstTypeParameterString.clear();
    lstParameterHint1.clear();
    lstParameterHint2.clear();
}

Catalog LoadCatalogFile(const QString &path)
{
    Catalog catalog;
    QString error;
    if (!catalog.dmNet.DataModuleCreate(path, &error))
        throw ECatalogError(error);
    catalog.dmNet.LoadLocalParameterList(catalog);
    return catalog;
}
