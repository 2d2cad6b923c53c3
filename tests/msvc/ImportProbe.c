/* A module that links against Wine's import libraries but would not load on
 * Windows: a frame larger than a page calls the stack probe, which only
 * Wine's kernel32.dll exports, and it calls __std_terminate, which only
 * Wine's ucrtbase.dll exports. The import check must refuse it. */
void __std_terminate(void);

__declspec(dllexport) int readquib_import_probe(int index)
{
    volatile char frame[16384];
    frame[index] = 1;
    if (index < 0) {
        __std_terminate();
    }
    return frame[0];
}
