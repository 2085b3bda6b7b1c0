#include "EquipmentLists.h"

QString BoosterNodeData(const QString &code, const QString &type, const QString &address)
{
    return code + QLatin1Char('@') + type + address + QLatin1Char('*');
}
