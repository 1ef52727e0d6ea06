// The style sheet: which rules apply to a name, the merge of their
// declarations, the cache of merges, and the flat arrays rules are ranges
// of.
#include "model/stylesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "keywords/property_set.h"
#include "model/model_factory.h"

namespace {

// Both members are cheap to write as literals. The value is a view that need only live until
// addRule returns, since both overloads below pass it through keepText, so a test may give a local
// std::string.
struct DeclarationRow {
  PropertyId property;
  std::string_view value;
};

// The third argument is the length of the name before the first dot: 1 for "p.note", 0 for
// ".note". The text must hold a dot, since find would otherwise give npos as the length.
Selector dotSelector(std::string_view text) {
  return Selector(SelectorKind::Dot, text, text.find('.'));
}

// Adds a rule of selectors and of declarations of rows, in their order,
// with every text kept by the sheet.
void addRule(Stylesheet& sheet, std::initializer_list<Selector> selectors,
             std::initializer_list<DeclarationRow> rows) {
  SelectorList kept;
  for (const Selector& selector : selectors) {
    // The selector is built anew over the kept text rather than copied, because a copy would still
    // view the caller's characters. Dot and Hash selectors need their name length passed again;
    // the other kinds get 0.
    kept.emplace_back(selector.kind(), sheet.keepText(selector.text()),
                      selector.kind() == SelectorKind::Dot ||
                              selector.kind() == SelectorKind::Hash
                          ? selector.name().size()
                          : 0);
  }
  DeclarationList declarations;
  for (const DeclarationRow& row : rows) {
    declarations.emplace_back(row.property, sheet.keepText(row.value));
  }
  sheet.addRule(kept, declarations);
}

// The same with simple selectors of names.
void addRule(Stylesheet& sheet, std::initializer_list<std::string_view> names,
             std::initializer_list<DeclarationRow> rows) {
  SelectorList selectors;
  for (std::string_view name : names) {
    // The whole text becomes the name, so ".note" given here is a simple selector that happens to
    // start with a dot, unlike the one dotSelector builds from the same text.
    selectors.push_back(makeSimpleSelector(sheet.keepText(name)));
  }
  DeclarationList declarations;
  for (const DeclarationRow& row : rows) {
    declarations.emplace_back(row.property, sheet.keepText(row.value));
  }
  sheet.addRule(selectors, declarations);
}

// Writes the declarations in list order and keeps repeats, so "color:red;color:blue" shows both
// what was collected and in which order. Testing for empty text is enough to place the separators,
// as an entry adds at least its colon.
std::string dump(const DeclarationRefs& declarations) {
  std::string text;
  for (const Declaration* declaration : declarations) {
    if (!text.empty()) text += ';';
    text += propertyNameOf(declaration->property());
    text += ':';
    text += declaration->value();
  }
  return text;
}

// The same format for a merged style, where a property should appear once with its winning value.
// Comparing this text with the one for collected declarations shows what the merge dropped.
std::string dump(const ResolvedStyle& style) {
  std::string text;
  for (const auto& [property, value] : style.properties()) {
    if (!text.empty()) text += ';';
    text += propertyNameOf(property);
    text += ':';
    text += value;
  }
  return text;
}

// Gives each test a fresh sheet of the same nine rules. Their order is part of the fixture: tests
// expect later rules to win and address rules by index, so a new rule belongs at the end, and one
// that names a tested name changes the expected texts.
class StylesheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addRule(sheet, {"h1"}, {{prop::kColor, "red"}, {prop::kMarginLeft, "1pt"}});
    addRule(sheet, {"h1", "h2"}, {{prop::kColor, "blue"}});
    addRule(sheet, {dotSelector("p.note")}, {{prop::kColor, "green"}});
    // One rule declares the same property twice: collecting lists both, while the merge keeps the
    // later "normal".
    addRule(sheet, {"p"},
            {{prop::kFontWeight, "bold"}, {prop::kFontWeight, "normal"}});
    // The wildcard is found under the name "*" and does not spread to other names, which is why
    // "black" is missing from what the tests expect for h1 or p.
    addRule(sheet, {makeWildcardSelector()}, {{prop::kColor, "black"}});
    addRule(sheet, {""}, {{prop::kColor, "white"}});
    // This dot selector and the simple selector of the next rule share the text ".note". Both
    // apply to that name in rule order, so "normal" wins over "italic".
    addRule(sheet, {dotSelector(".note")}, {{prop::kFontStyle, "italic"}});
    addRule(sheet, {".note"}, {{prop::kFontStyle, "normal"}});
    // Naming h2 twice must not collect the rule twice: the expected text for h2 holds a single
    // text-indent.
    addRule(sheet, {"h2", "h1", "h2"}, {{prop::kTextIndent, "1em"}});
  }

  Stylesheet sheet;
};

