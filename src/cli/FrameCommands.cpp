/*
 * Turns one command of the frame analyser into lines of text. RunFrameCommand matches the name,
 * sees to the argument count and calls a helper, which normalises hex input, asks the library and
 * packs the answer into a CommandResult. Bad arguments leave as UsageError and unusable catalog
 * fields as EConvertError, while analyse and describe return their failure in the result's error.
 * CommandNeedsStore and CommandNeedsCatalog are to be asked first, as the helpers expect an open
 * store and loaded containers.
 */
#include "FrameCommands.h"

#include "Catalog.h"
#include "CatalogCsv.h"
#include "FrameAnalysis.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "HexDigit.h"
#include "LogoPasswordCommand.h"
#include "ParamType.h"
#include "PublicU.h"
#include "TLocalBase.h"
#include "ValueConvert.h"

#include <QFile>
#include <QSet>

namespace
{

const QString kTab = QStringLiteral("\t");

// The count has to match exactly, so surplus arguments are refused like missing ones. Callers
// index args afterwards without another check.
void requireArgs(const QString &command, const QStringList &args, qsizetype count, const char *form)
{
    if (args.size() != count)
        throw UsageError(QStringLiteral("usage: talvex-frame %1 %2").arg(command, QLatin1String(form)));
}

// Hex arguments are taken in either case; the library works on upper-case text.
QString hexArg(const QString &text)
{
    return text.trimmed().toUpper();
}

// Trims and upper-cases before the test, so ' a1' becomes 'A1', while 'A' and 'G1' throw. The
// message quotes the text as typed.
QString twoHexDigits(const QString &text, const char *what)
{
    const QString t = hexArg(text);
    // The size test comes first because t[0] and t[1] exist only once two characters are certain.
    if (t.size() != 2 || hexPair(t[0], t[1]) < 0)
        throw UsageError(
            QStringLiteral("%1 must be two hex digits, not '%2'").arg(QLatin1String(what), text));
    return t;
}

// Returns a reference into the catalog's container, not a copy, so it must not be kept across a
// reload.
const TParameterRecord &catalogRow(const Catalog &catalog, const QString &code)
{
    const auto it = catalog.lstParamProperty.constFind(hexArg(code));
    if (it == catalog.lstParamProperty.constEnd())
        throw UsageError(QStringLiteral("parameter %1 is not in the catalog").arg(code));
    return *it;
}

// Reads a catalog field as a signed base-16 number: '0C' gives 12, empty text throws. No range is
// applied, so a caller that needs a byte checks for it.
int hexField(const QString &text, const char *what)
{
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    if (!ok)
        throw EConvertError(
            QStringLiteral("catalog %1 '%2' is not hexadecimal").arg(QLatin1String(what), text));
    return v;
}

QString byteHex(uint8_t b)
{
    return BytesToHex(&b, 1);
}

// Serial and equipment numbers are printed in decimal, the two check bytes as separate hex pairs,
// the other fields as the record holds them.
CommandResult splitCommand(Catalog &catalog, const QString &hex)
{
    const TOnePackRecord r = ResolveOnePackRecord(catalog, hexArg(hex));
    return {{
                QStringLiteral("StartFlag: ") + r.StartFlag,
                QStringLiteral("AgreementType: ") + r.AgreementType,
                QStringLiteral("ChildType: ") + r.ChildType,
                QStringLiteral("NetDataStr: ") + r.NetDataStr,
                QStringLiteral("SiteNum: ") + r.SiteNum,
                QStringLiteral("EquipmentNum: ") + QString::number(r.EquipmentNum),
                QStringLiteral("SerialId: ") + QString::number(r.SerialId),
                QStringLiteral("NPEachFlag: ") + r.NPEachFlag,
                QStringLiteral("ApplyFlag: ") + r.ApplyFlag,
                QStringLiteral("MapDataStr: ") + r.MapDataStr,
                QStringLiteral("OperateFlag: ") + r.OperateFlag,
                QStringLiteral("AttributeName: ") + r.AttributeName,
                QStringLiteral("ResponseFlag: ") + r.ResponseFlag,
                QStringLiteral("ObjStr: ") + r.ObjStr,
                QStringLiteral("CrcCheckHex: ") + r.CrcCheckHex,
                QStringLiteral("CheckCode: ") + byteHex(r.CheckCode[0]) + QLatin1Char(' ') +
                    byteHex(r.CheckCode[1]),
                QStringLiteral("EndFlag: ") + r.EndFlag,
            },
            {}};
}

// Arguments arrive as TYPE then OBJHEX, but the library takes the object list first. An object's
// error hint is just the sixth column of its line and does not set the result's error.
CommandResult resolveCommand(Catalog &catalog, const QStringList &args)
{
    CommandResult result;
    for (const auto &item : ResolveCommPack(catalog, hexArg(args[1]), twoHexDigits(args[0], "TYPE"))) {
        result.lines << QStringList{item.ParamCode(),
                                    item.Len(),
                                    item.Name(),
                                    item.DestContent(),
                                    QString::number(item.AlertLevel()),
                                    item.ErrorHint()}
                            .join(kTab);
    }
    return result;
}

// Options may come in any order and a repeated one keeps its last value, so the checks for missing
// ones wait until the loop has ended.
CommandResult composeCommand(const QStringList &args)
{
    // The frame's serial number comes from the counter given, not from a client's session.
    SessionState session;
    TLocalBase composer(session);
    QString command;
    // Flags are needed because these two values go straight into the composer. The command needs
    // none: twoHexDigits never returns empty text, so an empty command means the option was
    // absent.
    bool haveSite = false;
    bool haveEquipment = false;
    int counter = 0;
    QString objects;
    // Moves i onto the value, so the loop's own increment then steps past it: for '--counter 5' at
    // index 0, i becomes 1 here and the loop goes on at 2. An option in last place throws before
    // the list is overrun.
    const auto value = [&](qsizetype &i) {
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(args[i]));
        return args[++i];
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--site")) {
            composer.OperateSiteNumber = hexArg(value(i));
            haveSite = true;
        } else if (a == QLatin1String("--equipment")) {
            composer.OperateEquipmentNumber = twoHexDigits(value(i), "--equipment");
            haveEquipment = true;
        } else if (a == QLatin1String("--command")) {
            command = twoHexDigits(value(i), "--command");
        } else if (a == QLatin1String("--counter")) {
            bool ok = false;
            // Held in a variable because the call advances i and the message needs the text again.
            // Zero is allowed; a negative number or one too large for int is refused.
            const QString n = value(i);
            counter = n.toInt(&ok);
            if (!ok || counter < 0)
                throw UsageError(QStringLiteral("--counter must be a number, not '%1'").arg(n));
        } else if (a.startsWith(QLatin1String("--")) || !objects.isEmpty()) {
            // Reached by an unknown option and also by a second bare argument, which would
            // otherwise replace the first object hex unnoticed.
            throw UsageError(QStringLiteral("unexpected argument '%1'").arg(a));
        } else {
            objects = hexArg(a);
        }
    }
    if (!haveSite || !haveEquipment || command.isEmpty())
        throw UsageError(QStringLiteral("usage: talvex-frame compose --site DIGITS --equipment HEX "
                                        "--command HEX [--counter N] [OBJHEX]"));
    if (composer.OperateSiteNumber.size() > 8)
        throw UsageError(QStringLiteral("--site has at most eight hex digits"));
    // Must be set before the frame is built, as its serial number comes from this session. Without
    // --counter it is 0.
    session.HandPackFlagNumber = counter;
    return {{composer.CombinationDataPackage(command, objects)}, {}};
}

