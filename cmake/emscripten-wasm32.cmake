# Build for WebAssembly with the system's Emscripten (Debian's emscripten
# package); the programs run under Node through the crosscompiling
# emulator.
find_program(FILTER_EMCC NAMES emcc REQUIRED)
get_filename_component(filter_emcc_path "${FILTER_EMCC}" REALPATH)
get_filename_component(filter_emscripten_root "${filter_emcc_path}" DIRECTORY)
include("${filter_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Header-only packages of the build machine (HostHeaders.cmake) are looked
# up under /usr as well as the Emscripten sysroot.
list(APPEND CMAKE_SYSTEM_PREFIX_PATH /usr)

# Emscripten's optimizer, which the links run, is a Node program that takes
# acorn from Debian's node-acorn package; so do the checks of the compiler
# while this is read.
set(FILTER_NODE_MODULES "/usr/share/nodejs")
set(ENV{NODE_PATH} "${FILTER_NODE_MODULES}")
set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${FILTER_NODE_MODULES}")
set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=${FILTER_NODE_MODULES}")

find_program(FILTER_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${FILTER_NODE}")

# raiseResult throws: exceptions are on, in the compiler and the linker,
# in WebAssembly's own form (try and catch in the module, which Node and
# the browsers the page targets run). Emscripten's other form sends every
# call that may throw inside a try through a JavaScript stub and back,
# which costs the import about a tenth of its time and the export more.
# The byte scans take their SSE2 form, which Emscripten builds on
# WebAssembly's 128-bit SIMD.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -msimd128 -msse2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
