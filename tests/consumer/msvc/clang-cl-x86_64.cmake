# Builds a host the way Microsoft's toolchain does, without it: clang-cl for
# x86_64-pc-windows-msvc and lld-link. With no Windows SDK or Microsoft C
# runtime on the build machine, the C headers are mingw-w64's, read as the
# Universal C Runtime's declarations; nothing of mingw-w64 is linked. The
# program links the system's own DLLs through import libraries made from
# definitions (see ../CMakeLists.txt) and brings its own start-up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(CONSUMER_CLANG_CL NAMES clang-cl clang-cl-14
             HINTS /usr/lib/llvm-14/bin REQUIRED)
find_program(CONSUMER_LLD_LINK NAMES lld-link lld-link-14
             HINTS /usr/lib/llvm-14/bin REQUIRED)
set(CMAKE_C_COMPILER "${CONSUMER_CLANG_CL}")
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_LINKER "${CONSUMER_LLD_LINK}")
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14
             HINTS /usr/lib/llvm-14/bin)
find_program(CMAKE_MT NAMES llvm-mt llvm-mt-14 HINTS /usr/lib/llvm-14/bin)

# The headers declare what ucrtbase.dll exports when they see _UCRT, in
# their GNU dialect. /Zl leaves out the runtime's library names, /GS- the
# stack cookie that the static runtime would check.
set(mingw_headers /usr/share/mingw-w64/include)
set(CMAKE_C_FLAGS_INIT
    "/Zl /GS- /clang:-fgnuc-version=12.0.0 -D_UCRT -D__USE_MINGW_ANSI_STDIO=0 -imsvc ${mingw_headers}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/NODEFAULTLIB /MANIFEST:NO")
# No Windows SDK: the default system libraries do not exist.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C program")
# The compiler check cannot link a program before the project has made its
# import libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Programs from the build machine. The caller names the packages' folders
# and, to run the test under Wine, CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
