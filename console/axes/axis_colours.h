// The fixed colours of axes 1 to 10: swatch backgrounds and chart lines of the axis network
// window. Users know their axes by these colours, so they never change between runs.
#pragma once

#include <array>

#include "common/rgb.h"

namespace qlx::axes {

inline constexpr int kAxisCount = 10;

inline constexpr std::array<Rgb, kAxisCount> kAxisColours{{
    {24, 72, 0},
    {61, 75, 103},
    {105, 115, 45},
    {110, 22, 95},
    {39, 65, 91},
    {46, 11, 1},
    {127, 21, 18},
    {0, 15, 57},
    {68, 48, 1},
    {78, 77, 73},
}};

// Colour of axis k, 1..10.
inline Rgb AxisColour(int axis) { return kAxisColours.at(static_cast<std::size_t>(axis - 1)); }

}  // namespace qlx::axes
