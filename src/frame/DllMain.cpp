// Entry routine of the Windows DLL: the module has nothing to set up or tear
// down, so every attach and detach succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
