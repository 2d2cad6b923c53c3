#include "intout/TextLine.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace readquib {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr size_t kMaxChars = kLineBufferSize - 1;

// The inputs attached on this thread, the latest first.
thread_local OwnedInput* t_owned = nullptr;

// Every read of an input's file starts on a page boundary: on some
// processors the kernel's copy into a destination 1 to 31 bytes past one is
// five times as slow, and malloc's blocks start 16 bytes past one. The
// buffer's first page is head room for the bytes a read keeps (a CR whose
// LF is still to come), placed right before the read's start.
constexpr size_t kPage = 4096;
constexpr size_t kHeadRoom = kPage;

// `bytes` starting on a page boundary, cut out of a malloc block (put in
// `block`, which is what is freed) that has room to align them: the
// runtimes share no aligned allocation call.
char* AllocatePageAligned(size_t bytes, void*& block)
{
    block = malloc(bytes + kPage - 1);
    if (block == nullptr) {
        return nullptr;
    }
    const size_t past = reinterpret_cast<uintptr_t>(block) % kPage;
    return static_cast<char*>(block) + (past == 0 ? 0 : kPage - past);
}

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

// The first byte `c` or 0x1A in [p, end), or null: one pass, 64 bytes a
// step, over the bytes between markers. With glibc, whose memchr is faster
// than this even twice over, the caller has cut [p, end) before the first
// 0x1A already, and memchr looks for `c` alone; the Windows runtimes' memchr
// can go a byte at a time.
inline const char* FindByteOrEndOfText(const char* p, const char* end, char c)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(memchr(p, c, static_cast<size_t>(end - p)));
#elif defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i eot = _mm_set1_epi8(kEndOfText);
    auto hits = [&](const char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, wanted), _mm_cmpeq_epi8(bytes, eot));
    };
    for (; end - p >= 64; p += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(hits(p), hits(p + 16)), _mm_or_si128(hits(p + 32), hits(p + 48)));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
    }
    for (; end - p >= 16; p += 16) {
        const int mask = _mm_movemask_epi8(hits(p));
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == c || *p == kEndOfText) {
            return p;
        }
    }
    return nullptr;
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
    const char* start = q;
    while (start > from && start[-1] != '\n') {
        --start;
    }
    return start + static_cast<size_t>(q - start) / kMaxChars * kMaxChars;
}

// Takes what the line still has room for out of the input's buffered bytes,
// which are not empty. Returns whether the line goes on.
bool TakeBuffered(OwnedInput& in, LineBuffer& line, size_t& length)
{
    const char* const p = in.data + in.begin;
    const char* const end = in.data + in.end;
    const size_t room = kMaxChars - length;
    const char* const stop = static_cast<size_t>(end - p) > room ? p + room : end;
    const char* const hit = FindLineByte(p, stop);
    memcpy(line + length, p, static_cast<size_t>(hit - p));
    length += static_cast<size_t>(hit - p);
    in.begin = static_cast<size_t>(hit - in.data);
    if (hit == stop) {
        return true;
    }
    if (*hit == '\n') {
        line[length++] = '\n';
        ++in.begin;
        return false;
    }
    if (*hit == kEndOfText) {
        in.endOfText = true;
        return false;
    }
    // A CR: whether an LF follows is known only once the byte after it is
    // buffered.
    if (in.begin + 1 == in.end) {
        in.Fill();
    }
    if (in.begin + 1 < in.end && in.data[in.begin + 1] == '\n') {
        line[length++] = '\n';
        in.begin += 2;
        return false;
    }
    line[length++] = '\r';
    ++in.begin;
    return true;
}

// The characters delivered, 0 when none was left.
size_t ReadBufferedLine(OwnedInput& in, LineBuffer& line)
{
    size_t length = 0;
    bool more = true;
    while (more && length < kMaxChars && !in.endOfText) {
        if (in.begin == in.end && !in.Fill()) {
            break;
        }
        more = TakeBuffered(in, line, length);
    }
    const size_t zeroTo = length > kColumnsEnd ? length + 1 : kColumnsEnd + 1;
    memset(line + length, 0, zeroTo - length);
    return length;
}

