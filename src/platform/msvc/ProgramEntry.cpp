// The start-up of a console program built in MSVC mode, in place of the
// static runtime's: the program's C++ initialisers, then main with the
// command line as the UCRT splits it, then exit (which flushes the streams).
// Link with -entry:ReadQuibProgramEntry.
#include <corecrt_startup.h>
#include <stdlib.h>

// The program's main, under its own name: the language forbids calling
// main, but this is the one place that must.
extern "C" int ReadQuibMain(int argc, char** argv) __asm__("main");

extern "C" {

// Exported by the UCRT; its headers leave it out.
void __cdecl _initterm(_PVFV* begin, _PVFV* end);

// The compiler puts a pointer to each dynamic initialiser between these.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
extern __declspec(allocate(".CRT$XCA")) _PVFV ReadQuibInitialisersBegin[] = {nullptr};
extern __declspec(allocate(".CRT$XCZ")) _PVFV ReadQuibInitialisersEnd[] = {nullptr};

int ReadQuibProgramEntry(void)
{
    _set_app_type(_crt_console_app);
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initterm(ReadQuibInitialisersBegin, ReadQuibInitialisersEnd);
    exit(ReadQuibMain(*__p___argc(), *__p___argv()));
}

}  // extern "C"
