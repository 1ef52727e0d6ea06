// The style sheet: which rules apply to a name, the merge of their
// declarations, the cache of merges, and ownership of rules.
#include "model/stylesheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"

namespace {

struct DeclarationRow {
  PropertyId property;
  std::string_view value;
};

DeclarationList declarationsOf(std::initializer_list<DeclarationRow> rows) {
  DeclarationList declarations;
  for (const DeclarationRow& row : rows) {
    declarations.push_back(makeDeclaration(row.property, row.value));
  }
  return declarations;
}

std::unique_ptr<Rule> ruleOf(std::initializer_list<std::string_view> names,
                             std::initializer_list<DeclarationRow> rows) {
  SelectorList selectors;
  for (std::string_view name : names) {
    selectors.push_back(makeSimpleSelector(name));
  }
  return makeRule(std::move(selectors), declarationsOf(rows));
}

std::unique_ptr<Rule> ruleOf(std::unique_ptr<Selector> selector,
                             std::initializer_list<DeclarationRow> rows) {
  SelectorList selectors;
  selectors.push_back(std::move(selector));
  return makeRule(std::move(selectors), declarationsOf(rows));
}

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

class StylesheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet.addRule(
        ruleOf({"h1"}, {{prop::kColor, "red"}, {prop::kMarginLeft, "1pt"}}));
    sheet.addRule(ruleOf({"h1", "h2"}, {{prop::kColor, "blue"}}));
    sheet.addRule(
        ruleOf(makeDotSelector("p", "note"), {{prop::kColor, "green"}}));
    sheet.addRule(ruleOf(
        {"p"}, {{prop::kFontWeight, "bold"}, {prop::kFontWeight, "normal"}}));
    sheet.addRule(ruleOf(makeWildcardSelector(), {{prop::kColor, "black"}}));
    sheet.addRule(ruleOf({""}, {{prop::kColor, "white"}}));
    sheet.addRule(
        ruleOf(makeDotSelector("", "note"), {{prop::kFontStyle, "italic"}}));
    sheet.addRule(ruleOf({".note"}, {{prop::kFontStyle, "normal"}}));
    sheet.addRule(ruleOf({"h2", "h1", "h2"}, {{prop::kTextIndent, "1em"}}));
  }

  Stylesheet sheet;
};

TEST_F(StylesheetTest, NamesCollectAndResolveTheirOwnRules) {
  struct Case {
    std::string_view name;
    std::string_view collected;
    std::string_view resolved;
  };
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
    EXPECT_EQ(style.name(), c.name);
    EXPECT_EQ(dump(style), c.resolved);
  }
}

TEST_F(StylesheetTest, CollectedDeclarationsAreTheRulesOwn) {
  DeclarationRefs declarations = sheet.collectDeclarations("h1");
  ASSERT_EQ(declarations.size(), 4u);
  EXPECT_EQ(declarations[0], sheet.rules()[0]->declarations()[0].get());
  EXPECT_EQ(declarations[1], sheet.rules()[0]->declarations()[1].get());
  EXPECT_EQ(declarations[2], sheet.rules()[1]->declarations()[0].get());
  EXPECT_EQ(declarations[3], sheet.rules()[8]->declarations()[0].get());
}

TEST_F(StylesheetTest, ValueOfMissingPropertyIsEmpty) {
  const ResolvedStyle& style = sheet.resolve("h1");
  EXPECT_EQ(style.valueOf(prop::kColor), "blue");
  EXPECT_EQ(style.valueOf(prop::kFontSize), "");
  EXPECT_EQ(style.valueOf(kNoProperty), "");
  EXPECT_EQ(style.entryCount(), 3u);
}

TEST_F(StylesheetTest, ResolveKeepsTheFirstMergeOfAName) {
  const ResolvedStyle& before = sheet.resolve("h1");
  const ResolvedStyle& unknown = sheet.resolve("H1");
  sheet.addRule(ruleOf({"h1", "H1"}, {{prop::kColor, "olive"}}));

  EXPECT_EQ(&sheet.resolve("h1"), &before);
  EXPECT_EQ(before.valueOf(prop::kColor), "blue");
  EXPECT_EQ(&sheet.resolve("H1"), &unknown);
  EXPECT_EQ(unknown.entryCount(), 0u);
  // Only the merge is kept; the declarations themselves are always current,
  // and a name first asked now sees the new rule.
  EXPECT_EQ(sheet.collectDeclarations("H1").size(), 1u);
  EXPECT_EQ(sheet.resolve("h2").valueOf(prop::kColor), "blue");
  sheet.addRule(ruleOf({"h3"}, {{prop::kColor, "navy"}}));
  EXPECT_EQ(sheet.resolve("h3").valueOf(prop::kColor), "navy");
}

