// The C functions of one file: open, states, statuses and getters.
#include <string.h>

#include "Catalogue.h"
#include "Guard.h"
#include "Platform.h"
#include "Result.h"
#include "Text.h"

using namespace readquib_c;

namespace {

// Why the calling thread's last open failed.
thread_local char t_errorText[kReasonSize];

// Open refuses any other number before it allocates or reads anything.
bool KnownMessages(int messages)
{
    return messages == READQUIB_MESSAGES_PRINT || messages == READQUIB_MESSAGES_SILENT ||
           messages == READQUIB_MESSAGES_CAPTURE;
}

// Undoes the two steps of Open in reverse. The handle is built in place on memory from Allocate,
// so its destructor is called by hand and the memory then goes back through Release; a plain
// delete would not match that allocation.
void Destroy(readquib_result* result)
{
    result->~readquib_result();
    Release(result);
}

// `read(result)` reads the file into a fresh result, as ReadInto does;
// `hasPath` is false for a null path, which is refused as a bad argument.
template <typename Read>
int Open(int kind, int messages, readquib_result** out, Read read, bool hasPath = true)
{
    // Cleared before any check, so a call refused for its arguments leaves an empty text and not
    // the reason of an earlier open on this thread.
    t_errorText[0] = '\0';
    if (out == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *out = nullptr;
    // The caller's handle is already null here and stays null on every failure below, so passing
    // it to readquib_close does no harm. READQUIB_KIND_AUTO is accepted beside the kinds of the
    // catalogue.
    if (!hasPath || (kind != READQUIB_KIND_AUTO && !KnownKind(kind)) || !KnownMessages(messages)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    void* storage = Allocate(sizeof(readquib_result));
    if (storage == nullptr) {
        CopyOut("out of memory", 13, t_errorText, sizeof t_errorText);
        return READQUIB_ERROR_MEMORY;
    }
    readquib_result* result = new (storage, InPlace{}) readquib_result;
    // An exception out of the read comes back as READQUIB_ERROR_MEMORY, so the handle is still
    // destroyed below and does not leak.
    const int status = Guarded([&] { return read(*result); });
    if (status != READQUIB_OK) {
        // An exception leaves the read no chance to write its reason, so the text is set here, 13
        // being its length without the zero. For any other status the text stays as the read left
        // it.
        if (status == READQUIB_ERROR_MEMORY) {
            CopyOut("out of memory", 13, t_errorText, sizeof t_errorText);
        }
        Destroy(result);
        return status;
    }
    *out = result;
    return READQUIB_OK;
}

// The named value of the handle's kind and type, or a status.
int Lookup(const readquib_result* result, const char* name, int type, const ValueEntry** value)
{
    if (result == nullptr || name == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *value = FindValue(result->kind, name);
    if (*value == nullptr) {
        return READQUIB_ERROR_NAME;
    }
    // The type must match exactly: an integer value asked for through readquib_get_double ends in
    // READQUIB_ERROR_TYPE, without conversion. The getters rely on this check, since they call the
    // entry's function pointer for their type without testing it for null.
    return (*value)->info.type == type ? READQUIB_OK : READQUIB_ERROR_TYPE;
}

// The status a getter returns for a value's state.
int StatusOfState(int state)
{
    // Every state but these two counts as success, so a new state that means a missing value needs
    // a case of its own here.
    switch (state) {
    case READQUIB_VALUE_NOT_FOUND: return READQUIB_NOT_FOUND;
    case READQUIB_VALUE_NOT_HELD: return READQUIB_NOT_HELD;
    default: return READQUIB_OK;
    }
}

readquib_result& Mutable(const readquib_result* result)
{
    // The C++ getters only read; they are not declared const.
    return const_cast<readquib_result&>(*result);
}

// A text of a handle for a caller's buffer: its length when asked for, and
// the text itself unless the caller only asks for the length (NULL and 0).
int HandOutText(const char* text, size_t textLength, char* buffer, size_t size, size_t* length)
{
    // A null buffer is accepted only with size 0, which is the way to ask for the length alone.
    if (buffer == nullptr && size != 0) {
        return READQUIB_ERROR_ARGUMENT;
    }
    // Written before the copy, so a caller whose buffer turns out too small still learns the full
    // length.
    if (length != nullptr) {
        *length = textLength;
    }
    if (buffer == nullptr) {
        return READQUIB_OK;
    }
    return CopyOut(text != nullptr ? text : "", textLength, buffer, size);
}

}  // namespace

extern "C" {

int readquib_open(const char* path, int kind, int messages, readquib_result** result)
{
    // Capturing by reference is sound because Open runs the body before it returns. With a null
    // path Open returns before it runs the body, so ReadInto does not see that null, which it
    // would take as standard input.
    return Open(
        kind, messages, result,
        [&](readquib_result& into) { return ReadInto(into, path, kind, messages, t_errorText); },
        path != nullptr);
}

int readquib_open_utf16(const uint16_t* path, int kind, int messages, readquib_result** result)
{
    return Open(
        kind, messages, result,
        [&](readquib_result& into) { return ReadIntoUtf16(into, path, kind, messages, t_errorText); },
        path != nullptr);
}

int readquib_open_stdin(int kind, int messages, readquib_result** result)
{
    // The null path tells ReadInto to read standard input; hasPath keeps its default of true, so
    // Open does not refuse it.
    return Open(kind, messages, result,
                [&](readquib_result& into) { return ReadInto(into, nullptr, kind, messages, t_errorText); });
}

const char* readquib_error_text(void)
{
    // The pointer leads to the thread's own buffer: the next open or readquib_tell_kind on the
    // same thread overwrites it, and another thread sees its own text. Copy it to keep it.
    return t_errorText;
}

void readquib_close(readquib_result* result)
{
    if (result != nullptr) {
        Destroy(result);
    }
}

int readquib_tell_kind(const char* path, int* kind)
{
    // Shares the error text with the opens, so it is cleared in the same way before the arguments
    // are checked.
    t_errorText[0] = '\0';
    if (path == nullptr || kind == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    return TellKindOfPath(path, kind, t_errorText);
}

int readquib_kind(const readquib_result* result, int* kind)
{
    if (result == nullptr || kind == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *kind = result->kind;
    return READQUIB_OK;
}

int readquib_file_status(const readquib_result* result, int* status)
{
    if (result == nullptr || status == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *status = result->status;
    return READQUIB_OK;
}

int readquib_problems(const readquib_result* result, char* text, size_t text_size, size_t* length)
{
    if (result == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    return HandOutText(result->problems, result->problemsLength, text, text_size, length);
}

int readquib_section_state(const readquib_result* result, const char* block_code, int* state)
{
    if (result == nullptr || block_code == nullptr || state == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    // The code is looked up among the sections of the handle's own kind, so a code that belongs
    // only to the other kind gives READQUIB_ERROR_NAME.
    const int index = SectionIndex(result->kind, block_code);
    if (index < 0) {
        return READQUIB_ERROR_NAME;
    }
    *state = SectionState(*result, index);
    return READQUIB_OK;
}

int readquib_section_found(const readquib_result* result, const char* block_code, int* found)
{
    int state = 0;
    // A null `found` is passed on as a null state, so readquib_section_state refuses it as a bad
    // argument and the write below is not reached.
    const int status = readquib_section_state(result, block_code, found != nullptr ? &state : nullptr);
    if (status == READQUIB_OK) {
        *found = state == READQUIB_SECTION_ENDED || state == READQUIB_SECTION_UNTERMINATED ? 1 : 0;
    }
    return status;
}

int readquib_value_state(const readquib_result* result, const char* name, int* state)
{
    if (result == nullptr || name == nullptr || state == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const ValueEntry* value = FindValue(result->kind, name);
    if (value == nullptr) {
        return READQUIB_ERROR_NAME;
    }
    *state = ValueState(*result, *value);
    return READQUIB_OK;
}

int readquib_get_int(const readquib_result* result, const char* name, int* value)
{
    const ValueEntry* entry = nullptr;
    if (value == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const int status = Lookup(result, name, READQUIB_TYPE_INTEGER, &entry);
    if (status != READQUIB_OK) {
        return status;
    }
    // The getter's bool is dropped; the status comes from ValueState, which tells a value that was
    // not found from one that is not held.
    entry->integer(Mutable(result), *value);
    return StatusOfState(ValueState(*result, *entry));
}

int readquib_get_double(const readquib_result* result, const char* name, double* value, char* unit,
                        size_t unit_size)
{
    const ValueEntry* entry = nullptr;
    if (value == nullptr || (unit == nullptr && unit_size != 0)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const int status = Lookup(result, name, READQUIB_TYPE_REAL, &entry);
    if (status != READQUIB_OK) {
        return status;
    }
    // Zeroed, so strlen below finds an end even when the getter writes no unit.
    char text[8] = {};
    entry->real(Mutable(result), *value, text);
    // A null unit skips the copy and counts as not cut, so a caller may leave the unit out.
    const bool cut = unit != nullptr && CopyOut(text, strlen(text), unit, unit_size) != READQUIB_OK;
    // That the value was not read matters more than a unit cut short.
    const int state = StatusOfState(ValueState(*result, *entry));
    return state != READQUIB_OK ? state : cut ? READQUIB_ERROR_BUFFER : READQUIB_OK;
}

int readquib_get_letters(const readquib_result* result, const char* name, char* letters, size_t letters_size,
                         int* known)
{
    const ValueEntry* entry = nullptr;
    if (letters == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    const int status = Lookup(result, name, READQUIB_TYPE_LETTERS, &entry);
    if (status != READQUIB_OK) {
        return status;
    }
    char text[8] = {};
    const bool isKnown = entry->letters(Mutable(result), text);
    if (known != nullptr) {
        *known = isKnown ? 1 : 0;
    }
    const bool cut = CopyOut(text, strlen(text), letters, letters_size) != READQUIB_OK;
    const int state = StatusOfState(ValueState(*result, *entry));
    // The same order as in readquib_get_double: a value not found whose buffer is also too small
    // gives READQUIB_NOT_FOUND, not READQUIB_ERROR_BUFFER.
    return state != READQUIB_OK ? state : cut ? READQUIB_ERROR_BUFFER : READQUIB_OK;
}

int readquib_messages(const readquib_result* result, char* text, size_t text_size, size_t* length)
{
    if (result == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    return HandOutText(result->messages, result->messagesLength, text, text_size, length);
}

}  // extern "C"
