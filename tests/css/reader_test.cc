// The reader as a whole: parses on several threads, arbitrary bytes, and
// real-world framework style sheets when they have been fetched.
#include "css/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "keywords/keyword_types.h"
#include "model/stylesheet.h"
#include "support/stylesheet_dump.h"

namespace {

// What every read sheet must satisfy, whatever the input.
::testing::AssertionResult isWellFormed(const Stylesheet& sheet) {
  auto hasControl = [](std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
      // The cast matters where char is signed: a byte such as 0xE9 would be negative there, hence
      // below 0x20, and pass for a control character.
      auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte == 0x7F;
    });
  };
  for (const Rule& rule : sheet.rules()) {
    for (const Selector& selector : rule.selectors()) {
      if (hasControl(selector.text())) {
        return ::testing::AssertionFailure()
               << "control byte in selector " << dumpRule(rule);
      }
    }
    for (const Declaration& declaration : rule.declarations()) {
      // Ids run from 0 to kPropertyCount - 1, so kNoProperty must not reach a stored declaration
      // either.
      if (declaration.property() < 0 ||
          declaration.property() >= kPropertyCount) {
        return ::testing::AssertionFailure()
               << "property id " << declaration.property() << " in "
               << dumpRule(rule);
      }
      if (hasControl(declaration.value())) {
        return ::testing::AssertionFailure()
               << "control byte in value " << dumpRule(rule);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The number of '{' outside comments that open a block at the top level
// after a prelude without '@': an upper bound on the rules a sheet yields.
size_t countTopLevelBlocks(std::string_view text) {
  size_t blocks = 0;
  size_t depth = 0;
  bool preludeHasAt = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      // A comment that is never closed takes in the rest of the text, so no later brace counts.
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    char c = text[i];
    if (c == '{') {
      // In "@media print { p {} } q {}" the first brace follows an at sign and the second is at
      // depth 1, so only the block of q counts and the result is 1.
      if (depth == 0 && !preludeHasAt) ++blocks;
      ++depth;
      preludeHasAt = false;
    } else if (c == '}') {
      // The depth is unsigned, so a stray closing brace at the top level must not lower it: it
      // would wrap to a huge number and no later block would count.
      if (depth > 0) --depth;
      preludeHasAt = false;
    } else if (depth == 0 && c == ';') {
      // A semicolon ends an at-rule without a block, such as an import, so the next prelude starts
      // afresh.
      preludeHasAt = false;
    } else if (depth == 0 && c == '@') {
      preludeHasAt = true;
    }
  }
  return blocks;
}

std::string sampleSheet() {
  std::string text;
  for (int index = 0; index < 200; ++index) {
    std::string n = std::to_string(index);
    text += "/* " + n + " */ .a" + n + ", div > p#b" + n +
            " { color: rgb(1, 2, 3); margin: 1px 2px; "
            "font: bold 12px/14px 'Times New Roman', serif; border: thin "
            "solid red }\n@media print { .c" +
            n + " { color: blue } }\n";
  }
  return text;
}

TEST(ReaderTest, ParsesOnSeveralThreadsAtOnce) {
  const std::string text = sampleSheet();
  // The expected dump is made before any thread starts, so it cannot be affected by them.
  const std::string expected = readAndDump(text);
  // This looks for the last numbered rule, so that equal but empty or cut-off dumps cannot pass
  // the comparison below.
  ASSERT_NE(std::string::npos,
            expected.find("div>p#b199{color:rgb(1, 2, 3);margin-top:1px"));

  constexpr int kThreadCount = 4;
  // All the slots exist before the threads start, and each thread writes only its own, so no lock
  // is needed and the vector never moves.
  std::vector<std::string> dumps(kThreadCount);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreadCount; ++thread) {
    // The thread number is captured by value because the loop goes on changing it; the text and
    // the dumps are captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&text, &dumps, thread] {
      std::string last;
      for (int round = 0; round < 20; ++round) last = readAndDump(text);
      dumps[thread] = last;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& dump : dumps) EXPECT_EQ(expected, dump);
}

TEST(ReaderTest, SurvivesArbitraryBytes) {
  // Bytes that steer the reader, weighted towards its delimiters.
  constexpr std::string_view kAlphabet =
      "{};:,@/*<!->+.#'\" \t\n\r\0\x7F\x80\xFF"
      "{};:,/*-- aZz09()%rgb";
  // The fixed seed repeats the same sequence of random numbers on every run, so a failure can be
  // reproduced.
  std::mt19937 random(20240613);
  std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
  // Both ends are included, so some rounds may read an empty text, the one input for which -1 is
  // accepted.
  std::uniform_int_distribution<size_t> length(0, 200);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t size = length(random);
    for (size_t i = 0; i < size; ++i) text += kAlphabet[pick(random)];
    SCOPED_TRACE(testing::PrintToString(text));
    Stylesheet sheet;
    int result = readStyleSheet(text, sheet);
    ASSERT_TRUE(result == 0 || result == -1);
    if (result == -1) {
      EXPECT_TRUE(text.empty());
      EXPECT_TRUE(sheet.isEmpty());
    }
    EXPECT_TRUE(isWellFormed(sheet));
    // A rule needs an opening brace, so there can never be more rules than braces in the text.
    EXPECT_LE(sheet.rules().size(),
              static_cast<size_t>(std::count(text.begin(), text.end(), '{')));
  }
}

