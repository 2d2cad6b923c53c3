#include "intout/TextLine.h"

#include <string.h>

#if !defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace readquib {

#if defined(_WIN32)

// The runtime's own text-mode stream does every translation.
bool ReadTextLine(FILE* stream, LineBuffer& line)
{
    memset(line, 0, kColumnsEnd + 1);
    return fgets(line, static_cast<int>(kLineBufferSize), stream) != nullptr;
}

bool ReadLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line)
{
    do {
        if (!ReadTextLine(stream, line)) {
            return false;
        }
    } while (strncmp(line, prefix, compared) != 0);
    return true;
}

#else

namespace {

constexpr char kEndOfText = 0x1A;
constexpr size_t kMaxChars = kLineBufferSize - 1;

// The bytes that the stream has buffered and not yet delivered, scanned in
// place: glibc keeps them between the public read pointers of its FILE, and
// moving the read pointer is what its own getc does. Elsewhere the window is
// always empty and every byte goes through getc_unlocked: the portable
// branch, which READQUIB_LINE_LAYER_PORTABLE also builds on glibc, so that
// the tests prove it there.
#if defined(__GLIBC__) && !defined(READQUIB_LINE_LAYER_PORTABLE)
inline const char* WindowBegin(FILE* stream) { return stream->_IO_read_ptr; }
inline const char* WindowEnd(FILE* stream) { return stream->_IO_read_end; }
inline void Consume(FILE* stream, const char* to) { stream->_IO_read_ptr = const_cast<char*>(to); }
#else
inline const char* WindowBegin(FILE*) { return nullptr; }
inline const char* WindowEnd(FILE*) { return nullptr; }
inline void Consume(FILE*, const char*) {}
#endif

// The first LF, CR or 0x1A in [p, end), or end.
inline const char* FindLineByte(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eot = _mm_set1_epi8(kEndOfText);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                           _mm_cmpeq_epi8(bytes, eot));
        const int mask = _mm_movemask_epi8(found);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r' || *p == kEndOfText) {
            return p;
        }
    }
    return end;
}

// Where the last line at or before q begins, given that one begins at
// `from` (at most q) and that no 0x1A lies between them. A line begins after
// each LF and 255 characters after a line's beginning when no LF comes first;
// between from and q every byte then counts as one character. Where a CR LF
// straddles such a 255th character, the place before its LF is taken as a
// beginning: the line there would hold only the LF, so it begins with no
// prefix and no line that does is missed.
const char* LastLineStart(const char* from, const char* q)
{
#if defined(__GLIBC__)
    const void* lf = memrchr(from, '\n', static_cast<size_t>(q - from));
    const char* start = lf != nullptr ? static_cast<const char*>(lf) + 1 : from;
#else
    const char* start = q;
    while (start > from && start[-1] != '\n') {
        --start;
    }
#endif
    return start + static_cast<size_t>(q - start) / kMaxChars * kMaxChars;
}

// Takes one byte through getc_unlocked, refilling the stream's buffer when it
// is empty, and looks one byte past a CR. Returns whether the line goes on.
bool TakeByte(FILE* stream, LineBuffer& line, size_t& length)
{
    int c = getc_unlocked(stream);
    if (c == EOF) {
        return false;
    }
    if (c == kEndOfText) {
        // Pushed back, so that every later read stops here again.
        ungetc(c, stream);
        return false;
    }
    if (c == '\r') {
        const int next = getc_unlocked(stream);
        if (next == '\n') {
            c = '\n';
        } else if (next != EOF) {
            ungetc(next, stream);
        }
    }
    line[length++] = static_cast<char>(c);
    return c != '\n';
}

