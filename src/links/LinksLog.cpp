/*
 * Defines the logging category that the links' own warnings go through.
 */
#include "LinksLog.h"

Q_LOGGING_CATEGORY(lcLinks, "talvex.links")
