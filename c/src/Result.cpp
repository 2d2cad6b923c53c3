#include "Result.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "Catalogue.h"
#include "Platform.h"
#include "Text.h"
#include "catalogue/Catalogue.h"
#include "frame/Messages.h"
#include "intout/Conversions.h"
#include "intout/TextLine.h"
#include "read/InputFile.h"

readquib_result::readquib_result()
{
    memset(&report, 0, sizeof report);
}

readquib_result::~readquib_result()
{
    readquib_c::Release(problems);
    readquib_c::Release(messages);
}

namespace readquib_c {

namespace {

void SetReason(char* reason, const char* text)
{
    CopyOut(text, strlen(text), reason, kReasonSize);
}

void SetReasonOfError(char* reason, int error)
{
    switch (error) {
    case ENOENT: SetReason(reason, "No such file or directory"); break;
    case EACCES: SetReason(reason, "Permission denied"); break;
    case EISDIR: SetReason(reason, "is a directory"); break;
    case EINVAL: SetReason(reason, "no file name"); break;
    case EILSEQ: SetReason(reason, "the file name is not UTF-8"); break;
    case ENOMEM: SetReason(reason, "out of memory"); break;
    default: SetReason(reason, strerror(error)); break;
    }
}

// Only a plain file can be read twice: once for its kind, once for its
// sections.
bool IsSeekable(FILE* stream)
{
#if defined(_WIN32)
    struct _stat64 status;
    return _fstat64(_fileno(stream), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
#endif
}

void LockStream(FILE* stream)
{
#if defined(_WIN32)
    _lock_file(stream);
#else
    flockfile(stream);
#endif
}

void UnlockStream(FILE* stream)
{
#if defined(_WIN32)
    _unlock_file(stream);
#else
    funlockfile(stream);
#endif
}

// Copies what the stream still delivers into a temporary file, read from
// its start. On Windows the stream's text mode has already turned CR LF
// into LF and stopped at 0x1A, and the copy keeps what it delivered. The
// stream stays locked throughout: rows of a table that all read standard
// input would otherwise take its blocks by turns.
//
// The copy holds kMostCopied bytes at most: a stream without end (a device
// of zeros, a program that writes forever) is refused there, with `tooLong`
// set, rather than filling the disk.
constexpr size_t kMostCopied = size_t(256) << 20;

FILE* CopyToTemporary(FILE* stream, int& error, bool& tooLong)
{
    FILE* copy = OpenTemporaryFile();
    if (copy == nullptr) {
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    char block[16 * 1024];
    size_t got = 0;
    size_t copied = 0;
    LockStream(stream);
    while ((got = fread(block, 1, sizeof block, stream)) > 0) {
        copied += got;
        if (copied > kMostCopied) {
            tooLong = true;
            UnlockStream(stream);
            fclose(copy);
            return nullptr;
        }
        if (fwrite(block, 1, got, copy) != got) {
            error = errno != 0 ? errno : EIO;
            UnlockStream(stream);
            fclose(copy);
            return nullptr;
        }
    }
    // A stream that failed is not one that ended.
    if (ferror(stream)) {
        error = errno != 0 ? errno : EIO;
        UnlockStream(stream);
        fclose(copy);
        return nullptr;
    }
    UnlockStream(stream);
    if (fflush(copy) != 0 || fseek(copy, 0, SEEK_SET) != 0) {
        error = errno != 0 ? errno : EIO;
        fclose(copy);
        return nullptr;
    }
    return copy;
}

// A read of `stream` that failed, as a failing disk or share does: what was
// read is no file's whole content. Its reason goes to `reason`.
bool ReadFailed(FILE* stream, char* reason)
{
    const int error = readquib::StreamReadError(stream);
    if (error != 0) {
        SetReasonOfError(reason, error);
    }
    return error != 0;
}

void DropMessage(void*, const char*, size_t) {}

void KeepMessage(void* context, const char* text, size_t length)
{
    static_cast<TextBuilder*>(context)->Append(text, length);
}

// The problem line of a section that is not as it should be, if any; false
// when memory ran out.
bool AppendSectionProblem(const readquib_result& result, int index, int state, TextBuilder& problems)
{
    const char* code = SectionCode(result.kind, index);
    TextBuilder line;
    if (index == DesignSectionIndex(result.kind) &&
        (state == READQUIB_SECTION_NOT_FOUND || state == READQUIB_SECTION_OTHER_DESIGN)) {
        line.Append("no ALTD section of the best design ");
        line.AppendNumber(result.report.bestDesign);
        if (state == READQUIB_SECTION_OTHER_DESIGN) {
            int design = 0;
            const_cast<readquib_result&>(result).PIRK_altd.Get_altd_designnum(design);
            line.Append("; the last one read is of design ");
            line.AppendNumber(design);
        }
    } else if (state == READQUIB_SECTION_NOT_FOUND) {
        line.Append(code);
        line.Append(" section not found");
    } else if (state == READQUIB_SECTION_UNTERMINATED) {
        line.Append(code);
        line.Append(" section ends without its end marker");
    }
    if (line.Length() > 0) {
        problems.AppendLine(line.Text());
    }
    return !line.Failed();
}

// Values of a found section that its lines did not reach.
int ValuesNotHeld(const readquib_result& result, int index)
{
    int count = 0;
    for (int i = 0; i < ValueCount(result.kind); ++i) {
        const ValueEntry* value = ValueAt(result.kind, i);
        if (value->sectionIndex == index && ValueState(result, *value) == READQUIB_VALUE_NOT_HELD) {
            ++count;
        }
    }
    return count;
}

// A line per token of a section the read kept that its conversion did not
// take whole: 'GEOM position 48: "0.60960D+01" read as 0.6096'. False when
// memory ran out.
bool AppendPartialTokens(const readquib_result& result, int index, int state, TextBuilder& problems, bool& warning)
{
    if (state != READQUIB_SECTION_ENDED && state != READQUIB_SECTION_UNTERMINATED) {
        return true;  // no value of it is handed out
    }
    const readquib::SectionReport& section = result.report.sections[index];
    for (int position = 0; position < readquib::kMostPositions; ++position) {
        if ((section.partial >> position & 1) == 0) {
            continue;
        }
        // The text without the white space around it.
        const char* text = section.partialText[position];
        size_t length = strlen(text);
        while (length > 0 && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
                              *text == '\f')) {
            ++text;
            --length;
        }
        while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\n' ||
                              text[length - 1] == '\r' || text[length - 1] == '\v' || text[length - 1] == '\f')) {
            --length;
        }
        TextBuilder line;
        line.Append(SectionCode(result.kind, index));
        line.Append(" position ");
        line.AppendNumber(position);
        line.Append(": \"");
        line.Append(text, length);
        switch (section.partialFault[position]) {
        case readquib::kFaultCutOff: line.Append("\" is cut off by the end of the file, read as "); break;
        case readquib::kFaultOutOfRange: line.Append("\" is outside the 32-bit integer range, read as "); break;
        case readquib::kFaultNotANumber: line.Append("\" is not a number, read as "); break;
        default: line.Append("\" read as "); break;
        }
        const char* token = section.partialText[position];
        switch (section.partialConversion[position]) {
        case readquib::catalogue::kConvertINTEGER: line.AppendNumber(readquib::ToInteger(token)); break;
        case readquib::catalogue::kConvertTRUNCATED: line.AppendNumber(readquib::ToTruncatedInteger(token)); break;
        default: line.AppendReal(readquib::ToFloating(token)); break;
        }
        problems.AppendLine(line.Text());
        warning = true;
        if (line.Failed()) {
            return false;
        }
    }
    return true;
}

// The file's status and its problems, from the section states. False when
// memory ran out.
bool Judge(readquib_result& result)
{
    TextBuilder problems;
    bool anyFound = false;
    bool warning = false;
    const int sections = SectionCount(result.kind);
    for (int index = 0; index < sections; ++index) {
        const int state = SectionState(result, index);
        if (state == READQUIB_SECTION_NOT_READ) {
            continue;
        }
        anyFound = anyFound || state != READQUIB_SECTION_NOT_FOUND;
        warning = warning || state != READQUIB_SECTION_ENDED;
        if (!AppendSectionProblem(result, index, state, problems)) {
            return false;
        }
        if (!AppendPartialTokens(result, index, state, problems, warning)) {
            return false;
        }
        const int notHeld = state == READQUIB_SECTION_ENDED ? ValuesNotHeld(result, index) : 0;
        if (notHeld > 0) {
            TextBuilder line;
            line.Append(SectionCode(result.kind, index));
            line.Append(" section too short for ");
            line.AppendNumber(notHeld);
            line.Append(notHeld == 1 ? " value" : " values");
            problems.AppendLine(line.Text());
            warning = true;
            if (line.Failed()) {
                return false;
            }
        }
    }
    if (!anyFound) {
        // The reason alone. The stream only moves forward: the search for
        // the first section ran to the end of the file, so the sections
        // after it were never reached.
        TextBuilder reason;
        reason.Append("no ");
        reason.Append(SectionCode(result.kind, 0));
        reason.Append(" section");
        // (ALTD, not even searched for without a best design, was not read either.)
        for (int index = 1; index < sections; ++index) {
            reason.Append(index == 1 ? ", so " : index + 1 == sections ? " and " : ", ");
            reason.Append(SectionCode(result.kind, index));
        }
        const int named = sections - 1;
        if (named > 0) {
            reason.Append(named == 1 ? " was not read" : " were not read");
        }
        if (reason.Failed()) {
            return false;
        }
        result.status = READQUIB_FILE_ERROR;
        result.problemsLength = reason.Length();
        result.problems = reason.Release();
        return true;
    }
    if (problems.Failed()) {
        return false;
    }
    result.status = warning ? READQUIB_FILE_WARNING : READQUIB_FILE_OK;
    result.problemsLength = problems.Length();
    result.problems = problems.Release();
    return true;
}

}  // namespace

