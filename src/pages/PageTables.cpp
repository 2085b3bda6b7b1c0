// The page catalogue as data. Each page reads top to bottom: its rows in order with their
// ranges and slots, then the items below the table.

#include "PageDef.h"

#include <stdexcept>

namespace
{

// Indexed by a row's slot number. From one slot to the next the alarm and value blocks move on by
// 0x10, the on/off codes by 1, the attenuation and offset pairs by 2. -1 marks a code the slot
// does not have, which is also what resolveCode answers for "no code".
const BandSlot kSlots[] = {
    //  alarm   value   on/off UL, DL   att UL, DL      offset UL, DL
    {0x0340, 0x0530, 0x040F, 0x0417, 0x046E, 0x046F, 0x044E, 0x044F}, // 0: 5G
    {0x0350, 0x0540, 0x0410, 0x0418, 0x0470, 0x0471, 0x0450, 0x0451}, // 1: LTE-A, PS700
    {0x0360, 0x0550, 0x0411, 0x0419, 0x0472, 0x0473, 0x0452, 0x0453}, // 2: LTE-V, PS800
    {0x0370, 0x0560, 0x0412, 0x041A, 0x0474, 0x0475, 0x0454, 0x0455}, // 3: Cellular, SMR900
    {0x0380, 0x0570, 0x0413, 0x041B, 0x0476, 0x0477, 0x0456, 0x0457}, // 4: PCS, EPCS
    {0x0390, 0x0580, 0x0414, 0x041C, 0x0478, 0x0479, 0x0458, 0x0459}, // 5: AWS, EAWS, LTE2600
    {0x03A0, 0x0590, 0x0415, 0x041D, 0x047A, 0x047B, 0x045A, 0x045B}, // 6: WCS, WIFI
    {0x03B0, 0x05A0, -1, 0x041E, -1, 0x047D, -1, 0x045D},             // 7: HDTV
};

using K = CellKind;
using B = CodeBase;

// Counts from the start of the slot's alarm block: A(0x4) in slot 1 is 0x0350 + 4 = 0x0354.
CodeRef A(int off)
{
    return {B::Alarm, off};
}
// Counts from the start of the slot's value block: V(0xB) in slot 3 is 0x0560 + 0xB = 0x056B.
CodeRef V(int off)
{
    return {B::Value, off};
}
// The offset matters for the public-safety bases, where 0 is uplink and 1 downlink. For the
// on/off, attenuation and offset bases resolveCode returns the slot's code and ignores it.
CodeRef Ref(CodeBase base, int off = 0)
{
    return {base, off};
}
// The whole code travels in the offset field, so the row's slot plays no part. The suffix marks a
// second use of the same code, as in the Band On/Off column of kSolvan.
CodeRef Fixed(int code, const char *suffix = "")
{
    return {B::Fixed, code, suffix};
}
// Fills the direction that has no code: Output Power has an uplink code only, Outside Signal a
// downlink code only.
const CodeRef None{};

// The row template. Column indexes below (kAtt ...) refer to it.
const ColumnDef cAttenuation{{"Attenuation"}, K::E, "dB", Ref(B::AttUl), Ref(B::AttDl),
                             false,           66,   {},   "Attenuation"};
const ColumnDef cManualAtt{{"Manual", "Attenuation"}, K::R, "dB", V(0xB), V(0xC)};
const ColumnDef cAgcAtt{{"Automatic", "Gain Control", "Attenuation"}, K::R, "dB", V(0xD), V(0xE), false, 76};
const ColumnDef cGain{{"Gain"}, K::R, "dB", V(0x4), V(0x5)};
const ColumnDef cOutputPower{{"Output", "Power"}, K::R, "dBm", V(0x1), None, false, 72};
const ColumnDef cOutsideSignal{{"Outside", "Signal", "Strength"}, K::R, "dBm", None, V(0x2), false, 72};
// Uplink comes first in the pair although its code is the higher one: slot 1 gives 0x054A for
// uplink and 0x0549 for downlink.
const ColumnDef cStatus{{"Uplink/", "Downlink", "Status"}, K::S, "", V(0xA), V(0x9), false, 88};
const ColumnDef cOnOff{{"Band", "On/Off"}, K::L, "", Ref(B::OnOffUl), Ref(B::OnOffDl), false, 66};
// Here too uplink has the higher code: slot 1 gives 0x0354 for uplink and 0x0350 for downlink.
const ColumnDef cOverPower{{"Over", "Power"}, K::S, "", A(0x4), A(0x0), false, 84};
const ColumnDef cOscillation{{"Oscillation"}, K::S, "", A(0x8), A(0xA), false, 84};
const ColumnDef cManualShutOff{{"Manual", "Shut Off"}, K::S, "", A(0xC), A(0xD), false, 84};
const ColumnDef cPowerOffset{{"Power", "Offset"}, K::E, "dB", Ref(B::OffsetUl), Ref(B::OffsetDl), true};

// Public-safety columns after Manual Shut Off.
const ColumnDef cOperationPower{
    {"Operation", "Power"}, K::R, "W", Ref(B::PsOperation, 0), Ref(B::PsOperation, 1)};
// The last two codes of an alarm block: slot 1 gives 0x035E and 0x035F, and slot 2 begins at
// 0x0360.
const ColumnDef cCurrentStatus{{"Current", "Status"}, K::S, "", A(0xE), A(0xF), false, 84};
// The same codes as Power Offset under another heading. A set takes one or the other; both
// together would put each code twice in a row.
const ColumnDef cPowerTh{{"Power", "Th"}, K::E, "dB", Ref(B::OffsetUl), Ref(B::OffsetDl), true};
const ColumnDef cAttOffset{{"ATT", "Offset"},      K::E, "dB", Ref(B::PsAttOffset, 0),
                           Ref(B::PsAttOffset, 1), true};
const ColumnDef cPowerBias{{"Power", "Bais"}, K::E, "mV", Ref(B::PsBias, 0), Ref(B::PsBias, 1), true};

// The order must match enum Col, because the explicit WIFI and HDTV cells name their column by
// index. Moving a column here without the enum would put those cells under the wrong heading.
const ColumnSet kStandard{cAttenuation, cManualAtt, cAgcAtt,    cGain,        cOutputPower,   cOutsideSignal,
                          cStatus,      cOnOff,     cOverPower, cOscillation, cManualShutOff, cPowerOffset};

// Works on its own copy, so the set passed in stays as it was. Only the heading changes; codes,
// unit and width are kept. The column must be an existing index of the set.
ColumnSet withHeading(ColumnSet set, int column, QStringList heading)
{
    set[column].heading = std::move(heading);
    return set;
}
// Index 1 is Manual Attenuation; it keeps V(0xB) and V(0xC) and is merely headed differently on
// this page.
const ColumnSet kCorva5X = withHeading(kStandard, 1, {"Oscillation", "AGC"});

// The first eleven columns stand as in kStandard, so the Col indexes hold up to kShut. Index 11 is
// Operation Power here, not Power Offset.
const ColumnSet kPublic{cAttenuation,   cManualAtt,      cAgcAtt,        cGain,      cOutputPower,
                        cOutsideSignal, cStatus,         cOnOff,         cOverPower, cOscillation,
                        cManualShutOff, cOperationPower, cCurrentStatus, cPowerTh,   cAttOffset};
const ColumnSet kPublicBias{cAttenuation,   cManualAtt,     cAgcAtt,        cGain,
                            cOutputPower,   cOutsideSignal, cStatus,        cOnOff,
                            cOverPower,     cOscillation,   cManualShutOff, cOperationPower,
                            cCurrentStatus, cPowerTh,       cAttOffset,     cPowerBias};
// Leaves out Operation Power and Current Status, which puts Power Th at index 11, where kStandard
// has Power Offset with the same codes.
const ColumnSet kRfState{cAttenuation,   cManualAtt, cAgcAtt,   cGain,      cOutputPower,
                         cOutsideSignal, cStatus,    cOnOff,    cOverPower, cOscillation,
                         cManualShutOff, cPowerTh,   cAttOffset};

const QStringList kSolvanOnOff{"Uplink On", "Downlink On", "Off", "Auto"};
// The Col indexes do not fit this set: without Manual Attenuation, Gain stands at 2 while kGain is
// 3. Power Bais takes the value codes that Manual Attenuation has elsewhere, and Gain Bais the
// Power Offset codes. In slot 1 these are 0x054B, 0x054C and 0x0450, 0x0451.
const ColumnSet kSolvan{
    cAttenuation,
    cAgcAtt,
    cGain,
    cOutputPower,
    cOutsideSignal,
    cStatus,
    {{"Band", "On/Off"}, K::L, "", Fixed(0x0404), Fixed(0x0404, "ff"), false, 96, kSolvanOnOff},
    cOverPower,
    cOscillation,
    {{"Power Bais"}, K::E, "mV", V(0xB), V(0xC), true},
    {{"Gain Bais"}, K::E, "mV", Ref(B::OffsetUl), Ref(B::OffsetDl), true},
    {{"Power AGC"}, K::E, "dBm", Fixed(0x05A3), Fixed(0x05A4), true, 70},
    {{"Vol Bais"}, K::E, "mV", Fixed(0x05A6), Fixed(0x05A7), true},
};

// Column indexes of the row template, for explicit cells.
enum Col { kAtt, kManual, kAgc, kGain, kOutput, kOutside, kStatus, kOnOffCol, kOver, kOsc, kShut, kOffset };

// General items below the table.
const ItemDef SoftwareVersion{ItemDef::Edit, "Norvane Software Version", 0x000A};
// This item and the next carry the same code under two captions, so a page lists one of them, not
// both.
const ItemDef ConnectionStatus{ItemDef::LampLabel, "Connection Status", 0x0308};
const ItemDef BoosterConnection{ItemDef::LampLabel, "Booster Connection", 0x0308};
const ItemDef VoLTE{ItemDef::HideCheck, "VoLTE", 0x0170};
const ItemDef SimCard{ItemDef::List,
                      "Sim Card",
                      0x0309,
                      {},
                      {"SW default", "SIM ICCID", "ATT", "Solvan", "Telstra", "TMO", "CT"}};
const ItemDef SumPower{ItemDef::Edit, "Sum Power", 0x0510, "W"};
const ItemDef DeviceStatus{ItemDef::LampLabel, "Device Status", 0x030E};
const ItemDef OutdoorAntenna{ItemDef::LampLabel, "Outdoor Antenna", 0x0317};
const ItemDef IndoorAntenna{ItemDef::LampLabel, "Indoor Antenna", 0x0314};
const ItemDef In1Alarm{ItemDef::LampLabel, "In1 Alarm", 0x031D};
const ItemDef In2Alarm{ItemDef::LampLabel, "In2 Alarm", 0x031E};
const ItemDef PowerSupply{ItemDef::List, "Power Supply", 0x0318, {}, {"ON", "OFF"}};
const ItemDef RfType{ItemDef::RfType, "RF Type", 0x031F, {}, {"ClassA", "ClassB"}};

// Band rows shared by several pages.
const RowDef LteA{"LTE-A", "", {"698-716M"}, {"728-746M"}, 1, own(), own()};
// The downlink line refers to slot 1 instead of its own slot 2, so this row belongs on pages that
// also have the LTE-A row.
const RowDef LteV{"LTE-V", "", {"776-787M"}, {"746-757M"}, 2, own(), copyOf(1, "ff")};
const RowDef Cellular{"Cellular", "", {"824-849M"}, {"869-894M"}, 3, own(), own()};
const RowDef Pcs1915{"PCS", "", {"1850-1915M"}, {"1930-1995M"}, 4, own(), own()};
// Differs from Pcs1915 in the range texts alone. Both use slot 4, so a page takes one of the two.
const RowDef Pcs1910{"PCS", "", {"1850-1910M"}, {"1930-1990M"}, 4, own(), own()};
const RowDef Aws{"AWS", "", {"1710-1755M"}, {"2110-2155M"}, 5, own(), own()};
// The public-safety bands must sit in slots 1 to 3, because resolveCode counts their extra codes
// from slot 1. They share these slots with LTE-A, LTE-V and Cellular, so the two groups cannot
// stand on one page with their own codes.
const RowDef Ps700{"PS700", "", {"788-805M"}, {"758-775M"}, 1, own(), own()};
const RowDef Smr900{"SMR900", "", {"896-901M"}, {"935-940M"}, 3, own(), own()};
// One range split over three strings. The HDTV rows show it for downlink and leave the uplink
// range empty.
const QStringList kHdtvRange{"54-72,76-88,", "174-216,470-608,", "614-698M"};

// Returns a fresh list, so the pages that append WIFI and HDTV rows do not change the other pages
// built from it.
std::vector<RowDef> corva5Rows()
{
    return {LteA, LteV, Cellular, Pcs1910, Aws};
}

// The number after each class name is its registry entry. Entry 10 has no definition because it
// shares TfrmStratt7 with entry 8, and 18 and 19 belong to TfrmDIFrequency, which is not described
// here. The tables point to their column sets instead of holding them, so a set must outlive the
// definitions.
std::vector<PageDef> buildDefs()
{
    std::vector<PageDef> pages;

    pages.push_back({"TfrmStratt5",
                     0,
                     PageLayout::GridScroll,
                     {&kStandard, {LteA, LteV, Cellular, Pcs1915, Aws}},
                     {SoftwareVersion, ConnectionStatus, VoLTE},
                     {{"edt058D", 11}}});

    pages.push_back({"TfrmCorva5",
                     1,
                     PageLayout::GridScroll,
                     {&kStandard, corva5Rows()},
                     {SoftwareVersion, ConnectionStatus}});

    pages.push_back({"TfrmDualStratt",
                     2,
                     PageLayout::Flat,
                     {&kStandard, {Cellular, Pcs1915}},
                     {SoftwareVersion, ConnectionStatus}});

    pages.push_back({"TfrmTertraT",
                     3,
                     PageLayout::Flat,
                     {&kStandard, {Cellular, Pcs1910, Aws}},
                     {SoftwareVersion, ConnectionStatus}});

    pages.push_back({"TfrmTertraA",
                     4,
                     PageLayout::Flat,
                     {&kStandard, {LteA, Cellular, Pcs1910}},
                     {SoftwareVersion, ConnectionStatus}});

    // LTE-V is written out instead of using LteV: this page has no slot 1 row, so both lines take
    // the codes of slot 2.
    pages.push_back(
        {"TfrmTertraV",
         5,
         PageLayout::Flat,
         {&kStandard, {{"LTE-V", "", {"776-787M"}, {"746-757M"}, 2, own(), own()}, Cellular, Pcs1910}},
         {SoftwareVersion, ConnectionStatus}});

    {
        std::vector<RowDef> rows = corva5Rows();
        // Only the listed cells carry a code. They are the downlink codes of slot 6, for example
        // 0x059C = 0x0590 + 0xC for Manual Attenuation. The uplink line repeats two of them with
        // the suffix "b".
        rows.push_back({"WIFI",
                        "",
                        {"2400-2483.5M"},
                        {"2400-2483.5M"},
                        6,
                        cells({{kAtt, 0x047B, "b"}, {kManual, 0x059C, "b"}}),
                        cells({{kAtt, 0x047B},
                               {kManual, 0x059C},
                               {kAgc, 0x059E},
                               {kGain, 0x0595},
                               {kOutside, 0x0592},
                               {kOffset, 0x045B}})});
        // Slot 7 has no uplink attenuation, on/off or offset code, so the uplink line stays empty.
        // The two downlink cells are its attenuation code and 0x05A0 + 0xC.
        rows.push_back({"HDTV", "", {}, kHdtvRange, 7, empty(), cells({{kAtt, 0x047D}, {kManual, 0x05AC}})});
        pages.push_back(
            {"TfrmCorva7", 6, PageLayout::Flat, {&kStandard, rows}, {SoftwareVersion, ConnectionStatus}});
    }

    pages.push_back({"TfrmFPublic",
                     7,
                     PageLayout::Flat,
                     {&kPublic,
                      {Ps700, {"PS800", "", {"806-824M"}, {"851-869M"}, 2, copyOf(1, "b"), own()}, Smr900},
                      true},
                     {SumPower, DeviceStatus, SoftwareVersion, BoosterConnection}});

    {
        std::vector<RowDef> rows = corva5Rows();
        // Unlike the WIFI row of TfrmCorva7, this one has just status and on/off. Both lines use
        // the downlink codes 0x0599 and 0x041D, the uplink line with the suffix "b".
        rows.push_back({"WIFI",
                        "",
                        {"2400-2483.5M"},
                        {"2400-2483.5M"},
                        6,
                        cells({{kStatus, 0x0599, "b"}, {kOnOffCol, 0x041D, "b"}}),
                        cells({{kStatus, 0x0599}, {kOnOffCol, 0x041D, "", true}})});
        // The downlink line takes the slot's codes in the whole column set, with its lists locked,
        // where TfrmCorva7 names two cells.
        rows.push_back({"HDTV", "", {}, kHdtvRange, 7, empty(), own(true)});
        pages.push_back(
            {"TfrmStratt7", 8, PageLayout::Flat, {&kStandard, rows}, {SoftwareVersion, ConnectionStatus}});
    }

    pages.push_back(
        {"TfrmFPublicNfpa",
         9,
         PageLayout::Flat,
         {&kPublicBias,
          {Ps700, {"PS800", "", {"806-824M"}, {"851-869M"}, 2, copyOf(1, "ff"), own()}, Smr900},
          true},
         {SoftwareVersion, SumPower, DeviceStatus, OutdoorAntenna, IndoorAntenna, In1Alarm, In2Alarm}});

    pages.push_back({"TfrmFPublicNfpa2",
                     11,
                     PageLayout::Flat,
                     {&kPublicBias, {{"PS700", "", {"798-806M"}, {"768-776M"}, 1, own(), own()}}, true},
                     {SoftwareVersion, DeviceStatus, OutdoorAntenna, IndoorAntenna, In1Alarm, In2Alarm}});

    // Shared by the two double pages. The uplink line refers to slot 1, the PS700 row, and the
    // downlink line uses slot 2.
    const RowDef ps800Double{"PS800", "", {"806-817M"}, {"851-861M"}, 2, copyOf(1, "ff"), own()};
    pages.push_back({"TfrmPublicDouble",
                     12,
                     PageLayout::Flat,
                     {&kPublicBias, {Ps700, ps800Double}, true},
                     {SoftwareVersion, DeviceStatus, OutdoorAntenna, IndoorAntenna, In1Alarm, In2Alarm}});

    pages.push_back({"TfrmEUCorva2",
                     13,
                     PageLayout::GridFixed,
                     {&kStandard,
                      {{"PCS", "", {"1850-1915M"}, {"1930-1995M"}, 4, own(), own(), 4},
                       {"LTE2600", "", {"2500-2570M"}, {"2620-2690M"}, 5, own(), own(), 5}}},
                     {SoftwareVersion, ConnectionStatus}});

    pages.push_back({"TfrmCorva5X",
                     14,
                     PageLayout::GridFixed,
                     {&kCorva5X, corva5Rows()},
                     {SoftwareVersion, ConnectionStatus}});

    pages.push_back(
        {"TfrmPublicPADouble",
         15,
         PageLayout::Flat,
         {&kPublic, {Ps700, ps800Double}, true},
         {SoftwareVersion, DeviceStatus, OutdoorAntenna, PowerSupply, In1Alarm, In2Alarm, RfType}});

    // ESMR and Cellular both rest on slot 3. Cellular is the row with the slot's own codes; ESMR
    // copies both lines with the suffix "ff", so that the same code can appear twice on the page.
    pages.push_back({"TfrmStratt8",
                     16,
                     PageLayout::GridScroll,
                     {&kStandard,
                      {{"5G", "Band71", {"663-698M"}, {"617-652M"}, 0, own(), own()},
                       {"LTE-A", "Band12", {"698-716M"}, {"728-746M"}, 1, own(), own()},
                       {"LTE-V", "Band13", {"776-787M"}, {"746-757M"}, 2, own(), copyOf(1, "ff")},
                       {"ESMR", "Band27", {"819-824M"}, {"864-869M"}, 3, copyOf(3, "ff"), copyOf(3, "ff")},
                       {"Cellular", "Band5", {"824-849M"}, {"869-894M"}, 3, own(), own()},
                       {"EPCS", "Band25", {"1850-1915M"}, {"1930-1995M"}, 4, own(), own()},
                       {"EAWS", "Band10", {"1710-1780M"}, {"2110-2180M"}, 5, own(), own()},
                       {"WCS", "Band30", {"2305-2315M"}, {"2350-2360M"}, 6, own(), own()}}},
                     {SoftwareVersion, ConnectionStatus, VoLTE, SimCard}});

    // The one row uses slot 1, so its AGC attenuation codes are 0x054D and 0x054E, while the
    // columns with fixed codes ignore the slot.
    pages.push_back({"TfrmSolvan",
                     17,
                     PageLayout::Flat,
                     {&kSolvan, {{"28G", "", {"2750-2835M"}, {"2750-2835M"}, 1, own(), own()}}},
                     {SoftwareVersion, SimCard},
                     {},
                     true});
    return pages;
}

// Kept apart from the page definitions and reached through rfStateTable. PS800 ends at 816M and
// 861M here, against 817M and 861M on the double pages.
const TableDef kRfStateTable{
    &kRfState, {Ps700, {"PS800", "", {"806-816M"}, {"851-861M"}, 2, copyOf(1, "ff"), own()}}, true};

// The same items as on TfrmPublicPADouble, but with Power Supply after the two alarms.
const std::vector<ItemDef> kRfStateItems{SoftwareVersion, DeviceStatus, OutdoorAntenna, In1Alarm,
                                         In2Alarm,        PowerSupply,  RfType};

} // namespace

