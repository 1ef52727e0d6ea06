/* What the Microsoft runtime's start-up code would give the host, over the
   system's ucrtbase.dll alone: the console entry point that hands main its
   arguments and flushes the streams at exit, and printf and fprintf, which
   the Universal C Runtime leaves to the compiler's headers. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv);

/* Exported by ucrtbase.dll; the headers do not declare them. */
int __cdecl _configure_narrow_argv(int mode);
void __cdecl _set_app_type(int appType);

enum { kUnexpandedArguments = 1, kConsoleApp = 1 };

int fprintf(FILE* file, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = __stdio_common_vfprintf(0, file, format, NULL, arguments);
  va_end(arguments);
  return written;
}

int printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = __stdio_common_vfprintf(0, stdout, format, NULL, arguments);
  va_end(arguments);
  return written;
}

/* The linker's default entry point of a console program that has main. */
void mainCRTStartup(void) {
  _set_app_type(kConsoleApp);
  _configure_narrow_argv(kUnexpandedArguments);
  exit(main(*__p___argc(), *__p___argv()));
}
