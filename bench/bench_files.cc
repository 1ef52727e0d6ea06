// bench_files: the whole-process side of the benchmarks. "write DIR" writes
// the import inputs (the concatenation of the fetched sheets and the
// generated sheets) as files for timed runs of the harness and the peer;
// "plain FILE" reads a file and runs the plain pass over it, the
// whole-process figure the others are compared with.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_inputs.h"

namespace {

int writeInputs(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const Input& input : importInputs()) {
    // Only the inputs that are not fetched files already.
    if (input.name.ends_with(".css")) continue;
    const std::filesystem::path path = folder / (input.name + ".css");
    std::ofstream out(path, std::ios::binary);
    out.write(input.text.data(),
              static_cast<std::streamsize>(input.text.size()));
    if (!out) {
      std::fprintf(stderr, "bench_files: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s %zu\n", path.c_str(), input.text.size());
  }
  return 0;
}

int runPlainPass(const std::filesystem::path& file) {
  const std::string text = readFile(file);
  const PlainCounts counts = plainPass(text);
  std::printf("%zu bytes, %zu {, %zu }, %zu ;\n", text.size(),
              counts.openBraces, counts.closeBraces, counts.semicolons);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "write") {
    return writeInputs(arguments[1]);
  }
  if (arguments.size() == 2 && arguments[0] == "plain") {
    return runPlainPass(arguments[1]);
  }
  std::fprintf(stderr, "usage: bench_files write DIR | plain FILE\n");
  return 2;
}
