// The floor of a load read the library's way: each file named on the command
// line (or, when none is, on standard input, one path a line) is opened in
// binary mode and read to its end through the library's own buffer
// (OwnedInput, with the sizes the loads give it), every buffered byte taken
// at once, and closed. Beside fread_floor, which reads into one static
// block, the ratio is what the buffer's layout costs the reads themselves.
//
//   owned_floor [PATH...]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "intout/TextLine.h"

namespace {

bool ReadWhole(const char* path, unsigned long long& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    readquib::OwnedInput input;
    if (!input.Attach(file, readquib::OwnedInput::kDefaultBufferSize, readquib::OwnedInput::kLargestBufferSize)) {
        std::fclose(file);
        return false;
    }
    while (input.Fill()) {
        bytes += input.end - input.begin;
        input.begin = input.end;
    }
    input.Detach();
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long long bytes = 0;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            if (!ReadWhole(argv[i], bytes)) {
                return 1;
            }
        }
    } else {
        for (std::string path; std::getline(std::cin, path);) {
            if (!ReadWhole(path.c_str(), bytes)) {
                return 1;
            }
        }
    }
    std::fprintf(stderr, "%llu bytes\n", bytes);
    return 0;
}
