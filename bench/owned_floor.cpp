// The floor of a load read the library's way: each file named on the command
// line (or, when none is, on standard input, one path a line) is opened in
// binary mode and read to its end through the library's own buffer
// (OwnedInput, with the sizes the loads give it), every buffered byte taken
// at once, and closed. Beside fread_floor, which reads into one static
// block, the ratio is what the buffer's layout costs the reads themselves.
//
// With --end-of-text, every buffered byte is also passed over once by the C
// library's memchr, looking for the 0x1A that ends a text-mode input: the
// least a load must do with each byte, at the fastest this system looks for
// one byte value. Beside fread_floor, the ratio bounds what any load that
// honours the end-of-text byte can reach on one thread.
//
//   owned_floor [--end-of-text] [PATH...]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "intout/TextLine.h"

namespace {

bool ReadWhole(const char* path, bool endOfText, unsigned long long& bytes, unsigned long long& endsOfText)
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
        const size_t buffered = input.end - input.begin;
        if (endOfText && std::memchr(input.data + input.begin, 0x1A, buffered) != nullptr) {
            ++endsOfText;
        }
        bytes += buffered;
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
    unsigned long long endsOfText = 0;
    const bool endOfText = argc > 1 && std::strcmp(argv[1], "--end-of-text") == 0;
    const int first = endOfText ? 2 : 1;
    if (argc > first) {
        for (int i = first; i < argc; ++i) {
            if (!ReadWhole(argv[i], endOfText, bytes, endsOfText)) {
                return 1;
            }
        }
    } else {
        for (std::string path; std::getline(std::cin, path);) {
            if (!ReadWhole(path.c_str(), endOfText, bytes, endsOfText)) {
                return 1;
            }
        }
    }
    // Printed so that the pass cannot be left out as unused.
    std::fprintf(stderr, "%llu bytes, %llu buffers holding 0x1A\n", bytes, endsOfText);
    return 0;
}
