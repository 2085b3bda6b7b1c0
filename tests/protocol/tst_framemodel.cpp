/*
 * Checks both directions of the hex frame path. CombinationDataPackage builds frames from a
 * SessionState, ResolveOnePackRecord splits a frame into fields for CheckFrame to judge, and
 * ResolveCommPack turns the object section into named, displayed records with a Catalog. Frames
 * are hex text, two digits a byte, with multi-byte numbers low byte first. Further tests change or
 * swap catalogs and resolve the same object again, so that an answer remembered from the earlier
 * content would show, or check that texts handed out survive later answers. Tests that alter the
 * shared catalog put the changed tables back at the end.
 */
#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "ProtocolTests.h"
#include "TLocalBase.h"

#include <QTest>
#include <vector>

// The slots share one m_catalog and run in the order declared. A test that edits a table first
// copies it and assigns the copy back as its last step; a new test that edits the catalog must do
// the same, or the slots after it see its changes.
class TestFrameModel : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void splitIdentificationFrame();
    // QtTest pairs this slot with siteNumber by the _data suffix and runs siteNumber once for each
    // row; renaming one without the other breaks the pair.
    void siteNumber_data();
    void siteNumber();
    void splitStopsAtFault_data();
    void splitStopsAtFault();
    void composeQuery();
    void composeCounter_data();
    void composeCounter();
    void composeConfirmation();
    void composeCounterPerSession();
    void composeRefusesNonHex();
    void resolveIdentificationObjects();
    void resolveFaults_data();
    void resolveFaults();
    void resolveErrorDigit();
    void resolveOtherTypeCode();
    void searchNameAndContent();
    void resolveFollowsCatalogChanges();
    void catalogsKeptApart_data();
    void catalogsKeptApart();
    void catalogReplacedInPlace();
    void repeatFollowsValueTables_data();
    void repeatFollowsValueTables();
    void repeatTextsStandAlone();
    void valueNamesFollowTheValue();
    void recordTextsOfOneAnswerStandAlone_data();
    void recordTextsOfOneAnswerStandAlone();
    void copiesOutliveTheirList();
    void npEachFlag_data();
    void npEachFlag();
    void frameChecks_data();
    void frameChecks();
};

namespace
{

// A frame with the given inside (protocol type to the last object), CRC and flags added.
QString frameOf(const QString &inside)
{
    // GetCRC16 gives four digits with the high byte first, while the frame carries the low byte
    // first, so the halves are swapped: 8048 is sent as 4880. The CRC covers only the inside, not
    // the two 7E flags.
    const QString crc = GetCRC16(inside);
    return QStringLiteral("7E") + inside + crc.mid(2) + crc.left(2) + QStringLiteral("7E");
}

// Four objects, each a length byte, a two-byte code with the low byte first, then the value. The
// length counts itself and the code: 1B is 27 bytes, which is 1 for the length, 2 for code 0022
// and 24 for the value, so the first of the 25 zero bytes still belongs to the code.
QString identificationObjects()
{
    return QStringLiteral("04030000") + QStringLiteral("1B22") + QString(50, QLatin1Char('0')) +
           QStringLiteral("0701010000000004020100");
}

} // namespace

// QtTest calls this before the other slots and skips them all if it fails, so they can rely on a
// filled m_catalog.
void TestFrameModel::initTestCase()
{
    QString error;
    QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
}

void TestFrameModel::splitIdentificationFrame()
{
    const TOnePackRecord r = ResolveOnePackRecord(m_catalog, kIdentificationFrame);
    QCOMPARE(r.StartFlag, QStringLiteral("7E"));
    QCOMPARE(r.AgreementType, QStringLiteral("03"));
    QCOMPARE(r.ChildType, QStringLiteral("01"));
    // Six digits are cut at each end: 7E, 03 and 01 in front, the two CRC bytes and 7E behind.
    QCOMPARE(r.NetDataStr, kIdentificationFrame.mid(6, kIdentificationFrame.size() - 12));
    QCOMPARE(r.SiteNum, QStringLiteral("12345678"));
    // EquipmentNum is cast because QCOMPARE needs the same type on both sides; the byte FF reads
    // as 255.
    QCOMPARE(int(r.EquipmentNum), 255);
    QCOMPARE(r.SerialId, 1);
    QCOMPARE(r.NPEachFlag, QStringLiteral("80"));
    QCOMPARE(r.ApplyFlag, QStringLiteral("01"));
    QCOMPARE(r.MapDataStr, QStringLiteral("02FF") + identificationObjects());
    QCOMPARE(r.OperateFlag, QStringLiteral("02"));
    QCOMPARE(r.AttributeName, QStringLiteral("Query"));
    QCOMPARE(r.ResponseFlag, QStringLiteral("FF"));
    QCOMPARE(r.ObjStr, identificationObjects());
    // CrcCheckHex spells the CRC high byte first, while CheckCode keeps the order of the frame, so
    // 8048 stands beside 0x48, 0x80.
    QCOMPARE(r.CrcCheckHex, QStringLiteral("8048"));
    QCOMPARE(int(r.CheckCode[0]), 0x48);
    QCOMPARE(int(r.CheckCode[1]), 0x80);
    QCOMPARE(r.EndFlag, QStringLiteral("7E"));
    QVERIFY(CheckFrame(m_catalog, r).crcOk);

    // ObjStr from the split is the direct input of ResolveCommPack, so this joins the two steps.
    // The codes come out with the high byte first: the frame's 0300 becomes 0003.
    QStringList codes;
    for (const auto &item : ResolveCommPack(m_catalog, r.ObjStr, QStringLiteral("01")))
        codes << item.ParamCode();
    QCOMPARE(codes, (QStringList{"0003", "0022", "0101", "0102"}));
}

