// Leaves out of a character style what it shares with the style it is based
// on, so that only its own formatting is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "css_filter.h"
#include "record/host_style.h"

// Compares, for each character field named by a charMask bit in fields, the
// record with parent; an equal field is reset (size, weight, slant,
// decorations and text colour to 0, backColor to 0x80000000) and its charMask
// bit cleared. The font name is not among these fields.
void reduceCharacterFields(const StyleRecord& parent, StyleRecord& record,
                           uint32_t fields);

// Compares, for each paragraph field named by a paraMask bit in fields, the
// record with parent; an equal field is reset (borderFlags to 0x200,
// listType to 1, every other field to 0). paraMask is left alone.
void reduceParagraphFields(const StyleRecord& parent, StyleRecord& record,
                           uint32_t fields);

// Reduces the character style at table.styles[index] against its parent in
// the same table. Nothing happens to paragraph styles, to styles whose
// parentIndex is below 2 or above the number of records, or to styles based
// on a style named "body" in any case. The parent is read as it stands in
// the table, so a parent reduced earlier is compared in its reduced form.
void reduceAgainstParent(HostStyleTable& table, size_t index);
