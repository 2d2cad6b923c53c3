#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "Platform.h"

namespace readquib_tool {

namespace {

// The length of the valid UTF-8 sequence at p, or 0.
std::size_t Utf8Length(const unsigned char* p, const unsigned char* end)
{
    // Reads one byte at once, so p must be before end.
    const unsigned char c = *p;
    if (c < 0x80) {
        return 1;
    }
    // Length of the sequence, and the range of its second byte that rules
    // out overlong forms and surrogates.
    std::size_t length = 0;
    // For example, E0 needs a second byte from A0, as E0 80 80 would be an overlong form; F4 stops
    // at 8F, which is U+10FFFF. Lead bytes outside the three ranges, such as C0 or a stray 80,
    // leave length at 0.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || static_cast<std::size_t>(end - p) < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = p[i];
        const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        if (!fits) {
            return 0;
        }
    }
    return length;
}

const char kReplacement[] = "\xEF\xBF\xBD";

std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts matter: where char is signed, a byte from 0x80 up would extend its sign over
        // the other bits. "Man" gives 0x4D616E, cut into 19, 22, 5 and 46: "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        // One or two bytes remain, and the missing ones count as zero bits. "M" alone gives 19 and
        // 16, then two pads: "TQ==".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += two ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

std::string FormatReal(double value)
{
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char text[64];
    // Without a precision, to_chars picks the shortest text that reads back the same, at most 24
    // characters for a double, so the buffer is ample. It writes no terminating zero; result.ptr
    // marks the end.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string JsonReal(double value)
{
    std::string text = FormatReal(value);
    if (!std::isfinite(value)) {
        return "\"" + text + "\"";
    }
    // "5" becomes "5.0" and "-0" becomes "-0.0", but "1e+16" stays.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

bool IsUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const std::size_t length = Utf8Length(p, end);
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const std::size_t length = Utf8Length(p, end);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a good character after a broken lead byte survives: C3
            // 41 becomes U+FFFD and "A".
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    return out;
}

std::string JsonString(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    const std::string valid = ValidUtf8(text);
    std::string out = "\"";
    for (const char ch : valid) {
        // Unsigned, or the bytes of non-ASCII characters could compare as less than 0x20 and be
        // escaped one by one.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string JsonName(const std::string& name)
{
    if (IsUtf8(name)) {
        return JsonString(name);
    }
    return "{\"bytes\": \"" + Base64(name) + "\"}";
}

std::string TerminalText(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        const std::size_t length = Utf8Length(p, end);
        if (c < 0x20 || c == 0x7F || length == 0) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++p;
        } else if (length == 2 && c == 0xC2 && p[1] <= 0x9F) {
            out += "\\u00";
            out += hex[p[1] >> 4];
            out += hex[p[1] & 0xF];
            p += 2;
        } else {
            const std::size_t taken = length == 0 ? 1 : length;
            out.append(reinterpret_cast<const char*>(p), taken);
            p += taken;
        }
    }
    return out;
}

std::string NameText(const std::string& name)
{
    static const char hex[] = "0123456789abcdef";
    bool escaped = !NamesAreUtf8() && !IsUtf8(name);
    // A UTF-8 name that itself reads as holding an escape is escaped too,
    // so that the rule that undoes the escapes undoes only them.
    for (std::size_t i = 0; !escaped && !NamesAreUtf8() && (i = name.find("\\x", i)) != std::string::npos; ++i) {
        const auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
        escaped = i + 3 < name.size() && lowerHex(name[i + 2]) && lowerHex(name[i + 3]);
    }
    if (!escaped) {
        return name;
    }
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = p + name.size();
    while (p < end) {
        const std::size_t length = Utf8Length(p, end);
        if (length == 0 || *p == '\\') {
            out += "\\x";
            out += hex[*p >> 4];
            out += hex[*p & 0xF];
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    return out;
}

std::string SpreadsheetText(const std::string& text)
{
    // Looks past leading quotes: "'=1" becomes "''=1", distinct from "=1", which becomes "'=1". An
    // empty text or one of quotes alone finds nothing and stays as it is.
    const std::size_t start = text.find_first_not_of('\'');
    // "-", standard input, is no formula.
    if (start == std::string::npos || text == "-") {
        return text;
    }
    switch (text[start]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return "'" + text;
    default: return text;
    }
}

std::string CsvName(const std::string& name)
{
    return SpreadsheetText(NameText(name));
}

void AppendCsvField(std::string& out, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    // Inner quotes are doubled: a"b becomes "a""b".
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

}  // namespace readquib_tool