TEST_F(StylesheetTest, NamesCollectAndResolveTheirOwnRules) {
  struct Case {
    std::string_view name;
    std::string_view collected;
    std::string_view resolved;
  };
  // For h1, rules 0, 1 and 8 apply: red, 1pt, blue, 1em are collected, and the merge replaces red
  // by blue. The names with empty results show that lookup compares the whole text exactly: case
  // counts, "note" does not find ".note", "h1, h2" is not split and the space in "p " is not
  // trimmed.
  const Case cases[] = {
      {"h1", "color:red;margin-left:1pt;color:blue;text-indent:1em",
       "color:blue;margin-left:1pt;text-indent:1em"},
      {"h2", "color:blue;text-indent:1em", "color:blue;text-indent:1em"},
      {"H1", "", ""},
      {"p", "font-weight:bold;font-weight:normal", "font-weight:normal"},
      {"p.note", "color:green", "color:green"},
      {"note", "", ""},
      {"*", "color:black", "color:black"},
      {"", "color:white", "color:white"},
      {".note", "font-style:italic;font-style:normal", "font-style:normal"},
      {"h1, h2", "", ""},
      {"p ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + std::string(c.name) + "'");
    EXPECT_EQ(dump(sheet.collectDeclarations(c.name)), c.collected);
    const ResolvedStyle& style = sheet.resolve(c.name);
    // Holds for names without rules as well: they too get a style that carries the name asked for,
    // with no entries.
    EXPECT_EQ(style.name(), c.name);
    EXPECT_EQ(dump(style), c.resolved);
  }
}

TEST_F(StylesheetTest, CollectedDeclarationsAreTheRulesOwn) {
  DeclarationRefs declarations = sheet.collectDeclarations("h1");
  ASSERT_EQ(declarations.size(), 4u);
  // Addresses are compared, not values, so a lookup that returned equal copies would fail. The
  // indexes are those of the three rules in SetUp that name h1.
  EXPECT_EQ(declarations[0], &sheet.rules()[0].declarations()[0]);
  EXPECT_EQ(declarations[1], &sheet.rules()[0].declarations()[1]);
  EXPECT_EQ(declarations[2], &sheet.rules()[1].declarations()[0]);
  EXPECT_EQ(declarations[3], &sheet.rules()[8].declarations()[0]);
}

TEST_F(StylesheetTest, ValueOfMissingPropertyIsEmpty) {
  const ResolvedStyle& style = sheet.resolve("h1");
  EXPECT_EQ(style.valueOf(prop::kColor), "blue");
  // An empty text is the answer for an undeclared property and for kNoProperty alike, so valueOf
  // cannot tell "missing" from "declared empty".
  EXPECT_EQ(style.valueOf(prop::kFontSize), "");
  EXPECT_EQ(style.valueOf(kNoProperty), "");
  // Four declarations apply to h1, but the two colors share one entry.
  EXPECT_EQ(style.entryCount(), 3u);
}

TEST_F(StylesheetTest, ResolveKeepsTheFirstMergeOfAName) {
  const ResolvedStyle& before = sheet.resolve("h1");
  // A name without rules is resolved as well, to show that its empty merge is cached just like a
  // filled one.
  const ResolvedStyle& unknown = sheet.resolve("H1");
  addRule(sheet, {"h1", "H1"}, {{prop::kColor, "olive"}});

  // The same address shows that the cached style was returned, and the value shows that it was not
  // merged again in place: olive would have won otherwise.
  EXPECT_EQ(&sheet.resolve("h1"), &before);
  EXPECT_EQ(before.valueOf(prop::kColor), "blue");
  EXPECT_EQ(&sheet.resolve("H1"), &unknown);
  EXPECT_EQ(unknown.entryCount(), 0u);
  // Only the merge is kept; the declarations themselves are always current,
  // and a name first asked now sees the new rule.
  EXPECT_EQ(sheet.collectDeclarations("H1").size(), 1u);
  // This is the first time h2 is resolved, but the rule added above names h1 and H1 alone, so blue
  // still wins.
  EXPECT_EQ(sheet.resolve("h2").valueOf(prop::kColor), "blue");
  addRule(sheet, {"h3"}, {{prop::kColor, "navy"}});
  EXPECT_EQ(sheet.resolve("h3").valueOf(prop::kColor), "navy");
}

// Rules are ranges of the sheet's arrays: each keeps its own selectors and
// declarations in their order, and adding a rule copies no text.
TEST(RuleTest, AddRuleKeepsBothListsInOrderAsViews) {
  // Named strings, so that their addresses can be compared below. They are declared before the
  // sheet and so outlive its views of them.
  const std::string first = "h1";
  const std::string value = "red";
  const Selector selectors[] = {makeSimpleSelector(first),
                                makeWildcardSelector()};
  const Declaration declarations[] = {{prop::kColor, value},
                                      {prop::kDisplay, "block"}};
  Stylesheet sheet;
  // A rule before and one after put the tested ranges in the middle of the arrays, where a wrong
  // start or end would pick up a neighbor's entries.
  addRule(sheet, {"p"}, {{prop::kColor, "blue"}});
  // Calls the sheet directly instead of the helper, which would copy the texts with keepText and
  // defeat the address checks.
  sheet.addRule(selectors, declarations);
  addRule(sheet, {"q"}, {});

  ASSERT_EQ(sheet.rules().size(), 3u);
  // Taken once all rules are added, so that no growth of the rule array can leave the reference
  // dangling.
  const Rule& rule = sheet.rules()[1];
  ASSERT_EQ(rule.selectors().size(), 2u);
  ASSERT_EQ(rule.declarations().size(), 2u);
  EXPECT_EQ(rule.selectors()[0].text().data(), first.data());
  EXPECT_EQ(rule.selectors()[1].kind(), SelectorKind::Wildcard);
  EXPECT_EQ(rule.declarations()[0].value().data(), value.data());
  EXPECT_EQ(rule.declarations()[1].property(), prop::kDisplay);
  EXPECT_EQ(sheet.rules()[0].selectors()[0].text(), "p");
  EXPECT_EQ(sheet.rules()[2].selectors()[0].text(), "q");
  EXPECT_TRUE(sheet.rules()[2].declarations().empty());
}

TEST(RuleTest, RuleWithoutSelectorsAppliesToNoName) {
  Stylesheet sheet;
  EXPECT_TRUE(sheet.isEmpty());
  // The list type is spelled out because a bare {} would fit both addRule overloads.
  addRule(sheet, std::initializer_list<std::string_view>{},
          {{prop::kColor, "red"}});
  EXPECT_FALSE(sheet.isEmpty());
  // The empty name is the one a rule without selectors could most easily be mistaken for, so it is
  // the one asked.
  EXPECT_TRUE(sheet.collectDeclarations("").empty());
  EXPECT_EQ(sheet.resolve("").entryCount(), 0u);
}

TEST(TextStoreTest, KeptTextsAreCopiesThatStay) {
  TextStore store;
  std::vector<std::string_view> kept;
  std::vector<std::string> originals;
  // Small and large texts, past several chunks.
  for (int number = 0; number < 3000; ++number) {
    // Every seventh text has 20000 bytes and the others 0 to 49, so large and small ones
    // alternate. Number 50, for one, gives an empty text.
    originals.push_back(std::string(number % 7 == 0 ? 20000 : number % 50,
                                    static_cast<char>('a' + number % 26)));
    kept.push_back(store.keep(originals.back()));
  }
  // Checked after all texts are kept, so that a later text that overwrote or moved an earlier one
  // would show.
  for (size_t index = 0; index < kept.size(); ++index) {
    EXPECT_EQ(kept[index], originals[index]);
    if (!originals[index].empty()) {
      EXPECT_NE(kept[index].data(), originals[index].data());
    }
  }
  // An empty text is kept as an empty text, not a missing one.
  EXPECT_NE(store.keep("").data(), nullptr);
}

// A cleared store keeps texts as a new one does, whatever it held before:
// nothing, only texts of chunks of their own, or many chunks.
TEST(TextStoreTest, ClearedStoreKeepsTextsAgain) {
  const std::vector<std::vector<size_t>> fillings = {
      {}, {20000}, {20000, 30000}, {5, 200, 20000, 3000, 7, 9000, 40, 1}};
  for (const std::vector<size_t>& filling : fillings) {
    SCOPED_TRACE(filling.size());
    TextStore store;
    for (const size_t sizeBytes : filling) {
      const std::string text(sizeBytes, 'x');
      EXPECT_EQ(store.keep(text), text);
    }
    // Several rounds, so that clear also runs on a store that was itself cleared and filled again.
    for (int round = 0; round < 3; ++round) {
      store.clear();
      std::vector<std::string_view> kept;
      std::vector<std::string> originals;
      for (int number = 0; number < 500; ++number) {
        // The letter shifts with the round, so bytes left over from the previous round would not
        // pass for the new text. Lengths run from 1 to 60, with 20000 at every 97th number.
        originals.push_back(
            std::string(number % 97 == 0 ? 20000 : 1 + number % 60,
                        static_cast<char>('a' + (number + round) % 26)));
        kept.push_back(store.keep(originals.back()));
      }
      for (size_t index = 0; index < kept.size(); ++index) {
        EXPECT_EQ(kept[index], originals[index]);
      }
    }
  }
}

// Builds random sheets and compares the indexed lookups with a walk over
// every rule, the plain definition of which rules apply to a name.
// Rules added after a lookup are indexed at the next one; the names indexed
// before must survive the index growing many times over.
TEST(StylesheetGrowthTest, NamesLookedUpBeforeMoreRulesAreKept) {
  Stylesheet sheet;
  std::vector<std::string> names;
  for (int number = 0; number < 600; ++number) {
    names.push_back("n" + std::to_string(number));
  }
  const auto addRuleFor = [&](int number) {
    const std::string value = "v" + std::to_string(number);
    addRule(sheet, {names[number]}, {{prop::kColor, value}});
  };
  addRuleFor(0);
  addRuleFor(1);
  // The first lookup comes while just two rules exist, so the index starts small and has to grow
  // for the rest.
  EXPECT_EQ("color:v0", dump(sheet.collectDeclarations("n0")));
  for (int number = 2; number < 600; ++number) {
    addRuleFor(number);
    // A lookup now and then indexes what was added since.
    if (number % 97 == 0) {
      EXPECT_EQ("color:v" + std::to_string(number),
                dump(sheet.collectDeclarations(names[number])));
    }
  }
  // A second rule for a name indexed at the very start: its entry must have survived the growth
  // and still take on a new rule, giving "color:v1;color:again".
  addRule(sheet, {"n1"}, {{prop::kColor, "again"}});
  for (int number = 0; number < 600; ++number) {
    SCOPED_TRACE(names[number]);
    const std::string own = "color:v" + std::to_string(number);
    EXPECT_EQ(number == 1 ? own + ";color:again" : own,
              dump(sheet.collectDeclarations(names[number])));
  }
  // The names end at n599, so this one was never added.
  EXPECT_EQ("", dump(sheet.collectDeclarations("n600")));
}

// Room made for a text is a first size, not a limit: a text far denser
// than expected grows the arrays past it, a second reservation keeps the
// rules already there, and every rule keeps its own ranges.
TEST(StylesheetGrowthTest, RulesBeyondTheRoomMadeForTheTextAreKept) {
  Stylesheet sheet;
  addRule(sheet, {"first"}, {{prop::kColor, "v-first"}});
  constexpr int kRuleCount = 5000;
  // As if each rule took 10 bytes, far fewer than real sheets spend.
  sheet.reserveForText(kRuleCount * 10);
  for (int number = 0; number < kRuleCount; ++number) {
    const std::string name = "n" + std::to_string(number);
    const std::string value = "v" + std::to_string(number);
    addRule(sheet, std::initializer_list<std::string_view>{name, "all"},
            {{prop::kColor, value}, {prop::kDisplay, "block"}});
    // The second reservation falls in the middle, when 2502 rules are already stored, counting
    // "first".
    if (number == kRuleCount / 2) sheet.reserveForText(kRuleCount * 10);
  }
  ASSERT_EQ(sheet.rules().size(), kRuleCount + 1u);
  EXPECT_EQ("color:v-first", dump(sheet.collectDeclarations("first")));
  for (int number = 0; number < kRuleCount; number += 499) {
    const std::string name = "n" + std::to_string(number);
    SCOPED_TRACE(name);
    // Index 0 is the rule "first", so rule number n sits at n + 1.
    const Rule& rule = sheet.rules()[number + 1];
    ASSERT_EQ(rule.selectors().size(), 2u);
    EXPECT_EQ(rule.selectors()[0].text(), name);
    EXPECT_EQ(rule.selectors()[1].text(), "all");
    EXPECT_EQ("color:v" + std::to_string(number) + ";display:block",
              dump(sheet.collectDeclarations(name)));
  }
  // The shared name gathers two declarations from each of the 5000 rules, the longest list a
  // lookup here returns.
  EXPECT_EQ(sheet.collectDeclarations("all").size(), 2u * kRuleCount);
}

// The shortest rule, "a{}", takes three bytes, so no text holds more rules
// than a third of its bytes: room made beyond that would never be used.
TEST(StylesheetGrowthTest, RoomMadeForATextIsNoMoreThanItCanHold) {
  for (const size_t textBytes :
       {size_t{0}, size_t{3}, size_t{100}, size_t{100000}}) {
    SCOPED_TRACE(textBytes);
    Stylesheet sheet;
    sheet.reserveForText(textBytes);
    // The division rounds down: 100 bytes allow 33 rules, and 0 bytes allow no room at all.
    EXPECT_LE(sheet.rules().capacity(), textBytes / 3);
  }
}

// Rules of every size, up to one of more declarations than the store ever
// takes at once and ones that no longer fit where the last rule ended,
// each keep exactly their own declarations in order.
TEST(StylesheetGrowthTest, RulesOfEverySizeKeepTheirOwnDeclarations) {
  Stylesheet sheet;
  std::vector<std::string> values;
  std::vector<size_t> sizes;
  for (size_t number = 0; number < 400; ++number) {
    // The sizes jump about between 0 and 699, starting with an empty rule, and rule 150 alone has
    // 20000 declarations.
    sizes.push_back(number == 150 ? 20000 : (number * 37) % 700);
  }
  size_t total = 0;
  for (size_t size : sizes) total += size;
  // Declarations view the strings in this vector, and a short string may hold its characters
  // inside itself. Reserving the full count keeps the strings from moving, which would leave the
  // earlier views dangling.
  values.reserve(total);
  for (size_t rule = 0; rule < sizes.size(); ++rule) {
    DeclarationList declarations;
    for (size_t position = 0; position < sizes[rule]; ++position) {
      values.push_back(std::to_string(rule) + "." + std::to_string(position));
      declarations.emplace_back(prop::kColor, values.back());
    }
    const std::string name = "r" + std::to_string(rule);
    const Selector selectors[] = {makeSimpleSelector(sheet.keepText(name))};
    sheet.addRule(selectors, declarations);
  }
  ASSERT_EQ(sheet.rules().size(), sizes.size());
  // Runs on across the rules, since values were pushed in rule order. Each value names its rule
  // and position, as "3.14" does, so a declaration from a neighboring range cannot match.
  size_t next = 0;
  for (size_t rule = 0; rule < sizes.size(); ++rule) {
    SCOPED_TRACE(rule);
    const std::span<const Declaration> declarations =
        sheet.rules()[rule].declarations();
    ASSERT_EQ(declarations.size(), sizes[rule]);
    for (const Declaration& declaration : declarations) {
      ASSERT_EQ(declaration.value(), values[next]);
      ++next;
    }
  }
}

TEST_F(StylesheetTest, IndexedLookupsAgreeWithAWalkOverEveryRule) {
  const std::string_view names[] = {"h1", "H1", "p", "p.note", "*", "", "a b"};
  const PropertyId properties[] = {prop::kColor, prop::kMarginLeft,
                                   prop::kFontSize, prop::kDisplay};
  // The fixed seed makes each run build the same sheets, so a failing round can be repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 50; ++round) {
    // Hides the fixture's sheet, so a round starts empty, without the rules of SetUp.
    Stylesheet sheet;
    int ruleCount = static_cast<int>(random() % 40);
    for (int r = 0; r < ruleCount; ++r) {
      SelectorList selectors;
      // The count, 0 to 3, is drawn once when the loop starts. Names may repeat within a rule, and
      // some rules have no selector.
      for (int s = static_cast<int>(random() % 4); s > 0; --s) {
        selectors.push_back(makeSimpleSelector(names[random() % 7]));
      }
      DeclarationList declarations;
      for (int d = static_cast<int>(random() % 4); d > 0; --d) {
        declarations.emplace_back(
            properties[random() % 4],
            sheet.keepText("v" + std::to_string(r * 10 + d)));
      }
      sheet.addRule(selectors, declarations);
    }

    for (std::string_view name : names) {
      SCOPED_TRACE("round " + std::to_string(round) + " name '" +
                   std::string(name) + "'");
      DeclarationRefs walked;
      std::map<PropertyId, std::string> merged;
      for (const Rule& rule : sheet.rules()) {
        const auto selectors = rule.selectors();
        // Asks whether some selector matches, so a rule that repeats the name is still walked
        // once. Comparing texts is enough because all selectors here are simple.
        if (std::none_of(selectors.begin(), selectors.end(),
                         [&](const Selector& selector) {
                           return selector.text() == name;
                         })) {
          continue;
        }
        for (const Declaration& declaration : rule.declarations()) {
          walked.push_back(&declaration);
          // Assignment overwrites, so the last declaration in rule order wins, which is the merge
          // expected of resolve.
          merged[declaration.property()] = declaration.value();
        }
      }
      // Both sides are lists of pointers, so the order and the identity of the declarations must
      // agree, not just their values.
      EXPECT_EQ(sheet.collectDeclarations(name), walked);
      std::map<PropertyId, std::string> resolved;
      for (const auto& [property, value] : sheet.resolve(name).properties()) {
        // The insertion fails if the style lists a property twice, which the comparison of maps
        // below would not reveal.
        EXPECT_TRUE(resolved.emplace(property, value).second);
      }
      EXPECT_EQ(resolved, merged);
    }
  }
}