// Rows come from the store through dmNet, not from the loaded containers, so a NULL shows as an
// empty column.
CommandResult catalogCommand(Catalog &catalog, const QString &table)
{
    CommandResult result;
    for (const QStringList &row : catalog.dmNet.TableRows(table))
        result.lines << row.join(kTab);
    return result;
}

CommandResult showCommand(Catalog &catalog, const QStringList &args)
{
    const QString code = hexArg(args[0]);
    const TParameterRecord &rec = catalogRow(catalog, code);
    uint8_t alert = 0;
    // The call fills alert, so it has a statement of its own: joined with the return below, alert
    // might be read before it was set, because C++ leaves the order of + operands open.
    const QString text = FromAscToNormal(catalog, code, hexArg(args[1]), hexField(rec.ParamType, "ParamType"),
                                         alert, rec.ParamUnit);
    return {{text + kTab + QString::number(alert)}, {}};
}

// The catalog row supplies type, unit and length. The text goes on as typed, without trimming or
// upper-casing, because it is a value and not hex.
CommandResult encodeCommand(Catalog &catalog, const QStringList &args)
{
    const QString code = hexArg(args[0]);
    const TParameterRecord &rec = catalogRow(catalog, code);
    const int lenByte = hexField(rec.Len, "Len");
    // The length is one byte; a wider number would overflow the subtraction.
    if (lenByte < 0 || lenByte > 0xFF)
        throw EConvertError(QStringLiteral("catalog Len '%1' is not one byte").arg(rec.Len));
    // The stored length is three more than the one the encoder is given: a Len of '05' leaves 2,
    // 'FF' leaves 252.
    const int len = lenByte - 3;
    return {
        {FromNormalToASC(catalog, code, args[1], hexField(rec.ParamType, "ParamType"), rec.ParamUnit, len)},
        {}};
}

