// Speed of QP_Import in a double-byte code page against code page 1252,
// through the built library's export with its default settings and the
// code page the host chooses (FilterSetCodePage): a sheet of only ASCII in
// 1252 and in 932, and a real-world framework sheet whose class names are
// Japanese words, in 932, beside the same sheet with its ASCII names in
// 1252. The ratios the targets name are in the counters of the 932 runs:
// vs_1252 is their processor time over that of the ASCII sheet in 1252.
//
// The framework sheet is bench/data/bootstrap-5.3.9.css (from
// bench/fetch_stylesheets.sh); without it only the generated sheet runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench_inputs.h"
#include "css_filter.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kWesternCodePage = 1252;
constexpr uint32_t kJapaneseCodePage = 932;

// Words of Japanese style names, several with second bytes that are ASCII
// syntax in code page 932 (本, 表, ソ, 図 end in '{', '\\', '\\', '}').
constexpr std::u16string_view kJapaneseWords[] = {
    u"本文",   u"見出し", u"表示", u"ソフト", u"強調", u"引用",
    u"目次",   u"図表",   u"注釈", u"段落",   u"箇条", u"番号",
    u"ボタン", u"余白",   u"枠線", u"背景"};

void chooseCodePage(uint32_t codePage) {
  if (filterExports().setCodePage == nullptr ||
      filterExports().setCodePage(codePage) == 0) {
    std::fprintf(stderr, "the filter cannot take code page %u\n", codePage);
    std::abort();
  }
}

// The words in code page 932, converted by this program's own platform
// layer.
std::vector<std::string> japaneseWords() {
  if (!platform::selectAnsiCodePage(kJapaneseCodePage)) std::abort();
  std::vector<std::string> words;
  for (std::u16string_view word : kJapaneseWords) {
    char bytes[32] = {};
    const int written = platform::wideToAnsi(
        word.data(), static_cast<int>(word.size()), bytes, sizeof bytes);
    words.emplace_back(bytes, written > 0 ? static_cast<size_t>(written) : 0);
  }
  platform::selectAnsiCodePage(kWesternCodePage);
  return words;
}

bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The sheet with every class name of its selectors replaced by one to three
// Japanese words, the same name always by the same words. Declaration
// blocks, comments and strings stay as they are.
std::string withJapaneseClassNames(std::string_view sheet) {
  const std::vector<std::string> words = japaneseWords();
  std::unordered_map<std::string, std::string> names;
  std::string out;
  out.reserve(sheet.size() * 2);
  size_t at = 0;
  while (at < sheet.size()) {
    const char c = sheet[at];
    if (c == '/' && at + 1 < sheet.size() && sheet[at + 1] == '*') {
      const size_t end = sheet.find("*/", at + 2);
      const size_t stop =
          end == std::string_view::npos ? sheet.size() : end + 2;
      out.append(sheet.substr(at, stop - at));
      at = stop;
      continue;
    }
    if (c == '{') {
      // A rule's block runs to its '}'; an at-rule's block holds rules.
      const size_t lineStart = out.find_last_of("{};");
      const std::string_view prelude = std::string_view(out).substr(
          lineStart == std::string::npos ? 0 : lineStart + 1);
      const bool atRule =
          prelude.find_first_not_of(" \t\r\n") != std::string_view::npos &&
          prelude[prelude.find_first_not_of(" \t\r\n")] == '@';
      if (!atRule) {
        const size_t end = sheet.find('}', at);
        const size_t stop =
            end == std::string_view::npos ? sheet.size() : end + 1;
        out.append(sheet.substr(at, stop - at));
        at = stop;
        continue;
      }
    }
    if (c == '.' && at + 1 < sheet.size() && isNameByte(sheet[at + 1]) &&
        !(sheet[at + 1] >= '0' && sheet[at + 1] <= '9')) {
      size_t end = at + 1;
      while (end < sheet.size() && isNameByte(sheet[end])) ++end;
      const std::string name(sheet.substr(at + 1, end - at - 1));
      auto [entry, added] = names.try_emplace(name);
      if (added) {
        size_t hash = std::hash<std::string>{}(name);
        const size_t count = 1 + hash % 3;
        for (size_t word = 0; word < count; ++word) {
          hash /= 3;
          entry->second += words[hash % words.size()];
          hash /= words.size();
        }
      }
      out += '.';
      out += entry->second;
      at = end;
      continue;
    }
    out += c;
    ++at;
  }
  return out;
}

// Only the ASCII bytes of text.
std::string asciiOnly(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  }
  return out;
}

// One import case: a text in a code page, and the case whose time its
// vs_1252 counter divides by (none for a reference).
struct Case {
  std::string name;
  std::string text;
  uint32_t codePage;
  const Case* reference;
  // Seconds per import over the last run, for the cases that divide by it.
  double secondsPerImport = 0;
};

void importOnce(const std::string& text) {
  void* block = nullptr;
  filterExports().importText(nullptr, nullptr, text.c_str(), &block, nullptr,
                             nullptr);
  filterExports().blocks.free(block);
}

void importBenchmark(benchmark::State& state, Case* run) {
  chooseCodePage(run->codePage);
  void* block = nullptr;
  const uint16_t code = filterExports().importText(
      nullptr, nullptr, run->text.c_str(), &block, nullptr, nullptr);
  filterExports().blocks.free(block);
  if (code != ResultOk) {
    chooseCodePage(kWesternCodePage);
    state.SkipWithError("QP_Import failed");
    return;
  }
  // Processor time, which other programs on the machine do not stretch.
  const std::clock_t start = std::clock();
  for (auto _ : state) importOnce(run->text);
  const double elapsed =
      static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  chooseCodePage(kWesternCodePage);
  run->secondsPerImport = elapsed / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(run->text.size()));
  if (run->reference != nullptr && run->reference->secondsPerImport > 0) {
    state.counters["vs_1252"] =
        run->secondsPerImport / run->reference->secondsPerImport;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The cases stay in place until the benchmarks have run; each reference
  // is registered, and so runs, before the cases that divide by it.
  std::vector<Case> cases;
  cases.reserve(5);
  const std::string generated = generatedSelectorSheet(10000);
  cases.push_back(
      {"ascii-generated-10000/1252", generated, kWesternCodePage, nullptr});
  cases.push_back(
      {"ascii-generated-10000/932", generated, kJapaneseCodePage, &cases[0]});
  const std::string framework =
      asciiOnly(readFile(stylesheetDir() / "bootstrap-5.3.9.css"));
  if (!framework.empty()) {
    cases.push_back(
        {"bootstrap-ascii/1252", framework, kWesternCodePage, nullptr});
    cases.push_back(
        {"bootstrap-ascii/932", framework, kJapaneseCodePage, &cases[2]});
    cases.push_back({"bootstrap-japanese-names/932",
                     withJapaneseClassNames(framework), kJapaneseCodePage,
                     &cases[2]});
  }
  for (Case& run : cases) {
    benchmark::RegisterBenchmark(("CodePageImport/" + run.name).c_str(),
                                 importBenchmark, &run)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