void TestFrameModel::siteNumber_data()
{
    QTest::addColumn<QString>("siteBytes");
    QTest::addColumn<QString>("siteNum");
    QTest::newRow("zero") << "00000000"
                          << "0";
    // Reversing 00000100 gives 00010000. Only the leading zeros go, which leaves 10000.
    QTest::newRow("inner zeros kept") << "00000100"
                                      << "10000";
    QTest::newRow("little-endian") << "78563412"
                                   << "12345678";
    QTest::newRow("top byte") << "000000A0"
                              << "A0000000";
}

// After the site bytes the inside holds equipment 01, serial 0100, flags 00 and 01, operation 02,
// response 00 and one byte of objects. The CRC is checked too, so a wrong site number cannot be
// blamed on a damaged frame.
void TestFrameModel::siteNumber()
{
    QFETCH(QString, siteBytes);
    QFETCH(QString, siteNum);
    const TOnePackRecord r =
        ResolveOnePackRecord(m_catalog, frameOf("0101" + siteBytes + "0101000001020000"));
    QCOMPARE(r.SiteNum, siteNum);
    QVERIFY(CheckFrame(m_catalog, r).crcOk);
}

// Each row breaks the frame a little further along, and the split must keep what it read before
// the fault and fill nothing after it.
void TestFrameModel::splitStopsAtFault_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("lastFilled"); // name of the last field that holds a value
    QTest::newRow("no start flag") << QStringLiteral("01") + kIdentificationFrame.mid(2) << "";
    QTest::newRow("flag only") << "7E"
                               << "StartFlag";
    QTest::newRow("three bytes") << "7E0301"
                                 << "ChildType";
    // ZZ stands where the equipment byte belongs, so the site number before it is kept and the
    // serial 0100 after it is not read.
    QTest::newRow("equipment byte not hex") << "7E030178563412ZZ010080"
                                            << "SiteNum";
    // The frame ends right after the response byte, with no objects, CRC or end flag. Although 02
    // and 00 are present, the operation and response fields stay empty.
    QTest::newRow("no room for the objects") << "7E030178563412FF010080010200"
                                             << "ApplyFlag";
    // The pair 0X is the response byte. The text can still be cut into fields up to the objects,
    // but the CRC fields and the end flag stay empty even though the frame ends in 7E.
    QTest::newRow("bad pair inside the CRC span") << "7E030178563412FF01008001020X0403000000007E"
                                                  << "ObjStr";
}

void TestFrameModel::splitStopsAtFault()
{
    QFETCH(QString, frame);
    QFETCH(QString, lastFilled);
    const TOnePackRecord r = ResolveOnePackRecord(m_catalog, frame);
    // The entries stand in the order in which the fields are expected to fill. The two numbers
    // count as filled when they are not zero, so a row that reaches them needs a non-zero
    // equipment byte and serial, such as FF and 0100.
    const QList<QPair<QString, bool>> filled = {
        {"StartFlag", !r.StartFlag.isEmpty()},
        {"AgreementType", !r.AgreementType.isEmpty()},
        {"ChildType", !r.ChildType.isEmpty()},
        {"NetDataStr", !r.NetDataStr.isEmpty()},
        {"SiteNum", !r.SiteNum.isEmpty()},
        {"EquipmentNum", r.EquipmentNum != 0},
        {"SerialId", r.SerialId != 0},
        {"NPEachFlag", !r.NPEachFlag.isEmpty()},
        {"ApplyFlag", !r.ApplyFlag.isEmpty()},
        {"MapDataStr", !r.MapDataStr.isEmpty()},
        {"OperateFlag", !r.OperateFlag.isEmpty()},
        {"ResponseFlag", !r.ResponseFlag.isEmpty()},
        {"ObjStr", !r.ObjStr.isEmpty()},
        {"CrcCheckHex", !r.CrcCheckHex.isEmpty()},
        {"CheckCode", r.CheckCode[0] || r.CheckCode[1]},
        {"EndFlag", !r.EndFlag.isEmpty()},
    };
    // Keeps the name of the last filled entry, so any field filled beyond the fault changes the
    // result. A gap before that entry would not show here.
    QString last;
    for (const auto &[name, isFilled] : filled) {
        if (isFilled)
            last = name;
    }
    QCOMPARE(last, lastFilled);
    // A partly filled record must never pass the CRC check, whatever its empty fields compare to.
    QVERIFY(!CheckFrame(m_catalog, r).crcOk);
}

// A new session counts from 0, so the first command carries serial 1, written 0100. The composer
// adds 80, 01 and the response byte FF by itself; the caller gives only the operation and the
// objects.
void TestFrameModel::composeQuery()
{
    SessionState session;
    TLocalBase composer(session);
    composer.OperateSiteNumber = QStringLiteral("12345678");
    composer.OperateEquipmentNumber = QStringLiteral("01");
    const QString frame = composer.CombinationDataPackage(QStringLiteral("02"), QStringLiteral("04030000"));
    QCOMPARE(frame, frameOf(QStringLiteral("010178563412010100800102FF04030000")));
    QCOMPARE(session.HandPackFlagNumber, 1);

    // What the booster would see: a clean command frame.
    const TOnePackRecord r = ResolveOnePackRecord(m_catalog, frame);
    const FrameChecks checks = CheckFrame(m_catalog, r);
    QVERIFY(checks.crcOk);
    QVERIFY(checks.serialOk);
    QCOMPARE(r.SiteNum, QStringLiteral("12345678"));

    // The short number 10000 is padded to eight digits before its bytes are reversed, giving
    // 00000100. The second frame of the same session has serial 2, written 0200, and an empty
    // object text is accepted.
    composer.OperateSiteNumber = QStringLiteral("10000");
    QVERIFY(composer.CombinationDataPackage("02", "").startsWith("7E010100000100010200"));
}

