// The floors of a load, built against the same runtime as the MSVC-mode DLL:
// the file opened, read to its end and closed, REPEAT times, either by a
// bare fread loop (binary mode, CHUNK bytes a call, 1 MiB unless given), by
// the library's own buffer (binary mode, the line layer's OwnedInput with
// the sizes the loads give it, every buffered byte taken at once) or by a
// bare fgets loop (text mode, 256-byte lines). Prints the time (ms) on
// standard error.
//
//   msvc_floor fread|owned|fgets REPEAT PATH [CHUNK]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Clock.h"
#include "intout/TextLine.h"

namespace {

char chunk[1024 * 1024];

}  // namespace

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) ||
        (strcmp(argv[1], "fread") != 0 && strcmp(argv[1], "owned") != 0 && strcmp(argv[1], "fgets") != 0)) {
        fprintf(stderr, "usage: msvc_floor fread|owned|fgets REPEAT PATH [CHUNK]\n");
        return 2;
    }
    const size_t wanted = argc == 5 ? strtoul(argv[4], nullptr, 10) : sizeof chunk;
    const size_t piece = wanted > 0 && wanted <= sizeof chunk ? wanted : sizeof chunk;
    const bool byLines = strcmp(argv[1], "fgets") == 0;
    const bool owned = strcmp(argv[1], "owned") == 0;
    const long repeat = strtol(argv[2], nullptr, 10);
    unsigned long long amount = 0;
    const double start = Milliseconds();
    for (long i = 0; i < repeat; ++i) {
        FILE* file = fopen(argv[3], byLines ? "r" : "rb");
        if (file == nullptr) {
            perror(argv[3]);
            return 1;
        }
        if (byLines) {
            char line[256];
            while (fgets(line, sizeof line, file) != nullptr) {
                ++amount;
            }
        } else if (owned) {
            readquib::OwnedInput input;
            if (!input.Attach(file, readquib::OwnedInput::kDefaultBufferSize,
                              readquib::OwnedInput::kLargestBufferSize)) {
                return 1;
            }
            while (input.Fill()) {
                amount += input.end - input.begin;
                input.begin = input.end;
            }
            input.Detach();
        } else {
            size_t got = 0;
            while ((got = fread(chunk, 1, piece, file)) > 0) {
                amount += got;
            }
        }
        fclose(file);
    }
    const double elapsed = Milliseconds() - start;
    fprintf(stderr, "elapsed %.3f ms (%llu %s)\n", elapsed, amount, byLines ? "lines" : "bytes");
    return 0;
}