int SectionState(const readquib_result& result, int index)
{
    const readquib::SectionReport& section = result.report.sections[index];
    if (!section.searched) {
        return READQUIB_SECTION_NOT_READ;
    }
    if (index == DesignSectionIndex(result.kind)) {
        if (!result.report.ownDesignFound) {
            return result.report.altdSectionsRead > 0 ? READQUIB_SECTION_OTHER_DESIGN : READQUIB_SECTION_NOT_FOUND;
        }
    } else if (!section.found) {
        return READQUIB_SECTION_NOT_FOUND;
    }
    return section.ended ? READQUIB_SECTION_ENDED : READQUIB_SECTION_UNTERMINATED;
}

uint64_t TokensOf(const readquib_result& result, const ValueEntry& value)
{
    if (value.position == kComputed) {
        return readquib::ComputedFrom(value.field, result.report.exchangersInSeries);
    }
    if (value.letters != nullptr && value.field[0] == '\0') {
        // The designation: every code of its section.
        uint64_t bits = 0;
        for (int i = 0; i < ValueCount(value.kind); ++i) {
            const ValueEntry* code = ValueAt(value.kind, i);
            if (code->letters != nullptr && code->field[0] != '\0' && code->sectionIndex == value.sectionIndex) {
                bits |= uint64_t(1) << code->position;
            }
        }
        return bits;
    }
    return uint64_t(1) << value.position;
}