// TYPE is decimal here, so '10' means ten. A hint is an ordinary answer like 'accepted': both are
// printed as lines and neither sets the error.
CommandResult hintCommand(Catalog &catalog, const QStringList &args)
{
    bool ok = false;
    const int type = args[1].toInt(&ok, 10);
    if (!ok)
        throw UsageError(QStringLiteral("TYPE must be a decimal number, not '%1'").arg(args[1]));
    QString hint;
    if (AnalysisParameterHint(catalog.lstParameterHint1, hexArg(args[0]), type, hint, args[2]))
        return {{hint}, {}};
    return {{QStringLiteral("accepted")}, {}};
}

// Passes on both the layers and the error text, so a frame that fails part-way can still show what
// was analysed.
CommandResult analyseCommand(Catalog &catalog, const QString &hex)
{
    const FrameAnalysis analysis = AnalyseFrame(catalog, hexArg(hex));
    return {AnalysisLines(analysis.Roots), analysis.Error};
}

// Takes args by value because the option is removed from the list wherever it stands. Only then
// can the count be checked, which is why RunFrameCommand leaves that to this helper.
CommandResult objectsCommand(Catalog &catalog, QStringList args)
{
    const bool byCode = args.removeAll(QStringLiteral("--by-code")) > 0;
    requireArgs(QStringLiteral("objects"), args, 2, "TYPE OBJHEX [--by-code]");
    CommandResult result;
    for (const ObjectRow &row : ObjectTable(catalog, hexArg(args[1]), twoHexDigits(args[0], "TYPE"), byCode))
        result.lines << QStringList{row.Object, row.Length, row.Code, row.Name, row.Content}.join(kTab);
    return result;
}

// An empty description is the sign for an unknown code. It is returned as an error, not thrown as
// in catalogRow; main ends with status 2 either way.
CommandResult describeCommand(Catalog &catalog, const QString &code)
{
    const QString text = DescribeParameter(catalog, hexArg(code));
    if (text.isEmpty())
        return {{}, QStringLiteral("parameter %1 is not in the catalog").arg(code)};
    return {{text}, {}};
}

CommandResult catalogImportCommand(Catalog &catalog, const QStringList &args)
{
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QStringLiteral("cannot read %1: %2").arg(args[1], file.errorString()));
    const QString csv = QString::fromUtf8(file.readAll());
    // The predicate lets the importer ask whether a parameter type is one that paramTypeInfo
    // knows.
    const int rows =
        ImportCatalogCsv(catalog.dmNet, args[0], csv, [](int type) { return paramTypeInfo(type).known; });
    return {{QStringLiteral("%1: %2 rows imported").arg(args[0]).arg(rows)}, {}};
}

// The table travels as one entry of lines with its inner line ends kept, not as one entry per row.
CommandResult catalogExportCommand(Catalog &catalog, const QString &table)
{
    QString csv = ExportCatalogCsv(catalog.dmNet, table);
    csv.chop(1); // each printed line gets its own line end
    return {{csv}, {}};
}

} // namespace

// A loaded catalog implies an open store, so the first test covers those commands; import and
// export need the store alone.
bool CommandNeedsStore(const QString &command)
{
    return CommandNeedsCatalog(command) || command == QLatin1String("catalog-import") ||
           command == QLatin1String("catalog-export");
}

// The set names the exceptions, so any other name, even an unknown one, gives true. A new command
// has its catalog loaded unless it is added here.
bool CommandNeedsCatalog(const QString &command)
{
    static const QSet<QString> plain{QStringLiteral("crc"), QStringLiteral("escape"),
                                     QStringLiteral("unescape"), QStringLiteral("compose"),
                                     QStringLiteral("logo-password"),
                                     // these replace or copy a table, whatever the rest holds
                                     QStringLiteral("catalog-import"), QStringLiteral("catalog-export")};
    return !plain.contains(command);
}

