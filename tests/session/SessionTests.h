#pragma once
// Every test class of this folder runs in the one test program.

#include "TestRegistry.h"

#define SESSION_TEST(Class) TALVEX_TEST_CLASS(Class)
