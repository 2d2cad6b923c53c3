// The C interface: a handle holds the section objects of one file, read on
// a stream of its own, and every value is found by name in one table.
#include "ReadQUIBUtilC.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ReadQUIBUtil.h"
#include "StdoutRedirect.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

// Holds the section objects of both kinds, but only those of `kind` are loaded; the others stay as
// constructed. Each flag keeps what its section's load returned and is false for a load that was
// not run. The handle does not keep the stream, which Open closes before it returns.
struct readquib_result {
    int kind = 0;
    CQUIBNOLDINTOUTObj_DIAG noldDiag;
    CQUIBNOLDINTOUTObj_GEOX noldGeom;
    CQUIBPIRKINTOUTObj_CONT pirkCont;
    CQUIBPIRKINTOUTObj_GEOX pirkGeox;
    CQUIBPIRKINTOUTObj_ALTD pirkAltd;
    bool foundDiagnostics = false;
    bool foundGeom = false;
    bool foundCont = false;
    bool foundGeox = false;
    bool foundAltd = false;
    std::string messages;
};

namespace {

using Result = readquib_result;

using IntGetter = bool (*)(Result&, int&);
using RealGetter = bool (*)(Result&, double&, char*);
using LettersGetter = bool (*)(Result&, char*);

// One row of the name table. Of the three getter pointers only the one that belongs to `type` is
// set, so `type` must be checked before a pointer is called.
struct Value {
    const char* name;
    int kind;
    int type;
    IntGetter integer;
    RealGetter real;
    LettersGetter letters;
    // Counts the closing zero: 2 for a single letter, 4 for the three of the TEMA designation, and
    // 0 in rows of another type.
    std::size_t lettersBytes;  // letters and zero the getter writes
};

constexpr int kNold = READQUIB_KIND_NOLD;
constexpr int kPirk = READQUIB_KIND_PIRK;

// One row per getter of the C++ classes, in their declaration order.
#define RQ_INT(kind, name, expr) \
    {name, kind, READQUIB_TYPE_INTEGER, [](Result& r, int& v) { return expr(v); }, nullptr, nullptr, 0}
// The lambdas capture nothing, which lets them convert to the plain function pointers of Value.
// The `expr` of a row refers to the handle as `r`, so the lambda's parameter must keep that name.
#define RQ_REAL(kind, name, expr) \
    {name, kind, READQUIB_TYPE_REAL, nullptr, [](Result& r, double& v, char* u) { return expr(v, u); }, nullptr, 0}
// Takes no kind: each row made with it belongs to NOLD.
#define RQ_LETTERS(name, expr, bytes) \
    {name, kNold, READQUIB_TYPE_LETTERS, nullptr, nullptr, [](Result& r, char* t) { return expr(t); }, bytes}

// The order of the rows of a kind is the index order of readquib_value_name, so moving a row
// changes the indexes callers see. A name must be unique within its kind only: geox_numdatapts
// stands once under each. Where a getter appears both as an integer and as a letter row, such as
// Get_geox_Shell_type_shell, the argument type picks the overload.
const Value kValues[] = {
    RQ_INT(kNold, "diag_numofwarnings", r.noldDiag.Get_diag_numofwarnings),
    RQ_INT(kNold, "diag_numoffatalerrors", r.noldDiag.Get_diag_numoffatalerrors),
    RQ_INT(kNold, "geox_numdatapts", r.noldGeom.Get_geox_numdatapts),
    RQ_INT(kNold, "geox_Shell_type_frontendhead", r.noldGeom.Get_geox_Shell_type_frontendhead),
    RQ_INT(kNold, "geox_Shell_type_shell", r.noldGeom.Get_geox_Shell_type_shell),
    RQ_INT(kNold, "geox_Shell_type_rearendhead", r.noldGeom.Get_geox_Shell_type_rearendhead),
    RQ_INT(kNold, "geox_Shell_numExch_series", r.noldGeom.Get_geox_Shell_numExch_series),
    RQ_INT(kNold, "geox_Shell_numExch_parallel", r.noldGeom.Get_geox_Shell_numExch_parallel),
    RQ_REAL(kNold, "geox_Shell_dia", r.noldGeom.Get_geox_Shell_dia),
    RQ_REAL(kNold, "geox_Shell_LargeKShelldia", r.noldGeom.Get_geox_Shell_LargeKShelldia),
    RQ_REAL(kNold, "geox_Tube_outsidedia_lowfinrootdia", r.noldGeom.Get_geox_Tube_outsidedia_lowfinrootdia),
    RQ_REAL(kNold, "geox_Tube_wallthick", r.noldGeom.Get_geox_Tube_wallthick),
    RQ_REAL(kNold, "geox_Tube_pitch", r.noldGeom.Get_geox_Tube_pitch),
    RQ_REAL(kNold, "geox_Tube_outsidedia", r.noldGeom.Get_geox_Tube_outsidedia),
    RQ_REAL(kNold, "geox_Tube_length", r.noldGeom.Get_geox_Tube_length),
    RQ_REAL(kNold, "geox_Tube_lengtheffect", r.noldGeom.Get_geox_Tube_lengtheffect),
    RQ_INT(kNold, "geox_Bundle_numtubepasses", r.noldGeom.Get_geox_Bundle_numtubepasses),
    RQ_INT(kNold, "geox_Bundle_numtubes", r.noldGeom.Get_geox_Bundle_numtubes),
    RQ_LETTERS("geox_Shell_type_frontendhead_letter", r.noldGeom.Get_geox_Shell_type_frontendhead, 2),
    RQ_LETTERS("geox_Shell_type_shell_letter", r.noldGeom.Get_geox_Shell_type_shell, 2),
    RQ_LETTERS("geox_Shell_type_rearendhead_letter", r.noldGeom.Get_geox_Shell_type_rearendhead, 2),
    RQ_LETTERS("geox_Shell_type_TEMA", r.noldGeom.Get_geox_Shell_type_TEMA, 4),

    RQ_INT(kPirk, "cont_numoferrors", r.pirkCont.Get_cont_numoferrors),
    RQ_INT(kPirk, "cont_numofwarnings", r.pirkCont.Get_cont_numofwarnings),
    RQ_INT(kPirk, "cont_convdesignflags", r.pirkCont.Get_cont_convdesignflags),
    RQ_INT(kPirk, "cont_bestdesignnumber", r.pirkCont.Get_cont_bestdesignnumber),
    RQ_INT(kPirk, "geox_numdatapts", r.pirkGeox.Get_geox_numdatapts),
    RQ_REAL(kPirk, "geox_tot_ht_trs_SA", r.pirkGeox.Get_geox_tot_ht_trs_SA),
    RQ_INT(kPirk, "geox_numExchinParallel", r.pirkGeox.Get_geox_numExchinParallel),
    RQ_REAL(kPirk, "geox_ExchWidth", r.pirkGeox.Get_geox_ExchWidth),
    RQ_REAL(kPirk, "geox_EffectWidth", r.pirkGeox.Get_geox_EffectWidth),
    RQ_REAL(kPirk, "geox_ExchDepth", r.pirkGeox.Get_geox_ExchDepth),
    RQ_REAL(kPirk, "geox_Exch1EffectLength", r.pirkGeox.Get_geox_Exch1EffectLength),
    RQ_REAL(kPirk, "geox_maxLen", r.pirkGeox.Get_geox_maxLen),
    RQ_REAL(kPirk, "geox_maxWidth", r.pirkGeox.Get_geox_maxWidth),
    RQ_REAL(kPirk, "geox_maxDepth", r.pirkGeox.Get_geox_maxDepth),
    RQ_REAL(kPirk, "geox_ExchLength", r.pirkGeox.Get_geox_ExchLength),
    RQ_REAL(kPirk, "geox_ExchVolume", r.pirkGeox.Get_geox_ExchVolume),
    RQ_INT(kPirk, "altd_designnum", r.pirkAltd.Get_altd_designnum),
    RQ_REAL(kPirk, "altd_ExchWt_empty", r.pirkAltd.Get_altd_ExchWt_empty),
    RQ_REAL(kPirk, "altd_ExchWt_fullwater", r.pirkAltd.Get_altd_ExchWt_fullwater),
    RQ_REAL(kPirk, "altd_ExchWt_oper", r.pirkAltd.Get_altd_ExchWt_oper),
};

#undef RQ_INT
#undef RQ_REAL
#undef RQ_LETTERS

bool KnownKind(int kind) { return kind == kNold || kind == kPirk; }

const Value* FindValue(int kind, const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const Value& value : kValues) {
        // Both the kind and the exact, case-sensitive name must match; the kind decides which of
        // the two geox_numdatapts rows is meant.
        if (value.kind == kind && std::strcmp(value.name, name) == 0) {
            return &value;
        }
    }
    return nullptr;
}

