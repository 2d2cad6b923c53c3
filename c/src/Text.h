// Texts of the C interface: a growing text on the heap, and the copy of a
// text into a caller's buffer.
#ifndef READQUIB_C_TEXT_H
#define READQUIB_C_TEXT_H

#include <stddef.h>
#include <stdint.h>

namespace readquib_c {

// Starts empty; an allocation that fails leaves it as it was and marks it.
class TextBuilder {
public:
    TextBuilder() = default;
    ~TextBuilder();
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void Append(const char* text, size_t length);
    void Append(const char* text);
    // A line of its own: a line end before it unless the text is empty.
    void AppendLine(const char* text);
    void AppendNumber(long number);
    // The shortest text that reads back as the same double, with a full
    // stop whatever the locale ("0.6096", "1e+20", "-0", "inf", "nan").
    void AppendReal(double number);

    bool Failed() const { return failed_; }
    size_t Length() const { return length_; }
    // The text so far, zero-terminated ("" when empty).
    const char* Text() const { return text_ != nullptr ? text_ : ""; }
    // Hands the text over (null when empty); the builder starts again.
    char* Release();

private:
    char* text_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
};

// Copies `length` characters and a zero when they fit; otherwise size - 1
// of them and a zero, and READQUIB_ERROR_BUFFER (also for a size of 0).
int CopyOut(const char* text, size_t length, char* buffer, size_t size);

// The UTF-8 form of a zero-terminated UTF-16 text, on the heap (Release it);
// null when memory ran out. An unpaired surrogate, which no UTF-8 holds,
// becomes U+FFFD and sets *wellFormed to false.
char* Utf16ToUtf8(const uint16_t* text, bool* wellFormed);

}  // namespace readquib_c

#endif
