// Opacity and alpha texts to the byte the host stores.
#pragma once

#include <cstdint>
#include <string_view>

// leadingDecimal of text clamped to 0..1 and scaled to 0..255, halves away
// from zero; nan gives 0.
uint8_t alphaByte(std::string_view text);