// Leaves the mode at its default, so the line takes its codes from the slot of its row.
LineDef own(bool lockedLists)
{
    LineDef l;
    l.lockedLists = lockedLists;
    return l;
}

// The slot given here replaces the row's slot for this line; the suffix marks its controls as a
// second use of those codes.
LineDef copyOf(int slot, const QString &suffix)
{
    LineDef l;
    l.mode = LineDef::Copy;
    l.slot = slot;
    l.suffix = suffix;
    return l;
}

// The list holds complete codes, not offsets, so a change in kSlots does not reach these cells.
LineDef cells(std::vector<CellDef> list)
{
    LineDef l;
    l.mode = LineDef::Cells;
    l.cells = std::move(list);
    return l;
}

LineDef empty()
{
    LineDef l;
    l.mode = LineDef::Empty;
    return l;
}

const TableDef &rfStateTable()
{
    return kRfStateTable;
}
const std::vector<ItemDef> &rfStateItems()
{
    return kRfStateItems;
}

const PageDef &pageDef(const QString &className)
{
    static const std::vector<PageDef> defs = buildDefs();
    for (const PageDef &s : defs)
        if (s.className == className)
            return s;
    throw std::out_of_range(className.toStdString());
}

const std::vector<TypeEntryDef> &typeEntries()
{
    static const std::vector<TypeEntryDef> entries = {
        {"TfrmStratt5"},
        {"TfrmCorva5"},
        {"TfrmDualStratt"},
        {"TfrmTertraT"},
        {"TfrmTertraA"},
        {"TfrmTertraV"},
        {"TfrmCorva7"},
        {"TfrmFPublic"},
        {"TfrmStratt7"},
        {"TfrmFPublicNfpa"},
        {"TfrmStratt7"},
        {"TfrmFPublicNfpa2"},
        {"TfrmPublicDouble"},
        {"TfrmEUCorva2"},
        {"TfrmCorva5X"},
        {"TfrmPublicPADouble", true},
        {"TfrmStratt8"},
        {"TfrmSolvan"},
        {"TfrmDIFrequency", true},
        {"TfrmDIFrequency", false, 15},
    };
    return entries;
}

