// Turns one host style into a CSS rule: its name becomes the selector, its
// formatting fields become declarations in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/host_style.h"

class Stylesheet;

// Adds the rule of style to stylesheet, or nothing when the style carries
// no declaration. Raises ResultBadStyleName when the 8-bit name holds one of
// # { } / @ \ and ResultUnexpected when the name cannot be converted; in
// both cases stylesheet is unchanged.
void mapStyleRecord(const HostStyle& style, Stylesheet& stylesheet);

// name in the active ANSI code page, every unit converted; raises
// ResultUnexpected when the conversion fails.
std::string convertStyleName(std::u16string_view name);

// The border-width or padding text of the four side bits of borderFlags
// (left 0x1, right 0x2, top 0x4, bottom 0x8): a bordered side gives amount,
// any other 0, each followed by unit, in the shortest CSS box form.
std::string boxText(uint16_t sideBits, std::string_view amount,
                    std::string_view unit);
