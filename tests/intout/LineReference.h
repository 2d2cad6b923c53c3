// A plain reference of the text-mode line reads, and random texts full of
// the bytes the line layer treats specially, for the line layer's tests.
#ifndef READQUIB_TESTS_INTOUT_LINEREFERENCE_H
#define READQUIB_TESTS_INTOUT_LINEREFERENCE_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "intout/TextLine.h"

namespace readquib_test {

using readquib::kLineBufferSize;

// Text mode as the Windows runtime delivers it, one byte at a time, on a
// string: CR LF gives LF, a lone CR stays, 0x1A stops every read, at most 255
// characters per read.
class ReferenceReader {
public:
    explicit ReferenceReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string ReadLine()
    {
        std::string line;
        while (line.size() < kLineBufferSize - 1 && pos_ < bytes_.size()) {
            char c = bytes_[pos_];
            if (c == '\x1a') {
                break;
            }
            ++pos_;
            if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
                ++pos_;
                c = '\n';
            }
            line += c;
            if (c == '\n') {
                break;
            }
        }
        return line;
    }

    // What a host's own getc gives: the raw byte, 0x1A included.
    int GetByte() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : EOF; }
    // A host's ungetc of a byte other than the one it read.
    void PushBack(char c) { bytes_[--pos_] = c; }

    // Lines up to the first whose first `compared` characters equal the
    // prefix's; that line, or an empty text when none is left.
    std::string ReadLineStartingWith(const char* prefix, std::size_t compared)
    {
        for (;;) {
            const std::string line = ReadLine();
            if (line.empty() || std::strncmp(line.c_str(), prefix, compared) == 0) {
                return line;
            }
        }
    }

    std::size_t Position() const { return pos_; }
    std::string Rest() const { return bytes_.substr(pos_); }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// Random text with every byte the line layer treats specially, in lines of
// all lengths around the 255-character limit and the 78-character columns.
inline std::string RandomText(std::mt19937_64& random)
{
    static const char kPlain[] = " %ENDGOMXabc0123456789.+-E\t";
    std::string text;
    const int lines = std::uniform_int_distribution<int>(0, 40)(random);
    std::uniform_int_distribution<int> percent(0, 99);
    static const char* const kMarkers[] = {" %%DIAGNOSTICS", " %%END DIAGNOSTICS", " %%DIA", " %%END DIA",
                                           "%%DIAG", " %%GEOM", " %%"};
    for (int l = 0; l < lines; ++l) {
        if (percent(random) < 15) {
            text += kMarkers[percent(random) % std::size(kMarkers)];
        }
        std::size_t length;
        switch (percent(random) % 6) {
        case 0: length = std::uniform_int_distribution<std::size_t>(0, 3)(random); break;
        case 1: length = std::uniform_int_distribution<std::size_t>(76, 80)(random); break;
        case 2: length = std::uniform_int_distribution<std::size_t>(252, 258)(random); break;
        case 3: length = std::uniform_int_distribution<std::size_t>(505, 515)(random); break;
        default: length = std::uniform_int_distribution<std::size_t>(0, 700)(random); break;
        }
        // A marker right after a line's first 255 characters begins a line.
        const bool markerAfter = length >= 252 && length <= 258 && percent(random) < 50;
        // Half the lines hold no byte that the line layer treats specially.
        const bool clean = percent(random) < 50;
        for (std::size_t i = 0; i < length; ++i) {
            const int p = clean ? 99 : percent(random);
            if (p < 3) {
                text += '\r';
            } else if (p < 4) {
                text += '\n';
            } else if (p < 5) {
                text += "\r\n";
            } else if (p == 5 && percent(random) < 10) {
                text += '\x1a';
            } else if (p == 6) {
                text += '\0';
            } else if (p == 7) {
                text += static_cast<char>(0x80 + percent(random));
            } else {
                text += kPlain[percent(random) % (sizeof kPlain - 1)];
            }
        }
        if (markerAfter) {
            text += kMarkers[percent(random) % std::size(kMarkers)];
        }
        switch (percent(random) % 5) {
        case 0: text += '\n'; break;
        case 1: text += '\r'; break;
        case 4: break;
        default: text += "\r\n"; break;
        }
    }
    return text;
}

}  // namespace readquib_test

#endif