// Passes over the lines (pieces of at most 255 characters) that lie in the
// input's buffer and do not begin with the `compared` bytes of `prefix`,
// which hold no LF, CR, 0x1A or zero byte: such a line begins with the
// prefix exactly when its bytes in the buffer do. Rather than line by line,
// it looks for the prefix's bytes and then tells whether a line begins there.
// Stops before the first line that begins with the prefix, else at the last
// line that begins in the buffer before its end or a 0x1A.
void PassOverLines(OwnedInput& in, const char* prefix, size_t compared)
{
    if (in.endOfText) {
        return;
    }
    const char* const begin = in.data + in.begin;
    const char* const end = in.data + in.end;
    if (begin >= end) {
        return;
    }
    // The prefix's second byte (the percent sign of a marker) is rare in
    // the lines between sections; the search looks for it, and for a 0x1A,
    // from which nothing is ever delivered. A candidate reaching past a 0x1A
    // differs from the prefix, which holds none.
    const size_t key = compared > 1 ? 1 : 0;
    // When the byte after a found key byte is the key byte again (the second
    // percent sign of a marker), no candidate begins at the found one unless
    // the prefix's first byte is the key byte too: the search then goes on
    // after both.
    const bool skipRepeat = key == 1 && prefix[0] != prefix[1];
    const char* lineStart = begin;
    const char* found = nullptr;
    // The search below starts one byte in: a 0x1A at the first byte (the
    // line after a section's end line) is looked at here.
    const char* limit = *begin == kEndOfText ? begin : end;
#if defined(__GLIBC__)
    if (const void* endOfText = memchr(begin, kEndOfText, static_cast<size_t>(end - begin))) {
        limit = static_cast<const char*>(endOfText);
    }
#endif
    for (const char* from = begin; static_cast<size_t>(limit - from) > key;) {
        const char* const hit = FindByteOrEndOfText(from + key, limit, prefix[key]);
        if (hit == nullptr) {
            break;
        }
        if (*hit == kEndOfText) {
            limit = hit;
            break;
        }
        const char* candidate = hit - key;
        if (static_cast<size_t>(limit - candidate) >= compared && candidate[0] == prefix[0] &&
            memcmp(candidate, prefix, compared) == 0) {
            lineStart = LastLineStart(lineStart, candidate);
            if (lineStart == candidate) {
                found = candidate;
                break;
            }
        }
        from = skipRepeat && hit + 1 < limit && hit[1] == prefix[key] ? candidate + 2 : candidate + 1;
    }
    const char* const to = found != nullptr ? found : LastLineStart(lineStart, limit);
    in.begin = static_cast<size_t>(to - in.data);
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

#if defined(_WIN32)

// A host's stream: the runtime's own text mode does every translation. The
// characters delivered are those before the zero fgets ends them with (a
// zero byte of the file's own ends a line's text all the same).
size_t ReadRuntimeLine(FILE* stream, LineBuffer& line)
{
    memset(line, 0, kColumnsEnd + 1);
    // A stream that failed has ended: a later read could resume past lost bytes.
    if (ferror(stream) || fgets(line, static_cast<int>(kLineBufferSize), stream) == nullptr) {
        return 0;
    }
    const size_t length = strlen(line);
    return length > 0 ? length : 1;
}

int ReadRuntimeLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line)
{
    if (!ReadRuntimeLine(stream, line)) {
        return -1;
    }
    return strncmp(line, prefix, compared) == 0 ? 1 : 0;
}

#else

// The next character of a host's stream by the text-mode rules, through
// getc_unlocked, or EOF: CR LF gives LF (a CR is looked past one byte, put
// back when it is not LF), and a 0x1A is put back, so that every later read
// stops at it again.
inline int NextChar(FILE* stream)
{
    const int c = getc_unlocked(stream);
    // Every byte the rules treat apart is at most 0x1A.
    if (c > kEndOfText) {
        return c;
    }
    if (c == kEndOfText) {
        ungetc(c, stream);
        return EOF;
    }
    if (c == '\r') {
        const int next = getc_unlocked(stream);
        if (next == '\n') {
            return '\n';
        }
        if (next != EOF) {
            ungetc(next, stream);
        }
    }
    return c;
}

// Zeroes what the read did not deliver, up to the last column at least.
inline void ZeroAfter(LineBuffer& line, size_t length)
{
    const size_t zeroTo = length > kColumnsEnd ? length + 1 : kColumnsEnd + 1;
    memset(line + length, 0, zeroTo - length);
}

// A host's stream, character by character, with the text-mode rules applied
// here, so that nothing beyond the delivered line leaves the stream: the
// host, or the next section load, reads on right after it. The characters
// delivered, 0 when none was left.
size_t ReadRuntimeLine(FILE* stream, LineBuffer& line)
{
    size_t length = 0;
    // A stream that failed has ended: a later read could resume past lost bytes.
    const size_t most = ferror(stream) ? 0 : kMaxChars;
    flockfile(stream);
    while (length < most) {
        const int c = NextChar(stream);
        if (c == EOF) {
            break;
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    funlockfile(stream);
    ZeroAfter(line, length);
    return length;
}

// Reads the next line of a host's stream as ReadRuntimeLine does, and
// whether its first `compared` characters are those of `prefix` (which has
// that many, none of them zero); a line that differs is passed over without
// being kept. 1: it begins with the prefix and is in `line`; 0: it does not;
// -1: no character was left (`line` zeroed).
int ReadRuntimeLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line)
{
    size_t length = 0;
    bool same = true;
    bool more = !ferror(stream);
    flockfile(stream);
    // While the line is the prefix so far, kept.
    while (more && same && length < kMaxChars) {
        const int c = NextChar(stream);
        if (c == EOF) {
            more = false;
            break;
        }
        same = length >= compared || static_cast<char>(c) == prefix[length];
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            more = false;
            break;
        }
    }
    // Once it differs, its rest passed over.
    if (!same) {
        while (more && length < kMaxChars) {
            const int c = NextChar(stream);
            more = c != EOF && c != '\n';
            length += c != EOF ? 1 : 0;
        }
    }
    funlockfile(stream);
    if (length == 0) {
        ZeroAfter(line, 0);
        return -1;
    }
    if (!same || length < compared) {
        return 0;
    }
    ZeroAfter(line, length);
    return 1;
}