// Copies the text and its zero when they fit; otherwise as much as fits
// before a zero, and READQUIB_ERROR_BUFFER. The buffer is not null when its
// size is not 0.
int CopyText(const char* text, std::size_t length, char* buffer, std::size_t size)
{
    // Without room for even the zero nothing is written; the check also keeps `size - 1` below
    // from wrapping around.
    if (size == 0) {
        return READQUIB_ERROR_BUFFER;
    }
    // One byte is kept for the zero. With size 4, a text of length 3 is copied whole and gives
    // READQUIB_OK, while one of length 5 is cut to 3 characters and gives READQUIB_ERROR_BUFFER.
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return copied == length ? READQUIB_OK : READQUIB_ERROR_BUFFER;
}

// The rules by which the C++ result objects open their file: mode "r", and
// a folder counts as a file that cannot be opened.
std::FILE* OpenResultFile(const char* path)
{
    std::FILE* stream = std::fopen(path, "r");
#if !defined(_WIN32)
    struct stat status;
    // On POSIX systems fopen with mode "r" can succeed on a folder, and only later reads fail.
    // Closing it here turns that into the null that Open reports as READQUIB_ERROR_OPEN.
    if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
    }
#endif
    return stream;
}

// Owns the stream for the length of Open and closes it on every way out, exceptions included.
// Copying is deleted because two owners would close the stream twice. The stream must not be null,
// as fclose does not accept that.
class StreamCloser {
public:
    explicit StreamCloser(std::FILE* stream) : stream_(stream) {}
    ~StreamCloser() { std::fclose(stream_); }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

private:
    std::FILE* stream_;
};

