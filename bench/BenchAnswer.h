#pragma once
// The object list of an answer of 40 parameters named for type 01 (from the loaded catalog),
// codes spread over the catalog so that the answer mixes its value types.

#include "Catalog.h"
#include "FrameModel.h"
#include "ValueConvert.h"

#include <QStringList>
#include <algorithm>

// variant 0: every value byte 01; any other variant: value bytes that differ from variant to
// variant (and from byte to byte), as consecutive answers of a busy booster would.
inline QString BenchAnswer40(const Catalog &catalog, int variant = 0)
{
    QStringList codes;
    for (auto it = catalog.lstParamProperty.constBegin(); it != catalog.lstParamProperty.constEnd(); ++it) {
        if (!ParamNameForType(it->ParamName, QStringLiteral("01")).isEmpty() &&
            !(IsScaledUnit(it->ParamUnit) && catalog.GetProportional(it->ParamUnit).isEmpty()))
            codes << it.key();
    }
    std::sort(codes.begin(), codes.end());
    const qsizetype step = std::max<qsizetype>(1, codes.size() / 40);
    QString objects;
    int taken = 0;
    for (qsizetype i = 0; i < codes.size() && taken < 40; i += step, ++taken) {
        const QString &code = codes[i];
        const int len = catalog.lstParamProperty.value(code).Len.toInt(nullptr, 16);
        QString value;
        for (int b = 0; b < len - 3; ++b)
            value += variant == 0
                         ? QStringLiteral("01")
                         : QStringLiteral("%1")
                               .arg((variant * 37 + taken * 11 + b * 5) & 0xFF, 2, 16, QLatin1Char('0'))
                               .toUpper();
        objects += QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper() + code.mid(2, 2) +
                   code.left(2) + value;
    }
    return objects;
}