#endif

}  // namespace

bool OwnedInput::Attach(FILE* stream, size_t bufferSize, size_t largestSize)
{
    Detach();
    data = AllocatePageAligned(kHeadRoom + (bufferSize > 2 ? bufferSize : 2), block_);
    if (data == nullptr) {
        return false;
    }
    largest_ = largestSize;
    filled_ = false;
    // Every read of the file is one of the buffer's: the runtime's own
    // buffer would only copy the bytes once more.
    setvbuf(stream, nullptr, _IONBF, 0);
    file = stream;
    size = bufferSize > 2 ? bufferSize : 2;
    begin = end = 0;
    atEnd = endOfText = false;
    readError = 0;
    next_ = t_owned;
    t_owned = this;
    attached_ = true;
    return true;
}

void OwnedInput::Detach()
{
    if (attached_) {
        for (OwnedInput** link = &t_owned; *link != nullptr; link = &(*link)->next_) {
            if (*link == this) {
                *link = next_;
                break;
            }
        }
        attached_ = false;
    }
    free(block_);
    block_ = nullptr;
    data = nullptr;
    file = nullptr;
    size = begin = end = 0;
}

void OwnedInput::Rewind()
{
    rewind(file);
    begin = end = 0;
    atEnd = endOfText = false;
    readError = 0;
}

OwnedInput* OwnedInput::Find(FILE* stream)
{
    for (OwnedInput* in = t_owned; in != nullptr; in = in->next_) {
        if (in->file == stream) {
            return in;
        }
    }
    return nullptr;
}

bool OwnedInput::Fill()
{
    if (atEnd) {
        return false;
    }
    // The bytes kept go right before the read's start, on a page boundary;
    // more than the head room holds (which the line reads never keep) go to
    // the front, and the read follows them where they end.
    const size_t kept = end - begin;
    const size_t keptAt = kept <= kHeadRoom ? kHeadRoom - kept : 0;
    if (begin != keptAt) {
        memmove(data + keptAt, data + begin, kept);
        begin = keptAt;
        end = keptAt + kept;
    }
    // A file that filled the buffer is a large one: larger reads from here
    // on (a small one is read without the cost of a large buffer).
    if (filled_ && largest_ > size) {
        void* block = nullptr;
        if (char* larger = AllocatePageAligned(kHeadRoom + largest_, block)) {
            memcpy(larger + begin, data + begin, kept);
            free(block_);
            block_ = block;
            data = larger;
            size = largest_;
        }
        largest_ = 0;
    }
    if (end == kHeadRoom + size) {
        return true;
    }
    const size_t wanted = kHeadRoom + size - end;
    errno = 0;
    const size_t got = fread(data + end, 1, wanted, file);
    if (got < wanted && ferror(file)) {
        // What a failing disk or share lost is no end of the file: the
        // input ends after the bytes it gave, and the read says why.
        readError = errno != 0 ? errno : EIO;
        atEnd = true;
    }
    if (got == 0) {
        atEnd = true;
        return false;
    }
    filled_ = got == wanted;
    end += got;
    return true;
}

int StreamReadError(FILE* stream)
{
    if (OwnedInput* in = OwnedInput::Find(stream)) {
        return in->readError;
    }
    return stream != nullptr && ferror(stream) ? EIO : 0;
}

bool ReadTextLine(FILE* stream, LineBuffer& line, size_t* length)
{
    OwnedInput* const in = OwnedInput::Find(stream);
    const size_t delivered = in != nullptr ? ReadBufferedLine(*in, line) : ReadRuntimeLine(stream, line);
    if (length != nullptr) {
        *length = delivered;
    }
    return delivered > 0;
}

bool ReadLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line)
{
    OwnedInput* const in = OwnedInput::Find(stream);
    const bool plain = IsPlainPrefix(prefix, compared);
    for (;;) {
        if (in == nullptr && plain) {
            const int read = ReadRuntimeLineStartingWith(stream, prefix, compared, line);
            if (read != 0) {
                return read > 0;
            }
            continue;
        }
        if (in != nullptr && plain) {
            PassOverLines(*in, prefix, compared);
        }
        if ((in != nullptr ? ReadBufferedLine(*in, line) : ReadRuntimeLine(stream, line)) == 0) {
            return false;
        }
        if (strncmp(line, prefix, compared) == 0) {
            return true;
        }
    }
}

}  // namespace readquib