// The counter is raised before use, so the serial in the frame equals the counter afterwards.
// Command serials run from 1 to 5FFF: from 5FFE the next is 5FFF, sent as FF5F, and from 5FFF it
// is 1 again, never 0.
void TestFrameModel::composeCounter_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("serialField");
    QTest::addColumn<int>("after");
    QTest::newRow("first frame") << 0 << "0100" << 1;
    QTest::newRow("last before wrap") << 0x5FFE << "FF5F" << 0x5FFF;
    QTest::newRow("wraps to 1") << 0x5FFF << "0100" << 1;
    QTest::newRow("beyond the range wraps too") << 0x7000 << "0100" << 1;
}

void TestFrameModel::composeCounter()
{
    QFETCH(int, before);
    QFETCH(QString, serialField);
    QFETCH(int, after);
    SessionState session;
    TLocalBase composer(session);
    composer.OperateSiteNumber = QStringLiteral("1");
    composer.OperateEquipmentNumber = QStringLiteral("00");
    session.HandPackFlagNumber = before;
    const QString frame = composer.CombinationDataPackage(QStringLiteral("03"), QString());
    // The serial starts at digit 16, after 7E, two type bytes, four site bytes and one equipment
    // byte: eight bytes of two digits.
    QCOMPARE(frame.mid(16, 4), serialField);
    QCOMPARE(session.HandPackFlagNumber, after);
}

// For operation 01 the second argument is not an object list but the serial to be confirmed, in
// frame order. 0180 goes into the serial field unchanged and reads back as 0x8001. The session's
// own counter must stay at 41, since a confirmation uses up no number.
void TestFrameModel::composeConfirmation()
{
    SessionState session;
    TLocalBase composer(session);
    composer.OperateSiteNumber = QStringLiteral("12345678");
    composer.OperateEquipmentNumber = QStringLiteral("01");
    session.HandPackFlagNumber = 41;
    const QString frame = composer.CombinationDataPackage(QStringLiteral("01"), QStringLiteral("0180"));
    QCOMPARE(frame, frameOf(QStringLiteral("01017856341201018000010100")));
    QCOMPARE(session.HandPackFlagNumber, 41);
    const TOnePackRecord r = ResolveOnePackRecord(m_catalog, frame);
    QCOMPARE(r.SerialId, 0x8001);
    QCOMPARE(r.OperateFlag, QStringLiteral("01"));
}

// The serial number runs on per session: composers of one session share it, another session
// counts on its own.
void TestFrameModel::composeCounterPerSession()
{
    SessionState first, second;
    TLocalBase a(first), b(first), c(second);
    for (TLocalBase *composer : {&a, &b, &c}) {
        composer->OperateSiteNumber = QStringLiteral("1");
        composer->OperateEquipmentNumber = QStringLiteral("00");
    }
    // Starting the first session at 6 makes the sharing visible: a sends 7 and b sends 8, while c,
    // on the untouched second session, sends 1.
    first.HandPackFlagNumber = 6;
    QCOMPARE(a.CombinationDataPackage("02", QString()).mid(16, 4), QStringLiteral("0700"));
    QCOMPARE(b.CombinationDataPackage("02", QString()).mid(16, 4), QStringLiteral("0800"));
    QCOMPARE(c.CombinationDataPackage("02", QString()).mid(16, 4), QStringLiteral("0100"));
    QCOMPARE(first.HandPackFlagNumber, 8);
    QCOMPARE(second.HandPackFlagNumber, 1);
}

// The equipment number 0Z is not hex, so composing throws instead of returning a frame with a bad
// byte in it.
void TestFrameModel::composeRefusesNonHex()
{
    SessionState session;
    TLocalBase composer(session);
    composer.OperateSiteNumber = QStringLiteral("12345678");
    composer.OperateEquipmentNumber = QStringLiteral("0Z");
    QVERIFY_THROWS_EXCEPTION(EConvertError, composer.CombinationDataPackage("02", "040300"));
}

void TestFrameModel::resolveIdentificationObjects()
{
    // The 27-byte object is spelled out as 1B, code 2200, the letters 4142 and 22 zero bytes,
    // which makes 1 + 2 + 24.
    const QString objects = QStringLiteral("04030005") + QStringLiteral("1B2200") + QStringLiteral("4142") +
                            QString(44, QLatin1Char('0')) + QStringLiteral("07010178563412") +
                            QStringLiteral("04020107");
    const CommPackList items = ResolveCommPack(m_catalog, objects, QStringLiteral("01"));
    QCOMPARE(items.size(), size_t(4));
    const TCommPackInfo &type = items[0];
    // Value is the whole object text with length and code, and SourceContent only the bytes after
    // the code. Len is decimal text, so 1B appears as 27 below.
    QCOMPARE(type.Value(), QStringLiteral("04030005"));
    QCOMPARE(type.Len(), QStringLiteral("4"));
    QCOMPARE(type.ParamCode(), QStringLiteral("0003"));
    QCOMPARE(type.Name(), QStringLiteral("Equipment Type"));
    QCOMPARE(type.SourceContent(), QStringLiteral("05"));
    QCOMPARE(type.DestContent(), QStringLiteral("5"));
    QCOMPARE(type.ErrorHint(), QString());
    QCOMPARE(items[1].Len(), QStringLiteral("27"));
    // The display ends where the zero bytes begin: 41 and 42 give AB with no padding behind.
    QCOMPARE(items[1].DestContent(), QStringLiteral("AB"));
    QCOMPARE(items[2].Name(), QStringLiteral("Station No."));
    QCOMPARE(items[2].DestContent(), QStringLiteral("12345678"));
    QCOMPARE(items[3].DestContent(), QStringLiteral("7"));
}

