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

}  // namespace readquib_c