// The section loads in the order of the C++ result objects' own loads.
void LoadSections(Result& result, std::FILE* stream)
{
    if (result.kind == kNold) {
        // Both loads share one stream, and nothing here rewinds it between them.
        result.foundDiagnostics = result.noldDiag.LoadQUIBNOLDData(stream);
        result.foundGeom = result.noldGeom.LoadQUIBNOLDData(stream);
        return;
    }
    result.foundCont = result.pirkCont.LoadQUIBPIRKData(stream);
    result.foundGeox = result.pirkGeox.LoadQUIBPIRKData(stream);
    // Starts at 0, so the ALTD load is skipped if the getter leaves the number unwritten.
    int bestDesign = 0;
    result.pirkCont.Get_cont_bestdesignnumber(bestDesign);
    // The ALTD section is read for one design, the best one named by CONT, so CONT must be loaded
    // first. Without a positive number foundAltd stays false.
    if (bestDesign > 0) {
        result.foundAltd = result.pirkAltd.LoadQUIBPIRKData(stream, bestDesign);
    }
}

int Open(const char* path, int kind, int messages, readquib_result** out)
{
    if (out == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *out = nullptr;
    // `*out` is already null at this point, so the caller holds no stale handle after any of the
    // failures that follow.
    if (path == nullptr || !KnownKind(kind) ||
        (messages != READQUIB_MESSAGES_PRINT && messages != READQUIB_MESSAGES_SILENT &&
         messages != READQUIB_MESSAGES_CAPTURE)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    std::FILE* stream = OpenResultFile(path);
    if (stream == nullptr) {
        return READQUIB_ERROR_OPEN;
    }
    // Set up before the handle is allocated, so the stream is closed even when `new` throws.
    StreamCloser closer(stream);
    Result* result = new Result;
    result->kind = kind;
    try {
        // Messages go straight to standard output in this mode, and the handle's `messages` stays
        // empty.
        if (messages == READQUIB_MESSAGES_PRINT) {
            LoadSections(*result, stream);
        } else {
            // Lives only in this block, around the load. Standard output belongs to the whole
            // process, so what other threads print there meanwhile is affected as well.
            readquib_c::StdoutRedirect redirect(messages == READQUIB_MESSAGES_SILENT
                                                    ? readquib_c::StdoutRedirect::Target::NullDevice
                                                    : readquib_c::StdoutRedirect::Target::Capture);
            // The load is not run without a working redirection, since its messages would then
            // reach the caller's output. This is a plain return that the handler below does not
            // see, so the handle is deleted here.
            if (!redirect.Active()) {
                delete result;
                return READQUIB_ERROR_MESSAGES;
            }
            LoadSections(*result, stream);
            // Taken after the load, when its messages are complete; in silent mode too, the handle
            // keeps whatever Finish returns.
            result->messages = redirect.Finish();
        }
    } catch (...) {
        // The handle has not been given out yet, so nobody else could free it. Guarded turns the
        // rethrown exception into a status.
        delete result;
        throw;
    }
    *out = result;
    return READQUIB_OK;
}

// Runs the body and turns any exception into a status.
template <typename Body>
int Guarded(Body body)
{
    // An exception must not pass into a C caller. The handler for std::bad_alloc stands first
    // because the general one would otherwise take it too, and running out of memory could not be
    // told from an internal error.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return READQUIB_ERROR_MEMORY;
    } catch (...) {
        return READQUIB_ERROR_INTERNAL;
    }
}

}  // namespace