// Faults fall into three kinds: a length that is too small discards the whole list, a fault
// further into an object ends the walk but keeps earlier items, and an unknown code with a value
// is only skipped.
void TestFrameModel::resolveFaults_data()
{
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QStringList>("codes");
    // An object needs at least 3 bytes, one for the length and two for the code. The length 02
    // therefore voids the list, and even the good 0003 in front of it is lost.
    QTest::newRow("length below 3 voids the list") << "04030005"
                                                      "02010100"
                                                   << QStringList{};
    QTest::newRow("length 0 at the end voids the list") << "04030005"
                                                           "00"
                                                        << QStringList{};
    // A good object follows the bad one on purpose. If the walk went on after ZZ, 0003 would
    // appear twice.
    QTest::newRow("bad value keeps the items before") << "04030005"
                                                         "040201ZZ"
                                                         "04030001"
                                                      << QStringList{"0003"};
    QTest::newRow("bad length keeps the items before") << "04030005"
                                                          "ZZ"
                                                       << QStringList{"0003"};
    // The length says 7 bytes, but with the length byte itself only 6 are there: 07, 0101 and
    // 785634.
    QTest::newRow("truncated last object dropped") << "04030005"
                                                      "070101785634"
                                                   << QStringList{"0003"};
    // Length 3 passes the length rule but leaves no value bytes to convert. The walk stops there,
    // so the last object is not reached, unlike after code 9999 below, which has a value.
    QTest::newRow("unnamed object that cannot convert ends it") << "04030005"
                                                                   "039505" // 0595 is not named for type 01
                                                                   "04030001"
                                                                << QStringList{"0003"};
    QTest::newRow("unknown code left out") << "04999900" << QStringList{};
    QTest::newRow("unknown code skipped, rest kept") << "04999900"
                                                        "04030005"
                                                     << QStringList{"0003"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestFrameModel::resolveFaults()
{
    QFETCH(QString, objects);
    QFETCH(QStringList, codes);
    QStringList got;
    for (const auto &item : ResolveCommPack(m_catalog, objects, QStringLiteral("01")))
        got << item.ParamCode();
    QCOMPARE(got, codes);
}

// The bytes 01 and 31 form 3101. The top digit 3 is the error digit and is taken off, so the code
// is 0101 with the text of error 3 as hint. The value is still shown, marked by a trailing
// exclamation mark, and Value keeps the digits as received.
void TestFrameModel::resolveErrorDigit()
{
    const CommPackList items =
        ResolveCommPack(m_catalog, QStringLiteral("07013178563412"), QStringLiteral("01"));
    QCOMPARE(items.size(), size_t(1));
    QCOMPARE(items[0].ParamCode(), QStringLiteral("0101"));
    QCOMPARE(items[0].ErrorHint(), m_catalog.GetCommError(QStringLiteral("3")));
    QVERIFY(!items[0].ErrorHint().isEmpty());
    QCOMPARE(items[0].DestContent(), QStringLiteral("12345678!"));
    QCOMPARE(items[0].Value(), QStringLiteral("07013178563412"));
}

// The same two objects are resolved for two type codes. For type 03 the first has no name and
// drops out while the second still resolves; for type 11 both remain.
void TestFrameModel::resolveOtherTypeCode()
{
    // 0170 is named for types 01, 02 and 11 only.
    const QString objects = QStringLiteral("04700101") + QStringLiteral("04030005");
    QStringList forOther;
    for (const auto &item : ResolveCommPack(m_catalog, objects, QStringLiteral("03")))
        forOther << item.ParamCode();
    QCOMPARE(forOther, QStringList{"0003"});
    const CommPackList forOwn = ResolveCommPack(m_catalog, objects, QStringLiteral("11"));
    QCOMPARE(forOwn.size(), size_t(2));
    QCOMPARE(forOwn[0].Name(), QStringLiteral("VoLTE"));
}

void TestFrameModel::searchNameAndContent()
{
    uint8_t alert = 9;
    QString dest, name;
    SearchNameAndContent(m_catalog, "01", "0101", "78563412", alert, dest, name);
    QCOMPARE(name, QStringLiteral("Station No."));
    QCOMPARE(dest, QStringLiteral("12345678"));
    // The same variables are passed again, so the empty name shows that the earlier Station No.
    // was overwritten. For an unknown code the content comes back as given, without reversing its
    // bytes.
    SearchNameAndContent(m_catalog, "01", "FFFF", "78563412", alert, dest, name);
    QCOMPARE(name, QString());
    QCOMPARE(dest, QStringLiteral("78563412"));
    // The name list holds entries closed by a semicolon and an ampersand. Each has its type codes,
    // with a star after each, then a colon and the name, so 02 finds A Name through the second
    // code of the first entry.
    QCOMPARE(ParamNameForType("01*02*:A Name;&12*:B Name;&", "12"), QStringLiteral("B Name"));
    QCOMPARE(ParamNameForType("01*02*:A Name;&12*:B Name;&", "02"), QStringLiteral("A Name"));
    QCOMPARE(ParamNameForType("01*02*:A Name;&", "03"), QString());
}

// Resolves one fixed object after each table edit. Only the catalog differs between calls, so an
// answer kept from the previous call would fail the next comparison.
void TestFrameModel::resolveFollowsCatalogChanges()
{
    const auto params = m_catalog.lstParamProperty;
    const auto factors = m_catalog.lstProportionalNameParam;
    // Joins name and display into one text and gives an empty one when nothing resolves, so a
    // failed conversion can be compared like any other result.
    const auto firstName = [this] {
        const CommPackList items =
            ResolveCommPack(m_catalog, QStringLiteral("07010178563412"), QStringLiteral("01"));
        return items.empty() ? QString() : items[0].Name() + QLatin1Char('=') + items[0].DestContent();
    };
    QCOMPARE(firstName(), QStringLiteral("Station No.=12345678"));

    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamName = QStringLiteral("01*:Site Number;&");
    QCOMPARE(firstName(), QStringLiteral("Site Number=12345678"));
    // With type 19 the bytes are read as a number: 78563412 is 0x12345678, or 305419896. The
    // factor stored under unit 61 divides it, which gives 30541989.6 with the shipped entry and
    // 305419.896 once the entry is 1000.
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamType = QStringLiteral("19");
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamUnit = QStringLiteral("61");
    QCOMPARE(firstName(), QStringLiteral("Site Number=30541989.6"));
    m_catalog.lstProportionalNameParam[QStringLiteral("61")] = QStringLiteral("1000");
    QCOMPARE(firstName(), QStringLiteral("Site Number=305419.896"));
    m_catalog.lstProportionalNameParam.remove(QStringLiteral("61"));
    QCOMPARE(firstName(), QString()); // the conversion fails: nothing resolves

    m_catalog.lstParamProperty = params;
    m_catalog.lstProportionalNameParam = factors;
    QCOMPARE(firstName(), QStringLiteral("Station No.=12345678"));
}

namespace
{

// Name and error hint of station number 0101 (error digit 1) resolved with catalog.
QString stationItem(const Catalog &catalog)
{
    // The code bytes 01 and 11 give 1101, which is error digit 1 on code 0101. One object thus
    // draws on both the parameter table and the error table.
    const CommPackList items =
        ResolveCommPack(catalog, QStringLiteral("07011178563412"), QStringLiteral("01"));
    return items.empty() ? QString() : items[0].Name() + QLatin1Char('|') + items[0].ErrorHint();
}

} // namespace

void TestFrameModel::catalogsKeptApart_data()
{
    QTest::addColumn<int>("catalogs");
    QTest::newRow("two") << 2;
    QTest::newRow("more than are cached at once") << 6;
}

void TestFrameModel::catalogsKeptApart()
{
    QFETCH(int, catalogs);
    // Each names the station number and error 1 its own way; taken in turn, none answers with
    // what another one said.
    std::vector<Catalog> all;
    // All catalogs are built before the first one is resolved, so they no longer move in the
    // vector while the rounds compare them.
    for (int i = 0; i < catalogs; ++i) {
        Catalog c = ShippedCatalog();
        c.lstParamProperty[QStringLiteral("0101")].ParamName = QStringLiteral("01*:Site %1;&").arg(i);
        c.lstCommError[QStringLiteral("1")] = QStringLiteral("Fault %1").arg(i);
        all.push_back(std::move(c));
    }
    // The first round meets each catalog for the first time, and the later rounds come back to it
    // after all the others have answered. The shared m_catalog joins each round as one more
    // catalog.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < catalogs; ++i)
            QCOMPARE(stationItem(all[size_t(i)]), QStringLiteral("Site %1|Fault %1").arg(i));
        QCOMPARE(stationItem(m_catalog),
                 QStringLiteral("Station No.|") + m_catalog.GetCommError(QStringLiteral("1")));
    }
}

// One object given another catalog's content, as a program that loads again does.
void TestFrameModel::catalogReplacedInPlace()
{
    // The object stays at one address while its content changes, first by a move and then by
    // assigning the shipped content again. Recognising a catalog by its address alone would give
    // the old name here.
    Catalog catalog = ShippedCatalog();
    const QString shipped = stationItem(catalog);
    QVERIFY(shipped.startsWith(QStringLiteral("Station No.|")));
    Catalog renamed = ShippedCatalog();
    renamed.lstParamProperty[QStringLiteral("0101")].ParamName = QStringLiteral("01*:Site Number;&");
    catalog = std::move(renamed);
    // Only the name was changed, so the hint, the part after the bar, must equal the one from
    // before.
    QCOMPARE(stationItem(catalog), QStringLiteral("Site Number|") + shipped.section(QLatin1Char('|'), 1));
    catalog = ShippedCatalog();
    QCOMPARE(stationItem(catalog), shipped);
}

namespace
{

// Puts text into the catalog table that the display or hint of 0101's value 02 comes from.
void setTableText(Catalog &catalog, const QString &table, const QString &text)
{
    // The text is always tied to value 2, the value in the test objects, while entry 1 is only a
    // neighbour that must not be chosen. Any other table name falls through to the text of error
    // 3.
    if (table == QLatin1String("value names"))
        catalog.lstCodeNameParam[QStringLiteral("0101")] =
            QStringList{QStringLiteral("1#Off"), QStringLiteral("2#") + text};
    else if (table == QLatin1String("equipment types"))
        catalog.lstEquipmentType = QStringList{QStringLiteral("1#Other"), QStringLiteral("2#") + text};
    else
        catalog.lstCommError[QStringLiteral("3")] = text;
}

} // namespace

void TestFrameModel::repeatFollowsValueTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("paramType");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("shown");
    QTest::newRow("value names") << "value names"
                                 << "31"
                                 << "04010102"
                                 << "%1";
    QTest::newRow("equipment types") << "equipment types"
                                     << "30"
                                     << "04010102"
                                     << "%1";
    // Here the object has code bytes 01 and 31, so it carries error digit 3. The display is 2 with
    // its exclamation mark, and the changing text comes from the hint joined behind it.
    QTest::newRow("error texts") << "error texts"
                                 << "12"
                                 << "04013102"
                                 << "2!%1";
}