// Names are compared exactly, with case. The count is checked before args is indexed, except for
// logo-password, compose and objects, whose helpers get the list unchecked.
CommandResult RunFrameCommand(Catalog &catalog, const QString &command, const QStringList &args)
{
    if (command == QLatin1String("logo-password"))
        return LogoPasswordCommand(args);
    if (command == QLatin1String("crc")) {
        requireArgs(command, args, 1, "HEX");
        return {{GetCRC16(hexArg(args[0]))}, {}};
    }
    if (command == QLatin1String("escape")) {
        requireArgs(command, args, 1, "HEX");
        // The escaping call also wants a byte buffer and a length; both are dropped here and the
        // returned text is the result.
        uint8_t buf[SendBufSize];
        int len = 0;
        return {{SendTransFormatBuf(hexArg(args[0]), buf, len)}, {}};
    }
    if (command == QLatin1String("unescape")) {
        requireArgs(command, args, 1, "HEX");
        return {{ReceiveTransFormat(args[0])}, {}};
    }
    if (command == QLatin1String("catalog")) {
        requireArgs(command, args, 1, "TABLE");
        return catalogCommand(catalog, args[0]);
    }
    if (command == QLatin1String("catalog-import")) {
        requireArgs(command, args, 2, "TABLE FILE.csv");
        return catalogImportCommand(catalog, args);
    }
    if (command == QLatin1String("catalog-export")) {
        requireArgs(command, args, 1, "TABLE");
        return catalogExportCommand(catalog, args[0]);
    }
    if (command == QLatin1String("split")) {
        requireArgs(command, args, 1, "HEX");
        return splitCommand(catalog, args[0]);
    }
    if (command == QLatin1String("resolve")) {
        requireArgs(command, args, 2, "TYPE OBJHEX");
        return resolveCommand(catalog, args);
    }
    if (command == QLatin1String("show")) {
        requireArgs(command, args, 2, "CODE VALUEHEX");
        return showCommand(catalog, args);
    }
    if (command == QLatin1String("encode")) {
        requireArgs(command, args, 2, "CODE TEXT");
        return encodeCommand(catalog, args);
    }
    if (command == QLatin1String("hint")) {
        requireArgs(command, args, 3, "CODE TYPE VALUE");
        return hintCommand(catalog, args);
    }
    if (command == QLatin1String("compose"))
        return composeCommand(args);
    if (command == QLatin1String("analyse")) {
        requireArgs(command, args, 1, "HEX");
        return analyseCommand(catalog, args[0]);
    }
    if (command == QLatin1String("objects"))
        return objectsCommand(catalog, args);
    if (command == QLatin1String("describe")) {
        requireArgs(command, args, 1, "CODE");
        return describeCommand(catalog, args[0]);
    }
    throw UsageError(QStringLiteral("unknown command '%1' (see --help)").arg(command));
}

QString FrameUsage()
{
    return QStringLiteral(
        "Usage: talvex-frame [--database PATH] COMMAND ARGS...\n"
        "Frame analyser: one result per line on stdout; errors on stderr, exit status 2 for bad input.\n"
        "\n"
        "  crc HEX                       CRC-16 of the bytes, four hex digits\n"
        "  escape HEX                    escaped form of a true frame\n"
        "  unescape HEX                  true frame of a received (escaped) frame\n"
        "  catalog TABLE                 every row of a catalog table, columns TAB-separated\n"
        "  catalog-import TABLE FILE.csv replaces a catalog table by the rows of a CSV file (header line\n"
        "                                naming the columns, as mdb-export writes it); checked first,\n"
        "                                the store is unchanged on any error\n"
        "  catalog-export TABLE          the table as CSV in the same form\n"
        "  split HEX                     the fields of a true frame, one 'Name: value' per line\n"
        "  resolve TYPE OBJHEX           resolved objects: code, length, name, value, alert, error\n"
        "  analyse HEX                   layer analysis of a true frame\n"
        "  objects TYPE OBJHEX [--by-code]  object table of an object list\n"
        "  describe CODE                 catalog description of a parameter\n"
        "  show CODE VALUEHEX            display text and alert level of a value\n"
        "  encode CODE TEXT              value hex of a typed text\n"
        "  hint CODE TYPE VALUE          'accepted' or the hint text of the value-range rule\n"
        "  compose --site DIGITS --equipment HEX --command HEX [--counter N] [OBJHEX]\n"
        "                                true command frame (confirmation: OBJHEX is the serial field)\n"
        "  logo-password [--date yyyy-mm-dd] --key KEY\n"
        "                                login logo password of the day (default today); KEY is\n"
        "                                LogoKey of section Set in ClientConfig.ini\n"
        "\n"
        "  --version                     the program's version\n"
        "  --database PATH               catalog store (default LocalData.db in the working folder,\n"
        "                                created from the built-in seed when missing)\n"
        "  TYPE is two hex digits except for hint, where it is decimal.\n");
}