int ValueState(const readquib_result& result, const ValueEntry& value)
{
    const int state = SectionState(result, value.sectionIndex);
    if (state != READQUIB_SECTION_ENDED && state != READQUIB_SECTION_UNTERMINATED) {
        return READQUIB_VALUE_NOT_FOUND;
    }
    const uint64_t needed = value.position == kComputed
                                ? readquib::ExchangerLengthPosition(result.report.exchangersInSeries)
                                : static_cast<uint64_t>(value.position);
    if (result.report.sections[value.sectionIndex].tokens <= needed) {
        return READQUIB_VALUE_NOT_HELD;
    }
    if (value.letters != nullptr) {
        char letters[8] = {};
        if (!value.letters(const_cast<readquib_result&>(result), letters)) {
            return READQUIB_VALUE_NO_LETTER;
        }
    }
    if ((TokensOf(result, value) & result.report.sections[value.sectionIndex].partial) != 0) {
        return READQUIB_VALUE_NOT_WHOLE;
    }
    return READQUIB_VALUE_READ;
}

namespace {

// `refusal`, when not null, is why the name cannot be opened at all.
int ReadNamed(readquib_result& result, const char* path, const char* refusal, int kind, int messages, char* reason)
{
    reason[0] = '\0';
    TextBuilder captured;
    readquib::ReadListener listener = {};
    if (messages == READQUIB_MESSAGES_SILENT) {
        listener.message = &DropMessage;
    } else if (messages == READQUIB_MESSAGES_CAPTURE) {
        listener.message = &KeepMessage;
        listener.messageContext = &captured;
    }
    readquib::ListenerScope scope(messages == READQUIB_MESSAGES_PRINT ? readquib::CurrentListener() : &listener);

    readquib::InputFile file;
    FILE* stream = stdin;
    if (path != nullptr) {
        if (refusal != nullptr || !file.Open(path, readquib::PathForm::Utf8)) {
            // Printed as the C++ classes print it.
            readquib::Message("Unable to open input file : %s", path);
            if (refusal != nullptr) {
                SetReason(reason, refusal);
                return READQUIB_ERROR_OPEN;
            }
            SetReasonOfError(reason, file.Error());
            return file.Error() == ENOMEM ? READQUIB_ERROR_MEMORY : READQUIB_ERROR_OPEN;
        }
        stream = file.Stream();
    }
    // Standard input is read to its end, whatever kind it is read as; any
    // other stream that cannot be read twice, when its kind is to be told.
    readquib::InputFile copy;
    if (path == nullptr || (kind == READQUIB_KIND_AUTO && !IsSeekable(stream))) {
        int error = 0;
        bool tooLong = false;
        errno = 0;
        FILE* temporary = CopyToTemporary(stream, error, tooLong);
        if (temporary == nullptr) {
            if (tooLong) {
                SetReason(reason, "longer than 256 MiB, the most that is read of a stream that cannot be read twice");
            } else {
                SetReasonOfError(reason, error);
            }
            return READQUIB_ERROR_OPEN;
        }
        // A copy of a file opened here holds its bytes as they are; one of
        // standard input, what the runtime's mode gave.
        if (!copy.Adopt(temporary, path != nullptr)) {
            SetReasonOfError(reason, copy.Error());
            return READQUIB_ERROR_MEMORY;
        }
        stream = temporary;
    }
    if (kind == READQUIB_KIND_AUTO) {
        kind = readquib::TellKind(stream);
        if (ReadFailed(stream, reason)) {
            return READQUIB_ERROR_OPEN;
        }
        if (kind == readquib::kKindUnknown) {
            SetReason(reason, NoKindMarker());
            return READQUIB_ERROR_KIND;
        }
        (stream == copy.Stream() ? copy : file).Rewind();
    }

    if (kind == READQUIB_KIND_NOLD) {
        readquib::ReadNoldSections(stream, result.NOLD_diag, result.NOLD_geox, &result.report);
    } else {
        readquib::ReadPirkSections(stream, result.PIRK_cont, result.PIRK_geox, result.PIRK_altd, &result.report);
    }
    if (ReadFailed(stream, reason)) {
        return READQUIB_ERROR_OPEN;
    }
    result.kind = kind;
    if (captured.Failed() || !Judge(result)) {
        SetReason(reason, "out of memory");
        return READQUIB_ERROR_MEMORY;
    }
    result.messagesLength = captured.Length();
    result.messages = captured.Release();
    return READQUIB_OK;
}

}  // namespace

