// The keyword tables and their lookups. Each lookup hashes the text once and
// compares it with the single row its perfect-hash slot names; the hash
// tables are built by the compiler from the keyword rows themselves.
#include "keywords/keywords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/ascii.h"

namespace {

constexpr PropertyEntry kProperties[kPropertyCount] = {
    {"background", prop::kBackground, "", false},
    {"background-attachment", prop::kBackgroundAttachment, "scroll", false},
    {"background-color", prop::kBackgroundColor, "transparent", false},
    {"background-image", prop::kBackgroundImage, "", false},
    {"background-position", prop::kBackgroundPosition, "", false},
    {"background-repeat", prop::kBackgroundRepeat, "repeat", false},
    {"border", prop::kBorder, "", false},
    {"border-bottom", prop::kBorderBottom, "", false},
    {"border-bottom-color", prop::kBorderBottomColor, "", false},
    {"border-bottom-style", prop::kBorderBottomStyle, "", false},
    {"border-bottom-width", prop::kBorderBottomWidth, "medium", false},
    {"border-collapse", prop::kBorderCollapse, "collapse", true},
    {"border-color", prop::kBorderColor, "", false},
    {"border-left", prop::kBorderLeft, "", false},
    {"border-left-color", prop::kBorderLeftColor, "", false},
    {"border-left-style", prop::kBorderLeftStyle, "", false},
    {"border-left-width", prop::kBorderLeftWidth, "medium", false},
    {"border-right", prop::kBorderRight, "", false},
    {"border-right-color", prop::kBorderRightColor, "", false},
    {"border-right-style", prop::kBorderRightStyle, "", false},
    {"border-right-width", prop::kBorderRightWidth, "medium", false},
    {"border-spacing", prop::kBorderSpacing, "0", true},
    {"border-style", prop::kBorderStyle, "", false},
    {"border-top", prop::kBorderTop, "", false},
    {"border-top-color", prop::kBorderTopColor, "", false},
    {"border-top-style", prop::kBorderTopStyle, "", false},
    {"border-top-width", prop::kBorderTopWidth, "medium", false},
    {"border-width", prop::kBorderWidth, "", false},
    {"bottom", prop::kBottom, "auto", false},
    {"caption-side", prop::kCaptionSide, "top", true},
    {"clear", prop::kClear, "", false},
    {"clip", prop::kClip, "auto", false},
    {"color", prop::kColor, "", true},
    {"content", prop::kContent, "", false},
    {"counter-increment", prop::kCounterIncrement, "", false},
    {"counter-reset", prop::kCounterReset, "", false},
    {"cursor", prop::kCursor, "auto", true},
    {"direction", prop::kDirection, "ltr", true},
    {"display", prop::kDisplay, "inline", false},
    {"empty-cells", prop::kEmptyCells, "show", true},
    {"float", prop::kFloat, "", false},
    {"font", prop::kFont, "", true},
    {"font-family", prop::kFontFamily, "", true},
    {"font-size", prop::kFontSize, "medium", true},
    {"font-size-adjust", prop::kFontSizeAdjust, "", true},
    {"font-stretch", prop::kFontStretch, "normal", true},
    {"font-style", prop::kFontStyle, "normal", true},
    {"font-variant", prop::kFontVariant, "normal", true},
    {"font-weight", prop::kFontWeight, "normal", true},
    {"height", prop::kHeight, "auto", false},
    {"left", prop::kLeft, "auto", false},
    {"letter-spacing", prop::kLetterSpacing, "normal", true},
    {"line-height", prop::kLineHeight, "normal", true},
    {"list-style", prop::kListStyle, "", true},
    {"list-style-image", prop::kListStyleImage, "", true},
    {"list-style-position", prop::kListStylePosition, "outside", true},
    {"list-style-type", prop::kListStyleType, "disc", true},
    {"margin", prop::kMargin, "", false},
    {"margin-bottom", prop::kMarginBottom, "0", false},
    {"margin-left", prop::kMarginLeft, "0", false},
    {"margin-right", prop::kMarginRight, "0", false},
    {"margin-top", prop::kMarginTop, "0", false},
    {"marker-offset", prop::kMarkerOffset, "auto", false},
    {"max-height", prop::kMaxHeight, "", false},
    {"max-width", prop::kMaxWidth, "", false},
    {"min-height", prop::kMinHeight, "0", false},
    {"min-width", prop::kMinWidth, "", false},
    {"opacity", prop::kOpacity, "1.0", false},
    {"orphans", prop::kOrphans, "2", true},
    {"outline", prop::kOutline, "", false},
    {"outline-color", prop::kOutlineColor, "invert", false},
    {"outline-style", prop::kOutlineStyle, "", false},
    {"outline-width", prop::kOutlineWidth, "medium", false},
    {"overflow", prop::kOverflow, "visible", false},
    {"padding", prop::kPadding, "", false},
    {"padding-bottom", prop::kPaddingBottom, "0", false},
    {"padding-left", prop::kPaddingLeft, "0", false},
    {"padding-right", prop::kPaddingRight, "0", false},
    {"padding-top", prop::kPaddingTop, "0", false},
    {"page", prop::kPage, "auto", true},
    {"page-break-after", prop::kPageBreakAfter, "auto", false},
    {"page-break-before", prop::kPageBreakBefore, "auto", false},
    {"page-break-inside", prop::kPageBreakInside, "auto", false},
    {"position", prop::kPosition, "static", false},
    {"quotes", prop::kQuotes, "", true},
    {"right", prop::kRight, "auto", false},
    {"size", prop::kSize, "auto", false},
    {"table-layout", prop::kTableLayout, "auto", false},
    {"text-align", prop::kTextAlign, "left", true},
    {"text-decoration", prop::kTextDecoration, "", false},
    {"text-decoration-color", prop::kTextDecorationColor, "", false},
    {"text-indent", prop::kTextIndent, "0", true},
    {"text-shadow", prop::kTextShadow, "", false},
    {"text-transform", prop::kTextTransform, "", true},
    {"top", prop::kTop, "auto", false},
    {"unicode-bidi", prop::kUnicodeBidi, "normal", false},
    {"vertical-align", prop::kVerticalAlign, "baseline", false},
    {"visibility", prop::kVisibility, "inherit", false},
    {"white-space", prop::kWhiteSpace, "normal", true},
    {"widows", prop::kWidows, "2", true},
    {"width", prop::kWidth, "auto", false},
    {"word-spacing", prop::kWordSpacing, "normal", true},
    {"z-index", prop::kZIndex, "auto", false},
};

constexpr ValueEntry kValues[kValueCount] = {
    {"inherit", val::kInherit},
    {"none", val::kNone},
    {"hidden", val::kHidden},
    {"dotted", val::kDotted},
    {"dashed", val::kDashed},
    {"solid", val::kSolid},
    {"double", val::kDouble},
    {"groove", val::kGroove},
    {"ridge", val::kRidge},
    {"inset", val::kInset},
    {"outset", val::kOutset},
    {"xx-small", val::kXxSmall},
    {"x-small", val::kXSmall},
    {"small", val::kSmall},
    {"medium", val::kMedium},
    {"large", val::kLarge},
    {"x-large", val::kXLarge},
    {"xx-large", val::kXxLarge},
    {"smaller", val::kSmaller},
    {"larger", val::kLarger},
    {"italic", val::kItalic},
    {"oblique", val::kOblique},
    {"small-caps", val::kSmallCaps},
    {"normal", val::kNormal},
    {"bold", val::kBold},
    {"bolder", val::kBolder},
    {"lighter", val::kLighter},
    {"light", val::kLight},
    {"100", val::kWeight100},
    {"200", val::kWeight200},
    {"300", val::kWeight300},
    {"400", val::kWeight400},
    {"500", val::kWeight500},
    {"600", val::kWeight600},
    {"700", val::kWeight700},
    {"800", val::kWeight800},
    {"900", val::kWeight900},
    {"transparent", val::kTransparent},
    {"repeat", val::kRepeat},
    {"repeat-x", val::kRepeatX},
    {"repeat-y", val::kRepeatY},
    {"no-repeat", val::kNoRepeat},
    {"baseline", val::kBaseline},
    {"sub", val::kSub},
    {"super", val::kSuper},
    {"top", val::kTop},
    {"text-top", val::kTextTop},
    {"middle", val::kMiddle},
    {"bottom", val::kBottom},
    {"text-bottom", val::kTextBottom},
    {"left", val::kLeft},
    {"right", val::kRight},
    {"center", val::kCenter},
    {"justify", val::kJustify},
    {"-konq-center", val::kKonqCenter},
    {"outside", val::kOutside},
    {"inside", val::kInside},
    {"disc", val::kDisc},
    {"circle", val::kCircle},
    {"square", val::kSquare},
    {"decimal", val::kDecimal},
    {"decimal-leading-zero", val::kDecimalLeadingZero},
    {"lower-roman", val::kLowerRoman},
    {"upper-roman", val::kUpperRoman},
    {"lower-greek", val::kLowerGreek},
    {"lower-alpha", val::kLowerAlpha},
    {"lower-latin", val::kLowerLatin},
    {"upper-alpha", val::kUpperAlpha},
    {"upper-latin", val::kUpperLatin},
    {"hebrew", val::kHebrew},
    {"armenian", val::kArmenian},
    {"georgian", val::kGeorgian},
    {"cjk-ideographic", val::kCjkIdeographic},
    {"hiragana", val::kHiragana},
    {"katakana", val::kKatakana},
    {"hiragana-iroha", val::kHiraganaIroha},
    {"katakana-iroha", val::kKatakanaIroha},
    {"inline", val::kInline},
    {"block", val::kBlock},
    {"list-item", val::kListItem},
    {"run-in", val::kRunIn},
    {"compact", val::kCompact},
    {"marker", val::kMarker},
    {"table", val::kTable},
    {"inline-table", val::kInlineTable},
    {"table-row-group", val::kTableRowGroup},
    {"table-header-group", val::kTableHeaderGroup},
    {"table-footer-group", val::kTableFooterGroup},
    {"table-row", val::kTableRow},
    {"table-column-group", val::kTableColumnGroup},
    {"table-column", val::kTableColumn},
    {"table-cell", val::kTableCell},
    {"table-caption", val::kTableCaption},
    {"auto", val::kAuto},
    {"crosshair", val::kCrosshair},
    {"default", val::kDefault},
    {"pointer", val::kPointer},
    {"move", val::kMove},
    {"e-resize", val::kEResize},
    {"ne-resize", val::kNeResize},
    {"nw-resize", val::kNwResize},
    {"n-resize", val::kNResize},
    {"se-resize", val::kSeResize},
    {"sw-resize", val::kSwResize},
    {"s-resize", val::kSResize},
    {"w-resize", val::kWResize},
    {"text", val::kText},
    {"wait", val::kWait},
    {"help", val::kHelp},
    {"ltr", val::kLtr},
    {"rtl", val::kRtl},
    {"capitalize", val::kCapitalize},
    {"uppercase", val::kUppercase},
    {"lowercase", val::kLowercase},
    {"visible", val::kVisible},
    {"collapse", val::kCollapse},
    {"above", val::kAbove},
    {"absolute", val::kAbsolute},
    {"always", val::kAlways},
    {"avoid", val::kAvoid},
    {"below", val::kBelow},
    {"bidi-override", val::kBidiOverride},
    {"blink", val::kBlink},
    {"both", val::kBoth},
    {"caption", val::kCaption},
    {"close-quote", val::kCloseQuote},
    {"condensed", val::kCondensed},
    {"crop", val::kCrop},
    {"cross", val::kCross},
    {"embed", val::kEmbed},
    {"expanded", val::kExpanded},
    {"extra-condensed", val::kExtraCondensed},
    {"extra-expanded", val::kExtraExpanded},
    {"fixed", val::kFixed},
    {"hand", val::kHand},
    {"hide", val::kHide},
    {"higher", val::kHigher},
    {"icon", val::kIcon},
    {"invert", val::kInvert},
    {"landscape", val::kLandscape},
    {"level", val::kLevel},
    {"line-through", val::kLineThrough},
    {"loud", val::kLoud},
    {"lower", val::kLower},
    {"menu", val::kMenu},
    {"message-box", val::kMessageBox},
    {"mix", val::kMix},
    {"narrower", val::kNarrower},
    {"no-close-quote", val::kNoCloseQuote},
    {"no-open-quote", val::kNoOpenQuote},
    {"nowrap", val::kNowrap},
    {"open-quote", val::kOpenQuote},
    {"overline", val::kOverline},
    {"portrait", val::kPortrait},
    {"pre", val::kPre},
    {"relative", val::kRelative},
    {"scroll", val::kScroll},
    {"semi-condensed", val::kSemiCondensed},
    {"semi-expanded", val::kSemiExpanded},
    {"separate", val::kSeparate},
    {"show", val::kShow},
    {"small-caption", val::kSmallCaption},
    {"static", val::kStatic},
    {"static-position", val::kStaticPosition},
    {"status-bar", val::kStatusBar},
    {"thick", val::kThick},
    {"thin", val::kThin},
    {"ultra-condensed", val::kUltraCondensed},
    {"ultra-expanded", val::kUltraExpanded},
    {"underline", val::kUnderline},
    {"wider", val::kWider},
    {"-konq-normal", val::kKonqNormal},
    {"-konq-around-floats", val::kKonqAroundFloats},
};

constexpr size_t kMinPropertyLength = 3;   // top
constexpr size_t kMaxPropertyLength = 21;  // background-attachment
constexpr size_t kMinValueLength = 3;      // ltr, 100
constexpr size_t kMaxValueLength = 20;     // decimal-leading-zero

// FNV-1a with a final avalanche, so that the high bits used for the slot
// depend on every byte of a short keyword.
constexpr uint64_t hashText(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

constexpr bool isPrime(size_t number) {
  if (number < 2) return false;
  for (size_t divisor = 2; divisor * divisor <= number; ++divisor) {
    if (number % divisor == 0) return false;
  }
  return true;
}

// A hash-and-displace perfect hash over a fixed key set. A key's hash picks a
// bucket and two slot offsets; the bucket's displacement, chosen at build
// time, moves all keys of the bucket onto slots no other key uses. SlotCount
// is prime so that every step size visits every slot.
template <size_t BucketCount, size_t SlotCount>
struct PerfectHash {
  std::array<uint32_t, BucketCount> displacement{};
  std::array<int16_t, SlotCount> rowOfSlot{};
  bool complete = false;

  static constexpr size_t bucketOf(uint64_t hash) { return hash % BucketCount; }

  static constexpr size_t slotOf(uint64_t hash, uint32_t displacement) {
    uint64_t start = (hash >> 16) % SlotCount;
    uint64_t step = (hash >> 40) % (SlotCount - 1) + 1;
    uint64_t multiple = displacement / SlotCount;
    uint64_t offset = displacement % SlotCount;
    return (start + multiple * step + offset) % SlotCount;
  }

  // The only row that can hold text, or -1.
  constexpr int candidateRow(std::string_view text) const {
    uint64_t hash = hashText(text);
    return rowOfSlot[slotOf(hash, displacement[bucketOf(hash)])];
  }
};

// Places the largest buckets first, each at the smallest displacement that
// puts its keys on free slots. The result is incomplete when some bucket
// finds no place or two keys share a hash; a static_assert rejects that.
template <size_t BucketCount, size_t SlotCount, typename Row, size_t RowCount>
constexpr PerfectHash<BucketCount, SlotCount> buildPerfectHash(
    const Row (&rows)[RowCount]) {
  static_assert(RowCount < SlotCount && SlotCount < 32768);
  static_assert(isPrime(SlotCount));
  constexpr size_t kMaxBucketSize = 16;
  PerfectHash<BucketCount, SlotCount> table;
  table.rowOfSlot.fill(-1);

  std::array<uint64_t, RowCount> hashes{};
  std::array<std::array<int16_t, kMaxBucketSize>, BucketCount> members{};
  std::array<size_t, BucketCount> bucketSize{};
  for (size_t row = 0; row < RowCount; ++row) {
    hashes[row] = hashText(rows[row].name);
    for (size_t earlier = 0; earlier < row; ++earlier) {
      if (hashes[earlier] == hashes[row]) return table;
    }
    size_t bucket = table.bucketOf(hashes[row]);
    if (bucketSize[bucket] == kMaxBucketSize) return table;
    members[bucket][bucketSize[bucket]++] = static_cast<int16_t>(row);
  }

  std::array<size_t, BucketCount> order{};
  for (size_t bucket = 0; bucket < BucketCount; ++bucket) {
    order[bucket] = bucket;
  }
  for (size_t i = 1; i < BucketCount; ++i) {
    for (size_t j = i; j > 0 && bucketSize[order[j - 1]] < bucketSize[order[j]];
         --j) {
      std::swap(order[j - 1], order[j]);
    }
  }

  constexpr uint32_t kDisplacementCount = SlotCount * SlotCount;
  for (size_t bucket : order) {
    size_t size = bucketSize[bucket];
    if (size == 0) break;
    bool placed = false;
    for (uint32_t displacement = 0;
         !placed && displacement < kDisplacementCount; ++displacement) {
      std::array<size_t, kMaxBucketSize> slots{};
      bool fits = true;
      for (size_t i = 0; fits && i < size; ++i) {
        slots[i] = table.slotOf(hashes[members[bucket][i]], displacement);
        fits = table.rowOfSlot[slots[i]] < 0;
        for (size_t j = 0; fits && j < i; ++j) fits = slots[j] != slots[i];
      }
      if (!fits) continue;
      for (size_t i = 0; i < size; ++i) {
        table.rowOfSlot[slots[i]] = members[bucket][i];
      }
      table.displacement[bucket] = displacement;
      placed = true;
    }
    if (!placed) return table;
  }
  table.complete = true;
  return table;
}

constexpr auto kPropertyHash = buildPerfectHash<64, 211>(kProperties);
constexpr auto kValueHash = buildPerfectHash<128, 347>(kValues);
static_assert(kPropertyHash.complete, "property keywords need a new hash");
static_assert(kValueHash.complete, "value keywords need a new hash");

// The tables must stay in id order: lookups return rows by index.
template <typename Row, size_t RowCount>
constexpr bool idsFollowRows(const Row (&rows)[RowCount], int firstId) {
  for (size_t row = 0; row < RowCount; ++row) {
    if (rows[row].id != firstId + static_cast<int>(row)) return false;
  }
  return true;
}
static_assert(idsFollowRows(kProperties, 0));
static_assert(idsFollowRows(kValues, 1));

// The length windows reject texts before hashing; they must admit every row.
template <typename Row, size_t RowCount>
constexpr bool namesFitWindow(const Row (&rows)[RowCount], size_t minLength,
                              size_t maxLength) {
  for (const Row& row : rows) {
    if (row.name.size() < minLength || row.name.size() > maxLength) {
      return false;
    }
  }
  return true;
}
static_assert(namesFitWindow(kProperties, kMinPropertyLength,
                             kMaxPropertyLength));
static_assert(namesFitWindow(kValues, kMinValueLength, kMaxValueLength));

}  // namespace

const PropertyEntry* findProperty(std::string_view text) {
  if (text.size() < kMinPropertyLength || text.size() > kMaxPropertyLength) {
    return nullptr;
  }
  int row = kPropertyHash.candidateRow(text);
  if (row < 0 || kProperties[row].name != text) return nullptr;
  return &kProperties[row];
}

PropertyId propertyIdOf(std::string_view text) {
  if (text.size() < kMinPropertyLength || text.size() > kMaxPropertyLength) {
    return kNoProperty;
  }
  const LoweredText<kMaxPropertyLength> lowered(text);
  const PropertyEntry* entry = findProperty(lowered.view());
  return entry != nullptr ? entry->id : kNoProperty;
}

const ValueEntry* findValue(std::string_view text) {
  if (text.size() < kMinValueLength || text.size() > kMaxValueLength) {
    return nullptr;
  }
  int row = kValueHash.candidateRow(text);
  if (row < 0 || kValues[row].name != text) return nullptr;
  return &kValues[row];
}

ValueId valueIdOf(std::string_view text) {
  const ValueEntry* entry = findValue(text);
  return entry != nullptr ? entry->id : kNoValue;
}

std::string_view propertyNameOf(PropertyId id) {
  if (id < 0 || id >= kPropertyCount) return {};
  return kProperties[id].name;
}

std::string_view valueNameOf(ValueId id) {
  if (id < 1 || id > kValueCount) return {};
  return kValues[id - 1].name;
}
