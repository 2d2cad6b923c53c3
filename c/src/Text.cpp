#include "Text.h"

#include <string.h>

#include "Platform.h"
#include "ReadQUIBUtilC.h"

namespace readquib_c {

TextBuilder::~TextBuilder()
{
    readquib_c::Release(text_);
}

void TextBuilder::Append(const char* text, size_t length)
{
    if (failed_ || length == 0) {
        return;
    }
    if (length_ + length + 1 > capacity_) {
        size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
        while (capacity < length_ + length + 1) {
            capacity *= 2;
        }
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
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
            *wellFormed = false;
        }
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
