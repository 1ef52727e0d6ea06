// Turns one host style into a CSS rule: its name becomes the selector, its
// formatting fields become declarations in a fixed order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/stylesheet.h"
#include "record/host_style.h"

// The rule of one host style: its one selector and its declarations,
// which view the rule's own texts (the selector views the name it was
// given).
struct MappedRule {
  std::span<const Selector> selectors() const { return {&selector, 1}; }
  std::span<const Declaration> declarations() const { return declarationList; }
  // Drops the declarations and their texts, keeping the room they took.
  void clear() {
    declarationList.clear();
    texts.clear();
  }

  Selector selector;
  DeclarationList declarationList;
  TextStore texts;
};

// The selector text of a style name: the name in the active ANSI code page
// with every blank made "_". Raises ResultBadStyleName when the converted
// name holds one of # { } / @ \ and ResultUnexpected when it cannot be
// converted.
std::string selectorNameOf(std::u16string_view name);

// The rule of style under the selector text selectorName, which must
// outlive it, or null when the style carries no declaration.
std::unique_ptr<MappedRule> mapStyleRecord(const HostStyle& style,
                                           std::string_view selectorName);

// The same rule made in rule, whose room is used again from one style to
// the next: false, with rule left empty, when the style carries no
// declaration.
bool mapStyleRecordInto(const HostStyle& style, std::string_view selectorName,
                        MappedRule& rule);

// The border-width or padding text of the four side bits of borderFlags
// (left 0x1, right 0x2, top 0x4, bottom 0x8): a bordered side gives amount,
// any other 0, each followed by unit, in the shortest CSS box form.
std::string boxText(uint16_t sideBits, std::string_view amount,
                    std::string_view unit);
