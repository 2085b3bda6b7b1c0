#pragma once
// Which parameter codes the monthly report charts on which band tab. The recorder and the
// sampler keep exactly these codes.

#include <QList>
#include <QString>
#include <algorithm>
#include <array>

struct ReportTab {
    const char *caption;
    std::array<quint16, 4> codes; // signal strength, output power, uplink gain, downlink gain
};

// The LTE-V tab takes its downlink values from the LTE-A downlink, as the pages do.
inline constexpr std::array<ReportTab, 5> ReportTabs{{
    {"LTE-A", {0x0542, 0x0541, 0x0544, 0x0545}},
    {"LTE-V", {0x0542, 0x0551, 0x0554, 0x0545}},
    {"Cellular", {0x0562, 0x0561, 0x0564, 0x0565}},
    {"PCS", {0x0572, 0x0571, 0x0574, 0x0575}},
    {"AWS", {0x0582, 0x0581, 0x0584, 0x0585}},
}};

// The distinct codes of the mapping, ascending.
inline QList<quint16> reportCodes()
{
    QList<quint16> codes;
    for (const ReportTab &tab : ReportTabs)
        for (quint16 c : tab.codes)
            if (!codes.contains(c))
                codes.append(c);
    std::sort(codes.begin(), codes.end());
    return codes;
}

inline bool isReportCode(quint16 code)
{
    for (const ReportTab &tab : ReportTabs)
        for (quint16 c : tab.codes)
            if (c == code)
                return true;
    return false;
}
