/*
 * Builds at compile time a 256-entry table that says, for a catalog type code, how its values are
 * shown and typed and which numbers they may hold. Small constexpr builders fill the rows, kRows
 * lists the known codes, and makeTable spreads them over an array indexed by code. paramTypeInfo
 * answers by plain indexing and falls back to one shared unknown row, so callers get a reference
 * to constant data that outlives them.
 */
#include "ParamType.h"

namespace
{

// Each entry of kRows is built through here, so known is true exactly for the listed codes. Fields
// not set keep the header defaults, such as bytes 0 and scaled true.
constexpr ParamTypeInfo row(ParamType type, ValueForm form, QStringView description)
{
    ParamTypeInfo r;
    r.type = type;
    r.known = true;
    r.form = form;
    r.description = description;
    return r;
}

// A one-byte state type: "00" is the first state, any other byte the last.
constexpr ParamTypeInfo stateRow(ParamType type, ParamTypeState zero, ParamTypeState other)
{
    ParamTypeInfo r = row(type, ValueForm::States, u"uint1");
    r.bytes = 1;
    r.stateCount = 2;
    // The third slot is only filler: stateCount keeps normalState from reaching it, where its
    // default alert 0 would pass for a normal state.
    r.states = {zero, other, {}};
    return r;
}

// The byte count also fixes how many hex digits integerDigits keeps: 2 bytes give 4 digits.
constexpr ParamTypeInfo integerRow(ParamType type, QStringView description, int bytes, bool isSigned,
                                   qint64 min, qint64 max, ValueForm form = ValueForm::Integer)
{
    ParamTypeInfo r = row(type, form, description);
    r.bytes = bytes;
    r.isSigned = isSigned;
    r.min = min;
    r.max = max;
    return r;
}

// A type whose display text is a name: never scaled, shown even when empty.
constexpr ParamTypeInfo named(ParamTypeInfo r)
{
    r.scaled = false;
    return r;
}

constexpr ParamTypeInfo sized(ParamTypeInfo r, int bytes)
{
    r.bytes = bytes;
    return r;
}

constexpr ParamTypeInfo emptyIsText(ParamTypeInfo r)
{
    r.emptyIsText = true;
    return r;
}

// The position is the value byte, not the alert level: 0 is Active, 1 is Sleep with alert 2, and
// any other byte is OFF with alert 1.
constexpr ParamTypeInfo activeSleepOff()
{
    ParamTypeInfo r = row(ParamType::ActiveSleepOff, ValueForm::States, u"uint1");
    r.bytes = 1;
    r.stateCount = 3;
    r.states = {{{u"Active", u"Active", 0}, {u"Sleep", u"Sleep", 2}, {u"OFF", u"OFF", 1}}};
    return r;
}

constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr QStringView kUInt16Text = u"uint2 0\uFF5E65535  17:Work Channel 18:shift Frequency Channel";

// Row order is free, because makeTable places each row by its type code.
constexpr ParamTypeInfo kRows[] = {
    row(ParamType::SourceData, ValueForm::Raw, u"Source Data"),
    stateRow(ParamType::OnOff, {u"OFF", u"OFF", 1}, {u"ON", u"ON", 0}),
    stateRow(ParamType::EnableDisable, {u"Disable", u"Disable", 1}, {u"Enable", u"Enable", 0}),
    stateRow(ParamType::NormalAlert, {u"  Normal", u"Normal", 0}, {u"  Alert", u"Alert", 1}),
    stateRow(ParamType::NormalBypass, {u"Normal", u"Normal", 0}, {u"Bypass", u"Bypass", 1}),
    stateRow(ParamType::NormalAbnormal, {u"Normal", u"Normal", 0}, {u"Abnormal", u"Abnormal", 1}),
    stateRow(ParamType::NormalSaturation, {u"Normal", u"Normal", 0}, {u"Saturation", u"Saturation", 1}),
    stateRow(ParamType::LockingLosingLock, {u"Locking", u"Locking", 0}, {u"Losinglock", u"Losinglock", 1}),
    stateRow(ParamType::SuccessFailure, {u"Success", u"Success", 0}, {u"Failure", u"Failure", 1}),
    activeSleepOff(),
    row(ParamType::ReversedHex, ValueForm::ReversedHex, u"Head tail Replace(Example 12FF56->56FF12)"),
    integerRow(ParamType::Int8, u"sint1 -127\uFF5E127", 1, true, -128, 127),
    integerRow(ParamType::UInt8, u"uint1 0\uFF5E255", 1, false, 0, 255),
    integerRow(ParamType::Int16, u"sint2 -32767\uFF5E32767", 2, true, -32768, 32767),
    integerRow(ParamType::UInt16, kUInt16Text, 2, false, 0, 65535),
    integerRow(ParamType::WorkChannel, kUInt16Text, 2, false, 0, 65535),
    integerRow(ParamType::ShiftChannel, kUInt16Text, 2, false, 0, 65535),
    integerRow(ParamType::UInt16Alt, kUInt16Text, 2, false, 0, 65535),
    // Typed values keep to the signed 32-bit range the conversion has always had.
    integerRow(ParamType::UInt32, u"uint4 0\uFF5E4294967295", 4, false, 0, kInt32Max),
    integerRow(ParamType::Int32, u"sint4 -2147483648\uFF5E2147483647", 4, true, kInt32Min, kInt32Max),
    integerRow(ParamType::UInt64, u"uint8 -2^63\uFF5E2^63-1", 8, false, kInt64Min, kInt64Max,
               ValueForm::WideInteger),
    emptyIsText(row(ParamType::String, ValueForm::String, u"String")),
    sized(row(ParamType::DateTime, ValueForm::DateTime, u"Date Time yyyy-mm-dd hh:mm:ss"), 7),
    sized(row(ParamType::IpAddress, ValueForm::IpAddress, u"Ip Address"), 4),
    sized(row(ParamType::MacAddress, ValueForm::MacAddress, u"MAC Address"), 6),
    sized(named(row(ParamType::EquipmentType, ValueForm::EquipmentType, u"Equipment type")), 1),
    // No description: the resolver lists the parameter's own value names instead.
    sized(named(row(ParamType::Enumeration, ValueForm::Enumeration, {})), 1),
    sized(row(ParamType::Float, ValueForm::Float, u"Float number"), 4),
};

// Indexed by code, so that resolving a frame looks a type up without searching.
constexpr std::array<ParamTypeInfo, 256> makeTable()
{
    std::array<ParamTypeInfo, 256> table{};
    // Codes without a row keep their own number while known stays false: 0x0A has type 0x0A and
    // form Raw.
    for (size_t i = 0; i < table.size(); ++i)
        table[i].type = ParamType(i);
    for (const ParamTypeInfo &r : kRows)
        table[size_t(r.type)] = r;
    return table;
}

// A repeated code would otherwise go unnoticed, as the later row overwrites the earlier one in
// makeTable; the assertion below turns it into a build error.
constexpr bool codesDistinct()
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        for (size_t k = i + 1; k < std::size(kRows); ++k)
            if (kRows[i].type == kRows[k].type)
                return false;
    return true;
}
static_assert(codesDistinct(), "two rows for one type code");

constexpr std::array<ParamTypeInfo, 256> kTable = makeTable();
constexpr ParamTypeInfo kUnknown{};

} // namespace

// The first state with alert 0 wins, which need not be value 0: OnOff gives ON, since OFF carries
// alert 1. The pointer leads into this row, so it must not outlive a copied row.
const ParamTypeState *ParamTypeInfo::normalState() const
{
    for (int i = 0; i < stateCount; ++i) {
        if (states[size_t(i)].alert == 0)
            return &states[size_t(i)];
    }
    return nullptr;
}

const ParamTypeInfo &paramTypeInfo(int code)
{
    // The range is tested before the cast, since a negative code would become a huge index.
    // Catalog text "100" reads as 256 and gets kUnknown.
    return code >= 0 && code < int(kTable.size()) ? kTable[size_t(code)] : kUnknown;
}