// Takes what the line still has room for out of the buffered bytes
// [p, end), which are not empty. Returns whether the line goes on.
bool TakeFromWindow(FILE* stream, const char* p, const char* end, LineBuffer& line, size_t& length)
{
    const size_t room = kMaxChars - length;
    const char* stop = static_cast<size_t>(end - p) > room ? p + room : end;
    const char* hit = FindLineByte(p, stop);
    memcpy(line + length, p, static_cast<size_t>(hit - p));
    length += static_cast<size_t>(hit - p);
    if (hit == stop) {
        Consume(stream, hit);
        return true;
    }
    if (*hit == '\n') {
        line[length++] = '\n';
        Consume(stream, hit + 1);
        return false;
    }
    if (*hit == kEndOfText) {
        // Left in the stream: every later read stops here again.
        Consume(stream, hit);
        return false;
    }
    if (hit + 1 < end) {
        if (hit[1] == '\n') {
            line[length++] = '\n';
            Consume(stream, hit + 2);
            return false;
        }
        line[length++] = '\r';
        Consume(stream, hit + 1);
        return true;
    }
    // A CR as the last buffered byte: whether an LF follows is known only
    // after the refill.
    Consume(stream, hit);
    return TakeByte(stream, line, length);
}

// Passes over the lines (pieces of at most 255 characters) that lie in the
// stream's buffer and do not begin with the `compared` bytes of `prefix`,
// which hold no LF, CR, 0x1A or zero byte: such a line begins with the
// prefix exactly when its bytes in the buffer do. Rather than line by line,
// it looks for the prefix's bytes and then tells whether a line begins there.
// Stops before the first line that begins with the prefix, else at the last
// line that begins in the buffer before its end or a 0x1A.
void PassOverLines(FILE* stream, const char* prefix, size_t compared)
{
    flockfile(stream);
    const char* const begin = WindowBegin(stream);
    const char* const end = WindowEnd(stream);
    if (begin < end) {
        // Nothing from a 0x1A on is ever delivered.
        const void* endOfText = memchr(begin, kEndOfText, static_cast<size_t>(end - begin));
        const char* const limit = endOfText != nullptr ? static_cast<const char*>(endOfText) : end;
        // The prefix's second byte (the percent sign of a marker) is rare
        // in the lines between sections; the search looks for it.
        const size_t key = compared > 1 ? 1 : 0;
        const char* lineStart = begin;
        const char* found = nullptr;
        for (const char* from = begin; found == nullptr && static_cast<size_t>(limit - from) > key;) {
            const void* hit = memchr(from + key, prefix[key], static_cast<size_t>(limit - from) - key);
            if (hit == nullptr) {
                break;
            }
            const char* candidate = static_cast<const char*>(hit) - key;
            if (static_cast<size_t>(limit - candidate) >= compared &&
                memcmp(candidate, prefix, compared) == 0) {
                lineStart = LastLineStart(lineStart, candidate);
                if (lineStart == candidate) {
                    found = candidate;
                }
            }
            from = candidate + 1;
        }
        Consume(stream, found != nullptr ? found : LastLineStart(lineStart, limit));
    }
    funlockfile(stream);
}

bool IsPlainPrefix(const char* prefix, size_t compared)
{
    if (compared == 0 || strlen(prefix) < compared) {
        return false;
    }
    for (size_t i = 0; i < compared; ++i) {
        if (prefix[i] == '\n' || prefix[i] == '\r' || prefix[i] == kEndOfText) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Delivers from the stream's buffer in place, and byte by byte through
// getc_unlocked where the buffer runs out, so that nothing beyond the
// delivered line leaves the stream: a host, or the next section load, reads
// on right after it.
bool ReadTextLine(FILE* stream, LineBuffer& line)
{
    size_t length = 0;
    bool more = true;
    flockfile(stream);
    while (more && length < kMaxChars) {
        const char* p = WindowBegin(stream);
        const char* end = WindowEnd(stream);
        more = p < end ? TakeFromWindow(stream, p, end, line, length) : TakeByte(stream, line, length);
    }
    funlockfile(stream);
    const size_t zeroTo = length > kColumnsEnd ? length + 1 : kColumnsEnd + 1;
    memset(line + length, 0, zeroTo - length);
    return length > 0;
}

bool ReadLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line)
{
    const bool plain = IsPlainPrefix(prefix, compared);
    for (;;) {
        if (plain) {
            PassOverLines(stream, prefix, compared);
        }
        if (!ReadTextLine(stream, line)) {
            return false;
        }
        if (strncmp(line, prefix, compared) == 0) {
            return true;
        }
    }
}

#endif

}  // namespace readquib
