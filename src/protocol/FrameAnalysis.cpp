#include "FrameAnalysis.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "ParamType.h"
#include "ValueConvert.h"

#include <QRegularExpression>
#include <algorithm>

namespace
{

const QString kStartError =
    QStringLiteral("Error command string,resolve fail,please check command string start and end mark.");
const QString kBuildError = QStringLiteral("Resolution protocol packet failure.");
const QString kUnescapedNote = QStringLiteral("escaped frame, analysed unescaped");

// The reference points into the vector and dies with the next node added to the same list. Callers
// may go on adding children to the node, but must finish with it before adding a sibling.
AnalysisNode &addNode(std::vector<AnalysisNode> &list, const QString &text)
{
    list.push_back(AnalysisNode{text, false, {}});
    return list.back();
}

AnalysisNode &addNode(AnalysisNode &parent, const QString &text)
{
    return addNode(parent.Children, text);
}

// Pads to two digits, so 10 becomes "0A".
QString hexByte(uint8_t b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// A field the split left empty or unreadable ends the build, as a short frame does.
qulonglong hexNumber(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 16);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal number").arg(text));
    return v;
}

// Text copied from the line is escaped, while the check unit covers the true frame. The true
// form is taken only when its check unit holds and the text is exactly its escaped form; any
// other bad frame is shown as it stands, with its error.
bool takeTrueFrame(const Catalog &catalog, const QString &given, TOnePackRecord &r)
{
    if (CheckFrame(catalog, r).crcOk)
        return false;
    const QString truly = ReceiveTransFormat(given);
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString compact = given;
    compact.remove(blanks);
    if (truly == compact)
        return false;
    TOnePackRecord t = ResolveOnePackRecord(catalog, truly);
    if (!CheckFrame(catalog, t).crcOk)
        return false;
    try {
        if (BytesToHex(SendTransFormatBytes(truly)) != compact)
            return false;
    } catch (const EConvertError &) {
        return false;
    }
    r = std::move(t);
    return true;
}

void buildAccessLayer(AnalysisNode &ap, const TOnePackRecord &r, bool unescaped)
{
    addNode(addNode(ap, QStringLiteral("Start signs: ") + r.StartFlag), QStringLiteral("Lenght: 1"));
    addNode(addNode(ap, QStringLiteral("Type of agreement: ") + r.AgreementType),
            QStringLiteral("Length: 1"));
    addNode(addNode(ap, QStringLiteral("Bearing type agreement: ") + r.ChildType),
            QStringLiteral("Length: 1"));
    addNode(addNode(ap, QStringLiteral("Data unit: ") + r.NetDataStr),
            QStringLiteral("Results: wait for deal..."));

    const QString received = hexByte(r.CheckCode[1]) + hexByte(r.CheckCode[0]);
    AnalysisNode &check = addNode(ap, QStringLiteral("Check unit: ") + received);
    addNode(check, QStringLiteral("Value: ") + QString::number(hexNumber(received)));
    addNode(check, QStringLiteral("Length: 2"));
    if (received == r.CrcCheckHex) {
        addNode(check, QStringLiteral("Results: OK"));
    } else {
        addNode(check, QStringLiteral("Results: Error(Reference value ") + r.CrcCheckHex + QLatin1Char(')'));
        check.Expanded = true;
    }
    if (unescaped) {
        addNode(check, kUnescapedNote);
        check.Expanded = true;
    }
    addNode(addNode(ap, QStringLiteral("End signs: ") + r.EndFlag), QStringLiteral("Length: 1"));
}

void buildNetworkLayer(const Catalog &catalog, AnalysisNode &np, const TOnePackRecord &r)
{
    AnalysisNode &site = addNode(np, QStringLiteral("Site No.: ") + r.SiteNum);
    addNode(site, QStringLiteral("Value: ") + QString::number(hexNumber(r.SiteNum)));
    addNode(site, QStringLiteral("Length: 4"));

    const QString equipment = QString::number(r.EquipmentNum);
    AnalysisNode &eq = addNode(np, QStringLiteral("Equipment No.: ") + equipment);
    addNode(eq, QStringLiteral("Value: ") + equipment);
    addNode(eq, QStringLiteral("Length: 1"));

    AnalysisNode &serial =
        addNode(np, QStringLiteral(" Package serial number:") +
                        QStringLiteral("%1").arg(r.SerialId, 4, 16, QLatin1Char('0')).toUpper());
    addNode(serial, QStringLiteral("Value: ") + QString::number(r.SerialId));
    addNode(serial, QStringLiteral("Length: 2"));
    if (CheckFrame(catalog, r).serialOk) {
        addNode(serial, QStringLiteral("Results: OK"));
    } else {
        addNode(serial, QStringLiteral("Results: Error"));
        serial.Expanded = true;
    }

    AnalysisNode &np2 = addNode(np, QStringLiteral("NP signs of interaction: ") + r.NPEachFlag);
    addNode(np2, QStringLiteral("Length: 1"));
    addNode(np2, QStringLiteral("Results: ") + GetNpEachFlag(r.NPEachFlag));

    addNode(addNode(np, QStringLiteral("Application Protocol logo: ") + r.ApplyFlag),
            QStringLiteral("Length: 1"));
    addNode(addNode(np, QStringLiteral("Data Unit: ") + r.MapDataStr),
            QStringLiteral("Results: Wait for Deal..."));
}

void buildApplicationLayer(const Catalog &catalog, AnalysisNode &map, const TOnePackRecord &r)
{
    AnalysisNode &command = addNode(map, QStringLiteral("Command logo: ") + r.OperateFlag);
    addNode(command, QStringLiteral("Length: 1"));
    addNode(command, QStringLiteral("Results: ") + r.AttributeName);

    AnalysisNode &response = addNode(map, QStringLiteral("Responses signs: ") + r.ResponseFlag);
    addNode(response, QStringLiteral("Length: 1"));
    addNode(response, QStringLiteral("Results: ") + catalog.GetResponseFlag(r.ResponseFlag));

    addNode(addNode(map, QStringLiteral("Data Unit: ") + r.ObjStr),
            QStringLiteral("Results: Wait for Deal..."));
}

// Parent first, then its children one level deeper. Expanded is ignored, so closed nodes are
// listed as well.
void appendLines(QStringList &out, const std::vector<AnalysisNode> &nodes, int depth)
{
    for (const AnalysisNode &n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) + n.Text;
        appendLines(out, n.Children, depth + 1);
    }
}

} // namespace

