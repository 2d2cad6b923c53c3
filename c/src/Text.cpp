/*
 * Builds text in a growing heap buffer, formats numbers without the locale's decimal point, and
 * moves text into a caller's buffer or from UTF-16 to UTF-8. The number and line appends all end
 * in the sized Append, the one place that grows the buffer and keeps it zero-terminated. An
 * allocation failure there is remembered, so a caller may append many pieces and ask Failed() once
 * at the end.
 */
#include "Text.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Platform.h"
#include "ReadQUIBUtilC.h"
#include "intout/Conversions.h"

namespace readquib_c {

TextBuilder::~TextBuilder()
{
    // Qualified because the member Release() would hide the function that frees. The pointer is
    // null if nothing was appended or the text was handed over.
    readquib_c::Release(text_);
}

// `text` must not point into this builder's own buffer, which may move while growing. A length of
// 0 allocates nothing, so an empty builder keeps a null text_.
void TextBuilder::Append(const char* text, size_t length)
{
    // After one failure even a short piece that would fit is dropped, so the text never has a gap
    // in its middle.
    if (failed_ || length == 0) {
        return;
    }
    // The 1 is for the closing zero: 60 characters held and 10 more need 71, so a capacity of 64
    // becomes 128.
    if (length_ + length + 1 > capacity_) {
        size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
        while (capacity < length_ + length + 1) {
            capacity *= 2;
        }
        // Held apart from text_ so that a null result does not lose the text so far.
        char* grown = static_cast<char*>(Reallocate(text_, capacity));
        if (grown == nullptr) {
            failed_ = true;
            return;
        }
        text_ = grown;
        capacity_ = capacity;
    }
    memcpy(text_ + length_, text, length);
    length_ += length;
    text_[length_] = '\0';
}

void TextBuilder::Append(const char* text)
{
    Append(text, strlen(text));
}

void TextBuilder::AppendLine(const char* text)
{
    if (length_ > 0) {
        Append("\n", 1);
    }
    Append(text);
}

void TextBuilder::AppendNumber(long number)
{
    char digits[24];
    size_t at = sizeof digits;
    const bool negative = number < 0;
    // Negating in unsigned arithmetic also works for the lowest long, whose positive value no long
    // can hold.
    unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[--at] = '-';
    }
    Append(digits + at, sizeof digits - at);
}

void TextBuilder::AppendReal(double number)
{
    uint64_t bits = 0;
    memcpy(&bits, &number, sizeof bits);
    if (number != number) {
        Append(bits >> 63 != 0 ? "-nan" : "nan");
        return;
    }
    // Infinity minus itself is NaN, which differs from 0; for a finite number the difference is 0.
    if (number - number != 0) {
        Append(number < 0 ? "-inf" : "inf");
        return;
    }
    char text[40] = "0";
    // Tries one significant digit, then more, until the text reads back equal; 17 are enough for
    // any finite double. 0.6096 stops at 4 digits, printed as 6.096e-01.
    for (int precision = 1; precision <= 17; ++precision) {
        // The digits and the exponent of "%.*e"; whatever the locale puts
        // for the decimal point is passed over.
        char printed[48];
        snprintf(printed, sizeof printed, "%.*e", precision - 1, number);
        const char* p = printed;
        const bool negative = *p == '-';
        p += negative ? 1 : 0;
        char digits[24];
        int count = 0;
        for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
            if (*p >= '0' && *p <= '9' && count < 20) {
                digits[count++] = *p;
            }
        }
        const int exponent = *p != '\0' ? atoi(p + 1) : 0;
        // Zeros at the end carry no value here, since the exponent alone places the point; one
        // digit stays so that zero is still "0".
        while (count > 1 && digits[count - 1] == '0') {
            --count;
        }
        size_t at = 0;
        const auto put = [&](char c) {
            if (at + 1 < sizeof text) {
                text[at++] = c;
            }
        };
        if (negative) {
            put('-');
        }
        if (exponent < -5 || exponent >= 17) {
            put(digits[0]);
            if (count > 1) {
                put('.');
                for (int i = 1; i < count; ++i) {
                    put(digits[i]);
                }
            }
            put('e');
            put(exponent < 0 ? '-' : '+');
            const int magnitude = exponent < 0 ? -exponent : exponent;
            if (magnitude >= 100) {
                put(static_cast<char>('0' + magnitude / 100));
            }
            put(static_cast<char>('0' + magnitude / 10 % 10));
            put(static_cast<char>('0' + magnitude % 10));
        } else if (exponent < 0) {
            put('0');
            put('.');
            // An exponent of -3 puts two zeros after the point: 0.00123 has the digits 123.
            for (int i = exponent + 1; i < 0; ++i) {
                put('0');
            }
            for (int i = 0; i < count; ++i) {
                put(digits[i]);
            }
        } else {
            // Runs to the later of the units place and the last digit: 1234.5 has exponent 3, so
            // the point comes before digit 4, while 100 has the single digit 1 and is filled with
            // zeros.
            for (int i = 0; i <= exponent || i < count; ++i) {
                if (i == exponent + 1) {
                    put('.');
                }
                put(i < count ? digits[i] : '0');
            }
        }
        text[at] = '\0';
        if (readquib::ToFloating(text) == number) {
            break;
        }
    }
    Append(text);
}

// The caller now owns the block and must free it with readquib_c::Release.
char* TextBuilder::Release()
{
    char* text = text_;
    text_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return text;
}

int CopyOut(const char* text, size_t length, char* buffer, size_t size)
{
    if (size == 0) {
        return READQUIB_ERROR_BUFFER;
    }
    // The zero needs a place too: 5 characters in a buffer of 5 are cut to 4 and reported as an
    // error.
    const size_t copied = length < size ? length : size - 1;
    memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return copied == length ? READQUIB_OK : READQUIB_ERROR_BUFFER;
}

char* Utf16ToUtf8(const uint16_t* text, bool* wellFormed)
{
    *wellFormed = true;
    size_t units = 0;
    while (text[units] != 0) {
        ++units;
    }
    // A unit takes at most 3 bytes; a pair, 4 for its two units.
    char* out = static_cast<char*>(Allocate(units * 3 + 1));
    if (out == nullptr) {
        return nullptr;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < units; ++i) {
        unsigned long code = text[i];
        // Looking one unit ahead stays inside the text, as the last unit is followed by the
        // closing zero. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
            *wellFormed = false;
        }
        // The first byte tells the length and each later one carries six bits: 0x6362 becomes E6
        // 8D A2.
        if (code < 0x80) {
            *p++ = static_cast<unsigned char>(code);
        } else if (code < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (code >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *p++ = static_cast<unsigned char>(0xE0 | (code >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xF0 | (code >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        }
    }
    *p = 0;
    return out;
}

}  // namespace readquib_c
