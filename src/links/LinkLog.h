#pragma once
// The communication log as the links see it: one entry per call, text and colour.

#include <QString>

// Colours as 0xRRGGBB. White means the log's normal (alternating) colour.
namespace LogColour
{
inline constexpr int Normal = 0xFFFFFF;
inline constexpr int Red = 0xFF0000;
} // namespace LogColour