TEST_F(StylesheetTest, AddRuleIgnoresNull) {
  size_t before = sheet.rules().size();
  sheet.addRule(nullptr);
  EXPECT_EQ(sheet.rules().size(), before);
  Stylesheet empty;
  empty.addRule(nullptr);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(sheet.isEmpty());
}

TEST(RuleTest, MakeRuleTakesBothListsInOrder) {
  SelectorList selectors;
  selectors.push_back(makeSimpleSelector("h1"));
  selectors.push_back(makeWildcardSelector());
  DeclarationList declarations =
      declarationsOf({{prop::kColor, "red"}, {prop::kDisplay, "block"}});
  const Selector* firstSelector = selectors[0].get();
  const Selector* secondSelector = selectors[1].get();
  const Declaration* firstDeclaration = declarations[0].get();
  const Declaration* secondDeclaration = declarations[1].get();

  auto rule = makeRule(std::move(selectors), std::move(declarations));
  ASSERT_EQ(rule->selectors().size(), 2u);
  ASSERT_EQ(rule->declarations().size(), 2u);
  EXPECT_EQ(rule->selectors()[0].get(), firstSelector);
  EXPECT_EQ(rule->selectors()[1].get(), secondSelector);
  EXPECT_EQ(rule->declarations()[0].get(), firstDeclaration);
  EXPECT_EQ(rule->declarations()[1].get(), secondDeclaration);
}

TEST(RuleTest, EmptyEntriesAreDropped) {
  SelectorList selectors;
  selectors.push_back(nullptr);
  selectors.push_back(makeSimpleSelector("h1"));
  DeclarationList declarations;
  declarations.push_back(makeDeclaration(prop::kColor, std::string_view()));
  declarations.push_back(makeDeclaration(prop::kColor, "red"));

  Stylesheet sheet;
  sheet.addRule(makeRule(std::move(selectors), std::move(declarations)));
  const Rule& rule = *sheet.rules()[0];
  ASSERT_EQ(rule.selectors().size(), 1u);
  EXPECT_EQ(rule.selectors()[0]->text(), "h1");
  ASSERT_EQ(rule.declarations().size(), 1u);
  EXPECT_EQ(sheet.resolve("h1").valueOf(prop::kColor), "red");
}

TEST(RuleTest, RuleWithoutSelectorsAppliesToNoName) {
  Stylesheet sheet;
  sheet.addRule(makeRule({}, declarationsOf({{prop::kColor, "red"}})));
  EXPECT_FALSE(sheet.isEmpty());
  EXPECT_TRUE(sheet.collectDeclarations("").empty());
  EXPECT_EQ(sheet.resolve("").entryCount(), 0u);
}

// Logs its own destruction so that the order can be checked.
class LoggedDeclaration : public Declaration {
 public:
  LoggedDeclaration(std::string label, std::vector<std::string>& log)
      : Declaration(prop::kColor, "red"), label(std::move(label)), log(log) {}
  ~LoggedDeclaration() override { log.push_back(label); }

 private:
  std::string label;
  std::vector<std::string>& log;
};

class LoggedSelector : public SimpleSelector {
 public:
  LoggedSelector(std::string label, std::vector<std::string>& log)
      : SimpleSelector("h1"), label(std::move(label)), log(log) {}
  ~LoggedSelector() override { log.push_back(label); }

 private:
  std::string label;
  std::vector<std::string>& log;
};