int ReadInto(readquib_result& result, const char* path, int kind, int messages, char* reason)
{
    return ReadNamed(result, path, nullptr, kind, messages, reason);
}

int ReadIntoUtf16(readquib_result& result, const uint16_t* path, int kind, int messages, char* reason)
{
    if (path == nullptr) {
        return ReadNamed(result, nullptr, nullptr, kind, messages, reason);
    }
    // Windows opens the UTF-8 form by its wide name again, the caller's own.
    // The name is freed however the read ends, an exception included.
    struct Name {
        char* text;
        ~Name() { Release(text); }
    };
    bool wellFormed = true;
    const Name name = {Utf16ToUtf8(path, &wellFormed)};
    if (name.text == nullptr) {
        reason[0] = '\0';
        return READQUIB_ERROR_MEMORY;
    }
    return ReadNamed(result, name.text, wellFormed ? nullptr : "the file name is not UTF-16", kind, messages,
                     reason);
}

int TellKindOfPath(const char* path, int* kind, char* reason)
{
    reason[0] = '\0';
    readquib::InputFile file;
    if (!file.Open(path, readquib::PathForm::Utf8)) {
        SetReasonOfError(reason, file.Error());
        return file.Error() == ENOMEM ? READQUIB_ERROR_MEMORY : READQUIB_ERROR_OPEN;
    }
    *kind = readquib::TellKind(file.Stream());
    if (ReadFailed(file.Stream(), reason)) {
        return READQUIB_ERROR_OPEN;
    }
    if (*kind == readquib::kKindUnknown) {
        SetReason(reason, NoKindMarker());
        return READQUIB_ERROR_KIND;
    }
    return READQUIB_OK;
}

}  // namespace readquib_c