// The same object text resolved again after a table changed shows the changed text.
void TestFrameModel::repeatFollowsValueTables()
{
    QFETCH(QString, table);
    QFETCH(QString, paramType);
    QFETCH(QString, object);
    QFETCH(QString, shown);
    // Copies of all four tables are taken, though a row edits only some of them, so one restore at
    // the end serves each row.
    const auto params = m_catalog.lstParamProperty;
    const auto names = m_catalog.lstCodeNameParam;
    const auto types = m_catalog.lstEquipmentType;
    const auto errors = m_catalog.lstCommError;
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamType = paramType;
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamUnit = QStringLiteral("00");
    const auto shownNow = [&] {
        const CommPackList items = ResolveCommPack(m_catalog, object, QStringLiteral("01"));
        return items.size() == 1 ? items[0].DestContent() + items[0].ErrorHint() : QStringLiteral("none");
    };
    // Each text is asked for twice: the second call repeats an object just resolved, and the next
    // pass changes the table and expects the repeat to give way to the new text.
    for (const QString &text : {QStringLiteral("First"), QStringLiteral("Second")}) {
        setTableText(m_catalog, table, text);
        QCOMPARE(shownNow(), shown.arg(text));
        QCOMPARE(shownNow(), shown.arg(text));
    }
    m_catalog.lstParamProperty = params;
    m_catalog.lstCodeNameParam = names;
    m_catalog.lstEquipmentType = types;
    m_catalog.lstCommError = errors;
}

