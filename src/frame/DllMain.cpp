// Entry routine of the Windows DLL: the module has nothing to set up or tear
// down, so every attach and detach succeeds. Declared with plain types, so
// that it needs no Windows header.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