TEST_F(StylesheetTest, DestroysRulesAndTheirPartsLastToFirst) {
  std::vector<std::string> log;
  {
    Stylesheet sheet;
    for (std::string rule : {"r1", "r2"}) {
      SelectorList selectors;
      DeclarationList declarations;
      for (std::string entry : {"1", "2", "3"}) {
        selectors.push_back(
            std::make_unique<LoggedSelector>(rule + "s" + entry, log));
        declarations.push_back(
            std::make_unique<LoggedDeclaration>(rule + "d" + entry, log));
      }
      sheet.addRule(makeRule(std::move(selectors), std::move(declarations)));
    }
    sheet.resolve("h1");
  }
  const std::vector<std::string> expected = {"r2d3", "r2d2", "r2d1", "r2s3",
                                             "r2s2", "r2s1", "r1d3", "r1d2",
                                             "r1d1", "r1s3", "r1s2", "r1s1"};
  EXPECT_EQ(log, expected);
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
    sheet.addRule(ruleOf({names[number]}, {{prop::kColor, value}}));
  };
  addRuleFor(0);
  addRuleFor(1);
  EXPECT_EQ("color:v0", dump(sheet.collectDeclarations("n0")));
  for (int number = 2; number < 600; ++number) {
    addRuleFor(number);
    // A lookup now and then indexes what was added since.
    if (number % 97 == 0) {
      EXPECT_EQ("color:v" + std::to_string(number),
                dump(sheet.collectDeclarations(names[number])));
    }
  }
  sheet.addRule(ruleOf({"n1"}, {{prop::kColor, "again"}}));
  for (int number = 0; number < 600; ++number) {
    SCOPED_TRACE(names[number]);
    const std::string own = "color:v" + std::to_string(number);
    EXPECT_EQ(number == 1 ? own + ";color:again" : own,
              dump(sheet.collectDeclarations(names[number])));
  }
  EXPECT_EQ("", dump(sheet.collectDeclarations("n600")));
}

TEST_F(StylesheetTest, IndexedLookupsAgreeWithAWalkOverEveryRule) {
  const std::string_view names[] = {"h1", "H1", "p", "p.note", "*", "", "a b"};
  const PropertyId properties[] = {prop::kColor, prop::kMarginLeft,
                                   prop::kFontSize, prop::kDisplay};
  std::mt19937 random(20240611);
  for (int round = 0; round < 50; ++round) {
    Stylesheet sheet;
    int ruleCount = static_cast<int>(random() % 40);
    for (int r = 0; r < ruleCount; ++r) {
      SelectorList selectors;
      for (int s = static_cast<int>(random() % 4); s > 0; --s) {
        selectors.push_back(makeSimpleSelector(names[random() % 7]));
      }
      DeclarationList declarations;
      for (int d = static_cast<int>(random() % 4); d > 0; --d) {
        declarations.push_back(makeDeclaration(
            properties[random() % 4], "v" + std::to_string(r * 10 + d)));
      }
      sheet.addRule(makeRule(std::move(selectors), std::move(declarations)));
    }

    for (std::string_view name : names) {
      SCOPED_TRACE("round " + std::to_string(round) + " name '" +
                   std::string(name) + "'");
      DeclarationRefs walked;
      std::map<PropertyId, std::string> merged;
      for (const auto& rule : sheet.rules()) {
        const auto& selectors = rule->selectors();
        if (std::none_of(selectors.begin(), selectors.end(),
                         [&](const auto& selector) {
                           return selector->text() == name;
                         })) {
          continue;
        }
        for (const auto& declaration : rule->declarations()) {
          walked.push_back(declaration.get());
          merged[declaration->property()] = declaration->value();
        }
      }
      EXPECT_EQ(sheet.collectDeclarations(name), walked);
      std::map<PropertyId, std::string> resolved;
      for (const auto& [property, value] : sheet.resolve(name).properties()) {
        EXPECT_TRUE(resolved.emplace(property, value).second);
      }
      EXPECT_EQ(resolved, merged);
    }
  }
}

TEST(ResolvedStyleTest, SetValueReplacesAndKeepsIdOrder) {
  ResolvedStyle style("p");
  style.setValue(prop::kWidth, "1in");
  style.setValue(prop::kColor, "red");
  style.setValue(prop::kWidth, "");
  EXPECT_EQ(style.entryCount(), 2u);
  EXPECT_EQ(dump(style), "color:red;width:");
  EXPECT_EQ(style.valueOf(prop::kWidth), "");
  EXPECT_EQ(style.valueOf(prop::kColor), "red");
}

}  // namespace