// Named values shown by their own name as they change from answer to answer, unnamed ones empty,
// the value as the alert level; lower-case digits name the same value.
void TestFrameModel::valueNamesFollowTheValue()
{
    const auto params = m_catalog.lstParamProperty;
    const auto names = m_catalog.lstCodeNameParam;
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamType = QStringLiteral("31");
    m_catalog.lstParamProperty[QStringLiteral("0101")].ParamUnit = QStringLiteral("00");
    // The names are keyed by decimal numbers while the object carries hex, so the byte AB finds
    // the entry 171.
    m_catalog.lstCodeNameParam[QStringLiteral("0101")] =
        QStringList{QStringLiteral("1#Off"), QStringLiteral("2#On"), QStringLiteral("171#Auto")};
    QStringList shown;
    // The order goes back to 01 and 02 after other values and puts the unnamed 03 between named
    // ones, so a name left over from the previous answer would show. A value without a name still
    // has its number as alert level.
    for (const char *value : {"01", "02", "03", "01", "ab", "AB", "02"}) {
        const CommPackList items =
            ResolveCommPack(m_catalog, QStringLiteral("040101") + QLatin1String(value), QStringLiteral("01"));
        QCOMPARE(items.size(), size_t(1));
        shown << items[0].DestContent() + QLatin1Char('/') + QString::number(items[0].AlertLevel());
    }
    QCOMPARE(shown, (QStringList{"Off/1", "On/2", "/3", "Off/1", "Auto/171", "Auto/171", "On/2"}));
    m_catalog.lstParamProperty = params;
    m_catalog.lstCodeNameParam = names;
}

// Texts handed out for a repeated object are the caller's: changing them changes no later
// resolution, and the source text outlives its record.
void TestFrameModel::repeatTextsStandAlone()
{
    const QString object = QStringLiteral("07010178563412");
    QString source;
    {
        const CommPackList first = ResolveCommPack(m_catalog, object, QStringLiteral("01"));
        QCOMPARE(first.size(), size_t(1));
        // The loop variable is a copy of each text, and appending to it must leave the record's
        // own text alone, which the Value comparison after the loop checks.
        for (QString changed :
             {first[0].Value(), first[0].DestContent(), first[0].Name(), first[0].SourceContent()})
            changed += QLatin1Char('X');
        source = first[0].SourceContent();
        QCOMPARE(first[0].Value(), object);
    }
    // The list is gone by now and only this text remains. It must still read correctly, end in a
    // zero for code that uses it as a C-style string, and grow without picking up characters that
    // lay behind it in the object.
    QCOMPARE(source, QStringLiteral("78563412"));
    QCOMPARE(source.utf16()[source.size()], char16_t(0));
    source.append(QStringLiteral("9A"));
    QCOMPARE(source, QStringLiteral("785634129A"));

    const CommPackList again = ResolveCommPack(m_catalog, object, QStringLiteral("01"));
    QCOMPARE(again.size(), size_t(1));
    QCOMPARE(again[0].Value(), object);
    QCOMPARE(again[0].SourceContent(), QStringLiteral("78563412"));
    QCOMPARE(again[0].DestContent(), QStringLiteral("12345678"));
    QCOMPARE(again[0].Name(), QStringLiteral("Station No."));
    QCOMPARE(again[0].Len(), QStringLiteral("7"));
}