TEST(ReaderTest, DeepNestingAndLongPiecesStayLinear) {
  // Stack depth and scan work do not grow with nesting or piece length.
  std::string nested = "@media x " + std::string(100000, '{') +
                       std::string(100000, '}') + " p {color: red}";
  // The 100000 nested blocks belong to one dropped at-rule. A reader that called itself for each
  // level could run out of stack, and one that lost count would miss the rule for p after them.
  EXPECT_EQ("p{color:red}", readAndDump(nested));

  std::string longSelector;
  for (int i = 0; i < 20000; ++i) longSelector += "a  >  ";
  longSelector += "b";
  const std::string text = longSelector + " {color: red}";
  Stylesheet sheet;
  ASSERT_EQ(0, readStyleSheet(text, sheet));
  ASSERT_EQ(1u, sheet.rules().size());
  std::string tidied;
  for (int i = 0; i < 20000; ++i) tidied += "a>";
  // Each six-byte piece of the long selector must shrink to two bytes, without a limit cutting the
  // text short.
  EXPECT_EQ(tidied + "b", sheet.rules()[0].selectors()[0].text());
}

// Selector and value texts view the text read wherever the reader leaves
// them as written; a text that tidying changes, or that comes from a token
// something was dropped from, is a copy.
TEST(ReaderTest, TextsViewTheInputUnlessTheReaderChangesThem) {
  struct Case {
    const char* css;
    const char* dump;
    bool selectorViewed;
    bool valueViewed;
  };
  const Case cases[] = {
      {"p.note {color: red}", "p.note{color:red}", true, true},
      {"  h1 ,  h2 {color: red}", "h1,h2{color:red}", true, true},
      {"div  p {color: red}", "div p{color:red}", false, true},
      {"div > p {color: red}", "div>p{color:red}", false, true},
      {"p/**/ {color: red}", "p{color:red}", false, true},
      {"p {color: r:ed}", "p{color:red}", true, false},
      {"p {color:\tred}", "p{color:red}", true, true},
      {"p {color: r/**/ed}", "p{color:red}", true, false},
      {"p {color: red/**/}", "p{color:red}", true, true},
      {"p {font-family: 'Arial'}", "p{font-family:Arial}", true, true},
      {"p {margin: 1px 2px}",
       "p{margin-top:1px;margin-bottom:1px;margin-right:2px;margin-left:2px}",
       true, true},
      {"p {border-top-color: rgb(1, 2, 3)}", "p{border-top-color:rgb(1, 2, 3)}",
       true, true},
      {"p {border-color: rgb(1, 2, 3)}",
       "p{border-top-color:rgb(1,2,3);border-bottom-color:rgb(1,2,3);"
       "border-right-color:rgb(1,2,3);border-left-color:rgb(1,2,3)}",
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    // The views are compared with this string's own buffer, so it must stay alive and unchanged
    // until the checks are done.
    const std::string text = c.css;
    Stylesheet sheet;
    ASSERT_EQ(0, readStyleSheet(text, sheet));
    ASSERT_EQ(1u, sheet.rules().size());
    EXPECT_EQ(c.dump, dumpStylesheet(sheet));
    // Addresses are compared, not contents, because a copy would hold the same characters and only
    // its place gives it away.
    const auto inText = [&](std::string_view part) {
      return part.data() >= text.data() &&
             part.data() + part.size() <= text.data() + text.size();
    };
    const Rule& rule = sheet.rules()[0];
    EXPECT_EQ(c.selectorViewed, inText(rule.selectors()[0].text()));
    if (!rule.declarations().empty()) {
      // Only the first declaration is looked at. For margin that is margin-top, whose 1px is still
      // a piece of the input, while border-color yields rgb(1,2,3) with the spaces gone, which the
      // input does not contain.
      EXPECT_EQ(c.valueViewed, inText(rule.declarations()[0].value()));
    }
  }
}

std::filesystem::path stylesheetDir() {
  // The environment variable wins over the directory compiled in under the same name, so the
  // sheets can be elsewhere without a rebuild.
  if (const char* fromEnvironment = std::getenv("FILTER_STYLESHEET_DIR")) {
    return fromEnvironment;
  }
  return FILTER_STYLESHEET_DIR;
}

TEST(ReaderTest, ReadsRealWorldStyleSheets) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(stylesheetDir(), error)) {
    if (entry.path().extension() == ".css") files.push_back(entry.path());
  }
  if (files.empty()) {
    GTEST_SKIP() << "no fetched style sheets in " << stylesheetDir()
                 << "; run bench/fetch_stylesheets.sh first";
  }
  // Directory order is unspecified, so sorting keeps the order of the runs and their reports
  // steady.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    // Binary mode keeps the line ends as they are in the file.
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
    Stylesheet sheet;
    ASSERT_EQ(0, readStyleSheet(text, sheet));
    EXPECT_TRUE(isWellFormed(sheet));
    // Every top-level ordinary block makes a rule, and nothing else does;
    // a few blocks may be empty.
    size_t blocks = countTopLevelBlocks(text);
    // Without this, a text with no counted blocks and no rules would meet both bounds below.
    EXPECT_GT(sheet.rules().size(), 0u);
    EXPECT_LE(sheet.rules().size(), blocks);
    // At least 95 percent of the blocks must give a rule, written without division to avoid
    // rounding: for 200 blocks, 190 rules pass and 189 fail.
    EXPECT_GE(sheet.rules().size() * 100, blocks * 95);
  }
}

}  // namespace
