// Converts every text of a file with the three conversions and writes the
// results, so that the builds of other platforms can be compared with Linux's
// byte for byte (tests/reference/cross_check.sh). C runtime only, so that it
// builds in MSVC mode too.
//
//   conversions_convert_texts TEXTS RESULTS
//
// TEXTS holds one text a line, with \n, \t, \v, \f and \r written as a
// backslash and the letter (conversions_reference writes it). RESULTS gets a
// line per text: the bits of the floating conversion in hexadecimal, then the
// truncated and the integer conversion.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "intout/Conversions.h"

namespace {

// Undoes the escapes in place; gives the text's length.
size_t Unescape(char* line)
{
    size_t out = 0;
    for (size_t in = 0; line[in] != '\0' && line[in] != '\n'; ++in) {
        char c = line[in];
        if (c == '\\' && line[in + 1] != '\0') {
            ++in;
            switch (line[in]) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            case 'f': c = '\f'; break;
            case 'r': c = '\r'; break;
            default: c = line[in]; break;
            }
        }
        line[out++] = c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: conversions_convert_texts TEXTS RESULTS\n");
        return 2;
    }
    FILE* texts = fopen(argv[1], "rb");
    FILE* results = fopen(argv[2], "wb");
    if (texts == nullptr || results == nullptr) {
        fprintf(stderr, "conversions_convert_texts: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    static char line[1 << 16];
    unsigned long long count = 0;
    while (fgets(line, sizeof line, texts) != nullptr) {
        const size_t length = Unescape(line);
        const readquib::TokenText token(line, length);
        const double value = readquib::ToFloating(token);
        unsigned long long bits;
        memcpy(&bits, &value, sizeof bits);
        fprintf(results, "%016llx %d %d\n", bits, readquib::ToTruncatedInteger(token), readquib::ToInteger(token));
        ++count;
    }
    fclose(texts);
    if (fclose(results) != 0) {
        return 2;
    }
    printf("%llu texts converted\n", count);
    return 0;
}