// The rows take different ways to the display text: the catalog's own type when the fields are
// empty, a plain integer, and a number divided by the factor of unit 61.
void TestFrameModel::recordTextsOfOneAnswerStandAlone_data()
{
    QTest::addColumn<QString>("paramType");
    QTest::addColumn<QString>("unit");
    QTest::newRow("catalog type") << ""
                                  << "";
    QTest::newRow("integer") << "19"
                             << "00";
    QTest::newRow("scaled") << "19"
                            << "61";
}

// The records of one answer share storage: a text changed, kept or dropped in one record leaves
// the others, and every later answer, as they were.
void TestFrameModel::recordTextsOfOneAnswerStandAlone()
{
    QFETCH(QString, paramType);
    QFETCH(QString, unit);
    const auto params = m_catalog.lstParamProperty;
    if (!paramType.isEmpty()) {
        m_catalog.lstParamProperty[QStringLiteral("0101")].ParamType = paramType;
        m_catalog.lstParamProperty[QStringLiteral("0101")].ParamUnit = unit;
    }
    const auto textsOf = [](const TCommPackInfo &r) {
        return QStringList{r.Value(), r.SourceContent(), r.DestContent(), r.Name(), r.ParamCode(), r.Len()};
    };
    // Building a string from pointer and length copies the characters. A plain QString copy could
    // share storage with the text it is compared to, and then a change to that storage would go
    // unnoticed.
    const auto deepCopies = [](const QStringList &texts) {
        QStringList out;
        for (const QString &t : texts)
            out << QString(t.constData(), t.size());
        return out;
    };
    QStringList first, second, secondWas;
    {
        // Two objects with the same code but different values are resolved in one call, so texts
        // that differ between the records can be told from those that are alike.
        const CommPackList items =
            ResolveCommPack(m_catalog, QStringLiteral("0701017856341207010121436587"), QStringLiteral("01"));
        QCOMPARE(items.size(), size_t(2));
        first = textsOf(items[0]);
        second = textsOf(items[1]);
        secondWas = deepCopies(second);
        QCOMPARE(second[0], QStringLiteral("07010121436587"));
        QCOMPARE(second[1], QStringLiteral("21436587"));
        QVERIFY(second[2] != first[2]);
    }
    // Later answers with other values move the resolver's memory off this answer's texts.
    for (const QString &later :
         {QStringLiteral("0701010000000107010100000002"), QStringLiteral("070101000000FF")})
        QVERIFY(!ResolveCommPack(m_catalog, later, QStringLiteral("01")).empty());
    // Appending to the texts of the first record would run into those of the second if they lay
    // side by side and were written in place.
    for (QString &t : first)
        t.append(QStringLiteral("XYZ"));
    QCOMPARE(second, secondWas);
    for (const QString &t : second)
        QCOMPARE(t.utf16()[t.size()], char16_t(0));
    second[0].append(QLatin1Char('!'));
    QCOMPARE(second[0], QStringLiteral("07010121436587!"));
    QCOMPARE(second[1], QStringLiteral("21436587"));

    // The first answer's text is resolved once more after all the edits, to show that none of them
    // reached anything the resolver keeps.
    const CommPackList again =
        ResolveCommPack(m_catalog, QStringLiteral("0701017856341207010121436587"), QStringLiteral("01"));
    QCOMPARE(again.size(), size_t(2));
    QCOMPARE(textsOf(again[1]), secondWas);
    QCOMPARE(again[0].Value(), QStringLiteral("07010178563412"));
    m_catalog.lstParamProperty = params;
}

// A record or list copied out keeps its texts once the list it came from is gone, and adding to
// one of two copies of a list leaves the other as it was.
void TestFrameModel::copiesOutliveTheirList()
{
    const auto textsOf = [](const TCommPackInfo &r) {
        QStringList out;
        for (const QString &t :
             {r.Value(), r.Len(), r.ParamCode(), r.Name(), r.SourceContent(), r.DestContent(), r.ErrorHint()})
            out << QString(t.constData(), t.size());
        return out;
    };
    TCommPackInfo kept;
    CommPackList copy;
    QStringList keptWas, firstWas;
    {
        // The second object has code bytes 01 and 11, so it carries error digit 1 and its hint,
        // entry 6 of the texts, is not empty. That puts the hint among the texts that must outlive
        // the list.
        const CommPackList items =
            ResolveCommPack(m_catalog, QStringLiteral("0701017856341207011121436587"), QStringLiteral("01"));
        QCOMPARE(items.size(), size_t(2));
        kept = items[1];
        keptWas = textsOf(items[1]);
    }
    QCOMPARE(keptWas[0], QStringLiteral("07011121436587"));
    QVERIFY(!keptWas[6].isEmpty());
    // Answers of the same size take the memory a list gave back.
    {
        const CommPackList items =
            ResolveCommPack(m_catalog, QStringLiteral("0701010000000107010100000002"), QStringLiteral("01"));
        QCOMPARE(items.size(), size_t(2));
        copy = items;
        firstWas = textsOf(items[0]);
    }
    // Four more two-object answers of the same length are made and dropped, so that memory wrongly
    // given back by the kept record or the copied list would be overwritten before the
    // comparisons.
    for (int i = 0; i < 4; ++i)
        QVERIFY(
            !ResolveCommPack(m_catalog, QStringLiteral("0701010000000307010100000004"), QStringLiteral("01"))
                 .empty());
    QCOMPARE(textsOf(kept), keptWas);
    QCOMPARE(textsOf(copy[0]), firstWas);

    // The appended record sets only two fields, and the others stay empty. Clearing copy
    // afterwards leaves grown as the only holder, so its first two records must not depend on the
    // list it was copied from.
    CommPackList grown = copy;
    grown.append({.ParamCode = QStringLiteral("0562"), .DestContent = QStringLiteral("-71")});
    copy = CommPackList();
    QCOMPARE(grown.size(), size_t(3));
    QCOMPARE(textsOf(grown[0]), firstWas);
    QCOMPARE(grown[1].Value(), QStringLiteral("07010100000002"));
    QCOMPARE(grown[2].ParamCode(), QStringLiteral("0562"));
    QCOMPARE(grown[2].DestContent(), QStringLiteral("-71"));
    QCOMPARE(grown[2].Value(), QString());
}