TEST_F(StylesheetTest, WinnerTextsAgreeWithAWalkOverEveryRule) {
  // Ids outside the table (as only declarations made by hand carry) count
  // as declarations but fill no slot; slots of undeclared properties keep
  // what they held.
  const std::string_view names[] = {"h1", "p", "p.note", ""};
  // The last two ids lie just outside the table's range on the upper side and below zero on the
  // other, so both bounds are tried.
  const PropertyId properties[] = {prop::kColor, prop::kZIndex,
                                   prop::kBackground, PropertyId{-7},
                                   PropertyId{kPropertyCount}};
  // Differs from every generated value, which is empty or starts with "v", so an untouched slot
  // can be told from one won by an empty text.
  constexpr std::string_view kUntouched = "untouched";
  std::mt19937 random(20261225);
  for (int round = 0; round < 50; ++round) {
    Stylesheet sheet;
    const int ruleCount = static_cast<int>(random() % 12);
    for (int r = 0; r < ruleCount; ++r) {
      SelectorList selectors;
      for (int s = static_cast<int>(random() % 3); s > 0; --s) {
        selectors.push_back(makeSimpleSelector(names[random() % 4]));
      }
      DeclarationList declarations;
      for (int d = static_cast<int>(random() % 4); d > 0; --d) {
        // Some values are empty texts, which still win.
        const std::string value =
            random() % 5 == 0 ? "" : "v" + std::to_string(r * 10 + d);
        declarations.emplace_back(properties[random() % 5],
                                  sheet.keepText(value));
      }
      sheet.addRule(selectors, declarations);
    }

    for (const std::string_view name : names) {
      SCOPED_TRACE("round " + std::to_string(round) + " name '" +
                   std::string(name) + "'");
      bool anyDeclaration = false;
      std::map<PropertyId, std::string_view> merged;
      for (const Rule& rule : sheet.rules()) {
        const auto selectors = rule.selectors();
        if (std::none_of(selectors.begin(), selectors.end(),
                         [&](const Selector& selector) {
                           return selector.text() == name;
                         })) {
          continue;
        }
        for (const Declaration& declaration : rule.declarations()) {
          anyDeclaration = true;
          const PropertyId property = declaration.property();
          if (property >= 0 && property < kPropertyCount) {
            merged[property] = declaration.value();
          }
        }
      }
      std::array<std::string_view, kPropertyCount> texts;
      texts.fill(kUntouched);
      PropertySet declared;
      const uint32_t entry = sheet.findName(name);
      // The lookup result is tested first, so that kNoName is never passed on as an entry.
      const bool found = entry != Stylesheet::kNoName &&
                         sheet.collectWinnerTexts(entry, texts, declared);
      // Also true when the declarations found all have ids outside the table, although no slot is
      // then filled. False when the name has no rule or its rules declare nothing.
      EXPECT_EQ(found, anyDeclaration);
      for (int property = 0; property < kPropertyCount; ++property) {
        const auto id = static_cast<PropertyId>(property);
        const auto winner = merged.find(id);
        const bool isMerged = winner != merged.end();
        EXPECT_EQ(declared.contains(id), isMerged) << property;
        EXPECT_EQ(texts[static_cast<size_t>(property)],
                  isMerged ? winner->second : kUntouched)
            << property;
      }
    }
  }
}

TEST(ResolvedStyleTest, SetValueReplacesAndKeepsIdOrder) {
  ResolvedStyle style("p");
  style.setValue(prop::kWidth, "1in");
  style.setValue(prop::kColor, "red");
  // Setting an empty value replaces "1in" and does not remove the entry. The count and the dump
  // prove it, as valueOf would return an empty text either way.
  style.setValue(prop::kWidth, "");
  EXPECT_EQ(style.entryCount(), 2u);
  EXPECT_EQ(dump(style), "color:red;width:");
  EXPECT_EQ(style.valueOf(prop::kWidth), "");
  EXPECT_EQ(style.valueOf(prop::kColor), "red");
}

}  // namespace
