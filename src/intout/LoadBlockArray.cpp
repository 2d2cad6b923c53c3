#include "intout/LoadBlockArray.h"

#include <stdlib.h>
#include <string.h>

#include "frame/Messages.h"
#include "intout/TextLine.h"

namespace readquib {

namespace {

// Three prefix characters plus four of the code; the end marker's 11 are seven plus four. Codes
// alike in their first four letters match the same sections.
constexpr size_t kStartMarkerCompared = 7;
constexpr size_t kEndMarkerCompared = 11;
const char kStartPrefix[] = " %%";
const char kEndPrefix[] = " %%END ";

// A marker: the prefix and the block code, on the stack for every code in
// use and on the heap for a longer one.
class Marker {
public:
    Marker(const char* prefix, const char* code)
    {
        const size_t prefixLength = strlen(prefix);
        const size_t codeLength = strlen(code);
        // Strictly less leaves a byte for the zero: after " %%", a code of up to 44 letters stays
        // in local_.
        text_ = prefixLength + codeLength < sizeof local_
                    ? local_
                    : static_cast<char*>(malloc(prefixLength + codeLength + 1));
        if (text_ == nullptr) {
            // Out of memory for an over-long code: the code's first letters
            // are all a comparison can use; the message shows them alone.
            text_ = local_;
            // After " %%END " this keeps 40 letters, more than the four compared.
            codeLength_ = sizeof local_ - 1 - prefixLength;
        } else {
            codeLength_ = codeLength;
        }
        memcpy(text_, prefix, prefixLength);
        memcpy(text_ + prefixLength, code, codeLength_);
        text_[prefixLength + codeLength_] = '\0';
    }
    ~Marker()
    {
        if (text_ != local_) {
            free(text_);
        }
    }
    // A copied text_ would point into the other object's local_ or be freed twice.
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    const char* Text() const { return text_; }

private:
    char local_[48];
    char* text_;
    size_t codeLength_;
};

}  // namespace

bool LoadBlockArray(FILE* stream, const char* blockCode, TokenArray& tokens)
{
    const bool hasCode = blockCode != nullptr && *blockCode != '\0';
    if (!hasCode) {
        Message("invalid input block code", "");
    }
    const Marker startMarker(kStartPrefix, hasCode ? blockCode : "");
    const Marker endMarker(kEndPrefix, hasCode ? blockCode : "");
    const uint64_t tokensBefore = tokens.Count();

    LineBuffer line;
    if (!ReadLineStartingWith(stream, startMarker.Text(), kStartMarkerCompared, line)) {
        NoteSection(SectionSeen{false, false, 0, 0, &tokens});
        return false;
    }
    Message("%s section found", startMarker.Text());

    // The characters of the last data line when it has no LF: the input
    // may end inside it.
    size_t lastWithoutLineEnd = 0;
    size_t length = 0;
    while (ReadTextLine(stream, line, &length)) {
        if (strncmp(line, endMarker.Text(), kEndMarkerCompared) == 0) {
            Message(" %s section found.  Stop loading of data into array", endMarker.Text());
            NoteSection(SectionSeen{true, true, tokens.Count() - tokensBefore, 0, &tokens});
            return true;
        }
        if (line[0] != '\0') {
            tokens.AppendLine(line);
            lastWithoutLineEnd = line[length - 1] != '\n' ? length : 0;
        }
    }
    NoteSection(SectionSeen{true, false, tokens.Count() - tokensBefore, lastWithoutLineEnd, &tokens});
    return true;
}

}  // namespace readquib