extern "C" {

int readquib_open(const char* path, int kind, int messages, readquib_result** result)
{
    return Guarded([&] { return Open(path, kind, messages, result); });
}

void readquib_close(readquib_result* result)
{
    // Null is accepted, as delete does nothing with it.
    delete result;
}

int readquib_kind(const readquib_result* result, int* kind)
{
    if (result == nullptr || kind == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *kind = result->kind;
    return READQUIB_OK;
}

int readquib_section_found(const readquib_result* result, const char* block_code, int* found)
{
    if (result == nullptr || block_code == nullptr || found == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    // The flag is a pointer to a member, so one static table serves every handle; it is applied to
    // the handle only when a row matches.
    struct Section {
        int kind;
        const char* code;
        bool readquib_result::*flag;
    };
    static const Section kSections[] = {
        {kNold, "DIAGNOSTICS", &readquib_result::foundDiagnostics},
        {kNold, "GEOM", &readquib_result::foundGeom},
        {kPirk, "CONT", &readquib_result::foundCont},
        {kPirk, "GEOX", &readquib_result::foundGeox},
        {kPirk, "ALTD", &readquib_result::foundAltd},
    };
    for (const Section& section : kSections) {
        // The kind is compared too, so asking a NOLD handle for "CONT" ends in
        // READQUIB_ERROR_NAME, while a section of the right kind that was not found gives
        // READQUIB_OK with `*found` 0.
        if (section.kind == result->kind && std::strcmp(section.code, block_code) == 0) {
            *found = result->*section.flag ? 1 : 0;
            return READQUIB_OK;
        }
    }
    return READQUIB_ERROR_NAME;
}

int readquib_value_count(int kind)
{
    int count = 0;
    for (const Value& value : kValues) {
        // An unknown kind matches no row and gives 0, not an error.
        count += value.kind == kind ? 1 : 0;
    }
    return count;
}

int readquib_value_name(int kind, int index, char* name, size_t name_size)
{
    if (!KnownKind(kind) || name == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    int seen = 0;
    for (const Value& value : kValues) {
        // `seen` goes up only on rows of the asked kind, because the second test is skipped for
        // the others. Index 0 of PIRK thus passes over the 22 NOLD rows and gives
        // "cont_numoferrors". A negative index, or one at or past the count, matches no row and
        // ends in READQUIB_ERROR_NAME.
        if (value.kind == kind && seen++ == index) {
            return CopyText(value.name, std::strlen(value.name), name, name_size);
        }
    }
    return READQUIB_ERROR_NAME;
}

int readquib_value_type(int kind, const char* name)
{
    const Value* value = FindValue(kind, name);
    // A null or unknown name gives 0 in place of a type.
    return value != nullptr ? value->type : 0;
}

int readquib_get_int(const readquib_result* result, const char* name, int* value)
{
    if (result == nullptr || name == nullptr || value == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const Value* entry = FindValue(result->kind, name);
    if (entry == nullptr) {
        return READQUIB_ERROR_NAME;
    }
    // Keeps the call below from going through a null pointer, since only integer rows have an
    // `integer` getter.
    if (entry->type != READQUIB_TYPE_INTEGER) {
        return READQUIB_ERROR_TYPE;
    }
    // The C++ getters only read; they are not declared const.
    entry->integer(const_cast<readquib_result&>(*result), *value);
    return READQUIB_OK;
}

int readquib_get_double(const readquib_result* result, const char* name, double* value, char* unit,
                        size_t unit_size)
{
    // The unit may be left out, but only as null together with size 0.
    if (result == nullptr || name == nullptr || value == nullptr || (unit == nullptr && unit_size != 0)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const Value* entry = FindValue(result->kind, name);
    if (entry == nullptr) {
        return READQUIB_ERROR_NAME;
    }
    if (entry->type != READQUIB_TYPE_REAL) {
        return READQUIB_ERROR_TYPE;
    }
    // Zeroed, so the unit is an empty text if the getter writes none.
    char text[8] = {};
    entry->real(const_cast<readquib_result&>(*result), *value, text);
    if (unit == nullptr) {
        return READQUIB_OK;
    }
    // The value has been handed over by now, so READQUIB_ERROR_BUFFER here speaks only of a unit
    // cut short.
    return CopyText(text, std::strlen(text), unit, unit_size);
}

int readquib_get_letters(const readquib_result* result, const char* name, char* letters,
                         size_t letters_size, int* known)
{
    if (result == nullptr || name == nullptr || letters == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const Value* entry = FindValue(result->kind, name);
    if (entry == nullptr) {
        return READQUIB_ERROR_NAME;
    }
    if (entry->type != READQUIB_TYPE_LETTERS) {
        return READQUIB_ERROR_TYPE;
    }
    char text[8] = {};
    // Whether the letters are known is reported through `known` and does not change the status.
    const bool isKnown = entry->letters(const_cast<readquib_result&>(*result), text);
    if (known != nullptr) {
        *known = isKnown ? 1 : 0;
    }
    // The length comes from the table row and not from the text, so the buffer size needed does
    // not depend on the file: 2 bytes for a single letter, 4 for the TEMA designation.
    return CopyText(text, entry->lettersBytes - 1, letters, letters_size);
}

int readquib_messages(const readquib_result* result, char* text, size_t text_size, size_t* length)
{
    if (result == nullptr || (text == nullptr && text_size != 0)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    // Set before the copy, so a call with a null text and size 0 learns the length, and a second
    // call can bring a buffer of that length plus 1 for the zero.
    if (length != nullptr) {
        *length = result->messages.size();
    }
    if (text == nullptr) {
        return READQUIB_OK;
    }
    // Copied by size and not up to the first zero, so a zero byte inside the captured output does
    // not end the text early.
    return CopyText(result->messages.data(), result->messages.size(), text, text_size);
}

const char* readquib_status_text(int status)
{
    // Each text is a string literal: it stays valid for the whole run and must not be freed. A
    // number outside the list still gets a text, never null.
    switch (status) {
    case READQUIB_OK: return "no error";
    case READQUIB_ERROR_ARGUMENT: return "invalid argument";
    case READQUIB_ERROR_OPEN: return "the file cannot be opened";
    case READQUIB_ERROR_NAME: return "no value or section of that name for this kind of file";
    case READQUIB_ERROR_TYPE: return "the value has another type";
    case READQUIB_ERROR_BUFFER: return "the buffer is too small";
    case READQUIB_ERROR_MEMORY: return "out of memory";
    case READQUIB_ERROR_MESSAGES: return "standard output cannot be redirected";
    case READQUIB_ERROR_INTERNAL: return "internal error";
    default: return "unknown status";
    }
}

}  // extern "C"