void TestFrameModel::npEachFlag_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("00") << "00"
                        << "Normal Execute Result";
    QTest::newRow("01") << "01"
                        << "Unable Deal Command Request";
    QTest::newRow("80") << "80"
                        << "Normal Command Request";
    // A key without a text gives an empty string, not a default message.
    QTest::newRow("other") << "02"
                           << "";
}

void TestFrameModel::npEachFlag()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(GetNpEachFlag(key), text);
}

void TestFrameModel::frameChecks_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("crcOk");
    QTest::addColumn<bool>("serialOk");
    QTest::addColumn<bool>("npFlagOk");
    QTest::addColumn<bool>("responseOk");
    QTest::addColumn<QString>("responseName");

    // The head holds the two type bytes, the site number 12345678 and equipment 01; the blank is
    // only for reading and is removed. Each row adds the serial, three flag bytes, the response
    // byte and perhaps objects, and frameOf supplies a matching CRC.
    const QString head = QStringLiteral("010178563412 01").remove(' ');
    QTest::newRow("good answer") << frameOf(head + "2A00"
                                                   "00"
                                                   "01"
                                                   "02"
                                                   "00"
                                                   "04030005")
                                 << true << true << true << true << "Success";
    // Operation 01 marks a report, whose serial is expected in the 8000 range: 0180 is 0x8001 and
    // passes, while 0001 and 0x9000 in the next two rows fail.
    QTest::newRow("good report") << frameOf(head + "0180"
                                                   "80"
                                                   "01"
                                                   "01"
                                                   "FF")
                                 << true << true << true << true << "Command";
    QTest::newRow("report with answer serial") << frameOf(head + "0100"
                                                                 "80"
                                                                 "01"
                                                                 "01"
                                                                 "FF")
                                               << true << false << true << true << "Command";
    QTest::newRow("report serial above 8FFF") << frameOf(head + "0090"
                                                                "80"
                                                                "01"
                                                                "01"
                                                                "FF")
                                              << true << false << true << true << "Command";
    // The reverse case: operation 02 is an answer, and the serial 0x8000 from the report range is
    // refused although the CRC and both flags are good.
    QTest::newRow("answer with report serial") << frameOf(head + "0080"
                                                                 "00"
                                                                 "01"
                                                                 "02"
                                                                 "00")
                                               << true << false << true << true << "Success";
    // The byte 01 after the serial and the response byte 02 fail their own checks, while the CRC
    // and the serial still pass: the four results are independent of each other.
    QTest::newRow("answer refused by booster") << frameOf(head + "0100"
                                                                 "01"
                                                                 "01"
                                                                 "02"
                                                                 "02")
                                               << true << true << false << false << "Command No. wrong";
    QTest::newRow("unknown response flag") << frameOf(head + "0100"
                                                             "00"
                                                             "01"
                                                             "02"
                                                             "77")
                                           << true << true << true << false << "Other Error";
    QString bad = frameOf(head + "0100"
                                 "00"
                                 "01"
                                 "02"
                                 "00");
    // The sixth digit from the end starts the first CRC byte. It becomes 00, or 01 if it was 00
    // already, so the CRC is wrong whatever its value was, and nothing else in the frame changes.
    bad.replace(bad.size() - 6, 2, bad.mid(bad.size() - 6, 2) == QLatin1String("00") ? "01" : "00");
    QTest::newRow("wrong crc") << bad << false << true << true << true << "Success";
}

// Split and check run one after the other as in normal use, and all five results are compared, so
// a row also shows that one fault does not disturb the other checks.
void TestFrameModel::frameChecks()
{
    QFETCH(QString, frame);
    QFETCH(bool, crcOk);
    QFETCH(bool, serialOk);
    QFETCH(bool, npFlagOk);
    QFETCH(bool, responseOk);
    QFETCH(QString, responseName);
    const FrameChecks c = CheckFrame(m_catalog, ResolveOnePackRecord(m_catalog, frame));
    QCOMPARE(c.crcOk, crcOk);
    QCOMPARE(c.serialOk, serialOk);
    QCOMPARE(c.npFlagOk, npFlagOk);
    QCOMPARE(c.responseOk, responseOk);
    QCOMPARE(c.responseName, responseName);
}

// The class has Q_OBJECT but lives in a source file, so the moc include below is needed as well;
// without it the class has no meta-object code and the program does not link.
TALVEX_TEST_CLASS(TestFrameModel)

#include "tst_framemodel.moc"
