// A second, deliberately plain account of how an INTOUT file is framed, written
// apart from the library's line layer and reader: the bytes become the
// characters that text mode delivers, the characters become line pieces, and a
// section read walks the pieces. The harnesses hold the library against it.
#ifndef READQUIB_FUZZ_FRAMINGMODEL_H
#define READQUIB_FUZZ_FRAMINGMODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace readquib_fuzz {

// What text mode delivers of the raw bytes: CR LF as one LF, a lone CR as it
// is, nothing from a 0x1A byte on. For every delivered character the offset
// in the raw bytes right after it.
struct Delivered {
    std::string chars;
    std::vector<std::size_t> rawEnd;
    std::size_t rawStop = 0;  // where delivery ends: the size, or the 0x1A byte
};

inline Delivered Deliver(const std::uint8_t* data, std::size_t size)
{
    Delivered out;
    std::size_t i = 0;
    while (i < size && data[i] != 0x1A) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
            out.chars.push_back('\n');
            i += 2;
        } else {
            out.chars.push_back(static_cast<char>(data[i]));
            i += 1;
        }
        out.rawEnd.push_back(i);
    }
    out.rawStop = i;
    return out;
}

// Compares like strncmp: at most n characters, each text ending at its first
// zero byte (or its end).
inline bool PrefixEqual(const std::string& line, const std::string& marker, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char a = i < line.size() ? line[i] : '\0';
        const char b = i < marker.size() ? marker[i] : '\0';
        if (a != b) {
            return false;
        }
        if (a == '\0') {
            return true;
        }
    }
    return true;
}

struct SectionRead {
    bool found = false;
    std::vector<std::string> tokens;
    // Index into Delivered::chars where the next read starts.
    std::size_t next = 0;
};

// One section read from delivered character `from` on.
inline SectionRead ReadSection(const Delivered& text, std::size_t from, const std::string& code)
{
    const std::string startMarker = " %%" + code;
    const std::string endMarker = " %%END " + code;
    SectionRead read;
    std::size_t at = from;
    // The next piece: up to and including an LF, at most 255 characters.
    auto nextPiece = [&](std::string& piece) {
        if (at >= text.chars.size()) {
            return false;
        }
        std::size_t length = 0;
        while (at + length < text.chars.size() && length < 255) {
            ++length;
            if (text.chars[at + length - 1] == '\n') {
                break;
            }
        }
        piece = text.chars.substr(at, length);
        at += length;
        return true;
    };

    std::string piece;
    for (;;) {
        if (!nextPiece(piece)) {
            read.next = at;
            return read;
        }
        if (PrefixEqual(piece, startMarker, 7)) {
            break;
        }
    }
    read.found = true;
    while (nextPiece(piece)) {
        if (PrefixEqual(piece, endMarker, 11)) {
            break;
        }
        if (piece[0] == '\0') {
            continue;
        }
        for (std::size_t column = 0; column < 6; ++column) {
            std::string token;
            for (std::size_t k = column * 13; k < column * 13 + 13 && k < piece.size(); ++k) {
                if (piece[k] == '\0') {
                    break;
                }
                token.push_back(piece[k]);
            }
            read.tokens.push_back(token);
        }
    }
    read.next = at;
    return read;
}

// The raw offset at which a stream stands once `next` characters are read.
inline std::size_t RawOffset(const Delivered& text, std::size_t next)
{
    if (next == 0) {
        return 0;
    }
    return next >= text.chars.size() ? text.rawStop : text.rawEnd[next - 1];
}

}  // namespace readquib_fuzz

#endif
