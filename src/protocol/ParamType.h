#pragma once
// The catalog's value types: one row per type code saying how its values are shown and typed,
// how many bytes and which numbers an integer type holds, and the names of the state types.
// Both the value conversion and the simulator read their type knowledge from here.

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <limits>

// Value type codes as the catalog's ParamType column holds them, read as hexadecimal.
enum class ParamType : uint8_t {
    SourceData = 0x00,
    OnOff = 0x01,
    EnableDisable = 0x02,
    NormalAlert = 0x03,
    NormalBypass = 0x04,
    NormalAbnormal = 0x05,
    NormalSaturation = 0x06,
    LockingLosingLock = 0x07,
    SuccessFailure = 0x08,
    ActiveSleepOff = 0x09,
    ReversedHex = 0x10, // hex digits, byte pairs reversed (station number)
    Int8 = 0x11,
    UInt8 = 0x12,
    Int16 = 0x14,
    UInt16 = 0x16,
    WorkChannel = 0x17,
    ShiftChannel = 0x18,
    UInt32 = 0x19,
    String = 0x21,
    DateTime = 0x22,
    IpAddress = 0x23,
    MacAddress = 0x24,
    UInt16Alt = 0x27, // a further unsigned 16-bit type with no meaning of its own
    EquipmentType = 0x30,
    Enumeration = 0x31,
    Int32 = 0x41,
    UInt64 = 0x42,
    Float = 0x71,
};

// How the bytes of a type become text and back; each form is implemented once.
enum class ValueForm : uint8_t {
    Raw,         // the hex text as it stands; typed text gives no value
    States,      // one byte naming one of the row's states
    ReversedHex, // byte pairs reversed, leading zeros dropped
    Integer,     // little-endian integer of the row's byte count and signedness
    WideInteger, // eight little-endian bytes, shown only while they fit 32 bits
    String,      // one character per byte
    DateTime,    // 14 digits as yyyy-mm-dd hh:mm:ss
    IpAddress,   // bytes as dotted decimals
    MacAddress,  // bytes as hex pairs joined by "-"
    EquipmentType,
    Enumeration, // the parameter's own value names
    Float,       // single precision, little-endian
};

// One value of a state type: what is shown, what the operator types, and the alert level.
struct ParamTypeState {
    QStringView shown;
    QStringView typed;
    uint8_t alert = 0;
};

struct ParamTypeInfo {
    ParamType type = ParamType::SourceData;
    bool known = false; // false: a code without a type, converted as Raw
    ValueForm form = ValueForm::Raw;
    QStringView description; // what the packet resolver shows for the type
    int bytes = 0;           // value bytes of a fixed-size type; 0: as long as the object
    bool isSigned = false;
    qint64 min = std::numeric_limits<qint64>::min(); // raw numbers an integer type takes
    qint64 max = std::numeric_limits<qint64>::max();
    int stateCount = 0;
    std::array<ParamTypeState, 3> states{}; // value 0 first; the last takes every other byte
    bool scaled = true;                     // false: the display text is a name, never scaled
    bool emptyIsText = false;               // an empty display text stands (else the raw value is shown)

    bool isInteger() const { return form == ValueForm::Integer || form == ValueForm::WideInteger; }
    // Hex digits an integer type keeps of a typed number.
    int integerDigits() const { return isInteger() ? 2 * bytes : 0; }
    // The state that a value of this type is in when nothing is wrong; nullptr for other types.
    const ParamTypeState *normalState() const;
};

// The row of a type code read from the catalog; codes without a type (any int) give a row
// with known false.
const ParamTypeInfo &paramTypeInfo(int code);
inline const ParamTypeInfo &paramTypeInfo(ParamType type)
{
    return paramTypeInfo(int(type));
}

// Text over the row's static storage; copies share it without counting.
inline QString staticText(QStringView s)
{
    return QString::fromRawData(s.data(), s.size());
}
