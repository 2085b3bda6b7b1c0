#pragma once
// The links' developer log, category "talvex.links": faults the links handled and dropped
// (QT_LOGGING_RULES filters it). What the operator must see goes to the communication log as
// well (LinkLog.h).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLinks)
