/*
 * Defines one Qt logging category, so its messages can be filtered by name.
 */
#include "EquipmentLog.h"

Q_LOGGING_CATEGORY(lcEquipment, "talvex.equipment")