// Turns a column's reference into the number of a code for one slot, or -1 when there is none.
// Callers have to test for -1 before they use the result.
int resolveCode(const CodeRef &ref, int slot)
{
    // Comes before the slot check, so a fixed code is valid whatever the slot.
    if (ref.base == CodeBase::Fixed)
        return ref.offset;
    if (ref.base == CodeBase::None || slot < 0 || slot > 7)
        return -1;
    const BandSlot &s = kSlots[slot];
    // Meaningful for slots 1 to 3 only; slot 0 would give -1 and lead to codes below the
    // public-safety block.
    const int ps = slot - 1; // position among PS700, PS800, SMR900
    switch (ref.base) {
    case CodeBase::Alarm:
        return s.alarm + ref.offset;
    case CodeBase::Value:
        return s.value + ref.offset;
    case CodeBase::OnOffUl:
        return s.onOffUl;
    case CodeBase::OnOffDl:
        return s.onOffDl;
    case CodeBase::AttUl:
        return s.attUl;
    case CodeBase::AttDl:
        return s.attDl;
    case CodeBase::OffsetUl:
        return s.offsetUl;
    case CodeBase::OffsetDl:
        return s.offsetDl;
    // Two codes per band, uplink then downlink: PS800 in slot 2 has ps = 1, so its downlink code
    // is 0x05C0 + 2 + 1 = 0x05C3.
    case CodeBase::PsOperation:
        return 0x05C0 + 2 * ps + ref.offset;
    case CodeBase::PsAttOffset:
        return 0x0460 + 2 * ps + ref.offset;
    case CodeBase::PsBias:
        return 0x0320 + 2 * ps + ref.offset;
    default:
        return -1;
    }
}
