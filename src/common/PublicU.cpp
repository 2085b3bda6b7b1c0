#include "PublicU.h"
