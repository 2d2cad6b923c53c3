// Loads one INTOUT file through the MSVC-mode DLL's path constructor, as a
// host built with Microsoft's compiler does, REPEAT times, and prints the
// time the loads took (ms) on standard error. The library's messages go to
// standard output.
//
//   msvc_load nold|pirk REPEAT PATH
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Clock.h"
#include "ReadQUIBUtil.h"

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "nold") != 0 && strcmp(argv[1], "pirk") != 0)) {
        fprintf(stderr, "usage: msvc_load nold|pirk REPEAT PATH\n");
        return 2;
    }
    const bool pirk = strcmp(argv[1], "pirk") == 0;
    const long repeat = strtol(argv[2], nullptr, 10);
    char* path = argv[3];
    double sum = 0;
    char unit[8];
    const double start = Milliseconds();
    for (long i = 0; i < repeat; ++i) {
        double value = 0;
        if (pirk) {
            CQUIBPIRKINTOUTObj result(path);
            result.geox.Get_geox_ExchLength(value, unit);
        } else {
            CQUIBNOLDINTOUTObj result(path);
            result.geox.Get_geox_Tube_length(value, unit);
        }
        sum += value;
    }
    const double elapsed = Milliseconds() - start;
    fflush(stdout);
    fprintf(stderr, "elapsed %.3f ms (sum %.17g)\n", elapsed, sum);
    return 0;
}