FrameAnalysis AnalyseFrame(const Catalog &catalog, const QString &text)
{
    FrameAnalysis result;
    const QString given = text.trimmed();
    TOnePackRecord r = ResolveOnePackRecord(catalog, given);
    if (r.StartFlag.isEmpty()) {
        result.Error = kStartError;
        return result;
    }
    result.Unescaped = takeTrueFrame(catalog, given, r);
    auto &roots = result.Roots;
    try {
        buildAccessLayer(addNode(roots, QStringLiteral("Access layer(AP)")), r, result.Unescaped);
        buildNetworkLayer(catalog, addNode(roots, QStringLiteral("Network layer(NP)")), r);
        buildApplicationLayer(catalog, addNode(roots, QStringLiteral("Application Layer(MAP)")), r);
    } catch (const EConvertError &) {
        result.Error = kBuildError;
        return result;
    }
    for (AnalysisNode &n : roots)
        n.Expanded = true;
    result.MapPackageStr = r.ObjStr;
    return result;
}

QStringList AnalysisLines(const std::vector<AnalysisNode> &roots)
{
    QStringList out;
    appendLines(out, roots, 0);
    return out;
}

std::vector<ObjectRow> ObjectTable(const Catalog &catalog, const QString &objHex,
                                   const QString &equipmentType, bool byCode)
{
    const CommPackList items = ResolveCommPack(catalog, objHex, equipmentType);
    QStringList keys;
    keys.reserve(int(items.size()));
    for (const auto &item : items)
        keys << item.ParamCode().right(3);
    if (byCode) {
        std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            return a.toUInt(nullptr, 16) < b.toUInt(nullptr, 16);
        });
    }

    std::vector<ObjectRow> rows;
    rows.reserve(keys.size() + 1);
    for (const QString &key : keys) {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const auto &item) { return item.ParamCode().endsWith(key); });
        const TCommPackInfo &item = *it;
        rows.push_back({item.Value(), item.Len(), QStringLiteral("0x") + item.ParamCode(), item.Name(),
                        item.DestContent().trimmed()});
    }
    rows.push_back({QStringLiteral("Count:") + QString::number(items.size()), {}, {}, {}, {}});
    return rows;
}

QString DescribeParameter(const Catalog &catalog, const QString &code)
{
    if (code.isEmpty())
        return {};
    const auto it = catalog.lstParamProperty.constFind(code);
    if (it == catalog.lstParamProperty.constEnd())
        return {};
    const TParameterRecord &rec = it.value();

    bool ok = false;
    const int type = rec.ParamType.toInt(&ok, 16);
    QString typeText;
    if (ok && paramTypeInfo(type).form == ValueForm::Enumeration) {
        for (const QString &entry : catalog.lstCodeNameParam.value(code))
            typeText += QLatin1Char(' ') + entry.mid(entry.indexOf(QLatin1Char('#')) + 1);
    } else if (ok) {
        typeText = ParamTypeDescription(type);
    }

    const QStringList parts{
        QStringLiteral("Code String: ") + code,
        QStringLiteral("Type(") + rec.ParamType + QStringLiteral("): ") + typeText,
        QStringLiteral("Unit(") + rec.ParamUnit + QStringLiteral("): ") + catalog.GetUnit(rec.ParamUnit),
        QStringLiteral("Set(") + rec.CanSet + QStringLiteral("): ") +
            (rec.CanSet == QLatin1String("01") ? QStringLiteral("Yes") : QStringLiteral("No")),
        QStringLiteral("Name: ") + rec.ParamName,
    };
    // Two line breaks between the parts, as the message box shows them.
    return parts.join(QStringLiteral("\n\n"));
}
