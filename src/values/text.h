// Small text helpers: trimming and splitting with the C-locale white space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"

void trimLeft(std::string& text);
void trimRight(std::string& text);
std::string_view trimRightView(std::string_view text);
// Maximal runs of characters not in separators, in text order.
std::vector<std::string_view> splitAny(std::string_view text,
                                       std::string_view separators);
