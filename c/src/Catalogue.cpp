/*
 * Builds one constant table of values from catalogue/Values.def and answers the C interface's
 * questions about it and about the section rows in kSections. A caller names a kind of file and
 * then an index or a name; the functions in readquib_c walk the rows of that kind, and the extern
 * "C" functions turn the outcome into a status code, a null pointer, -1 or 0. Indexes count from
 * zero within one kind, in table order, so an index found by name can be handed back to ask for
 * the same value. The tables are constant, so calls need no set order.
 */
#include "Catalogue.h"

#include <string.h>

#include "Result.h"
#include "Text.h"
#include "catalogue/Catalogue.h"

namespace readquib_c {

namespace {

using readquib::catalogue::kSections;
using readquib::catalogue::SectionRow;

// The catalogue's kinds are the C interface's kind numbers.
static_assert(readquib::kKindNOLD == READQUIB_KIND_NOLD && readquib::kKindPIRK == READQUIB_KIND_PIRK,
              "kind numbers");

// Usable in constant expressions. The cast does not check kind, so callers pass a number already
// known to be a kind.
constexpr int IndexInKind(int kind, const char* code)
{
    return readquib::catalogue::SectionIndex(static_cast<readquib::Kind>(kind), code);
}

// The getter of each type, as a captureless function; the others null.
#define READQUIB_GETTERS_INTEGER(kind, member, getter) \
    [](readquib_result& r, int& v) { return r.kind##_##member.getter(v); }, nullptr, nullptr
// Each of the three macros fills the same three slots in the order integer, real, letters, which
// must match the last members of ValueEntry. The pasting builds a member name of readquib_result:
// kind NOLD with member diag gives r.NOLD_diag.
#define READQUIB_GETTERS_REAL(kind, member, getter) \
    nullptr, [](readquib_result& r, double& v, char* u) { return r.kind##_##member.getter(v, u); }, nullptr
#define READQUIB_GETTERS_LETTERS(kind, member, getter) \
    nullptr, nullptr, [](readquib_result& r, char* t) { return r.kind##_##member.getter(t); }

constexpr int COMPUTED = kComputed;

// One row for each READQUIB_VALUE line of Values.def. The type column picks both the
// READQUIB_TYPE_ constant and the getter macro, so the two cannot disagree. The conversion column
// is accepted but not stored.
const ValueEntry kValues[] = {
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    {READQUIB_KIND_##kind, IndexInKind(READQUIB_KIND_##kind, #section),                           \
     {name, label, unit, #section, READQUIB_TYPE_##type}, position, #field,                       \
     READQUIB_GETTERS_##type(kind, member, getter)},
#include "catalogue/Values.def"
};

#undef READQUIB_GETTERS_INTEGER
#undef READQUIB_GETTERS_REAL
#undef READQUIB_GETTERS_LETTERS

constexpr size_t kValueRows = sizeof kValues / sizeof kValues[0];

// Every kind's values stand together, in catalogue order.
int FirstOfKind(int kind)
{
    for (size_t i = 0; i < kValueRows; ++i) {
        if (kValues[i].kind == kind) {
            return static_cast<int>(i);
        }
    }
    // ValueAt does not get here: a kind without rows has a count of 0, which already rules out
    // every index.
    return -1;
}

// "no DIAGNOSTICS, GEOM, CONT or GEOX marker": the sections whose marker
// tells a file's kind, as the catalogue names them, for every layer's one
// text of a file that tells none.
struct MarkerText {
    // Holds the terminating zero too. The text is made in a constant expression, so one that
    // outgrew the array would stop the build.
    char text[160];
};

constexpr MarkerText MakeNoKindMarker()
{
    // Zero-filled, which is what terminates the text: add copies characters without their final
    // zero.
    MarkerText out{};
    int at = 0;
    const auto add = [&out, &at](const char* text) {
        while (*text != '\0') {
            out.text[at++] = *text++;
        }
    };
    // Counted beforehand, because the second pass must know which section is the last to put " or
    // " before it.
    int count = 0;
    for (const SectionRow& section : kSections) {
        count += section.tellsKind ? 1 : 0;
    }
    add("no ");
    int seen = 0;
    for (const SectionRow& section : kSections) {
        if (section.tellsKind) {
            // With four sections, seen runs 0, 1, 2, 3 and the separators are nothing, ", ", ", "
            // and " or ". A single section gets none, as seen == 0 is tested first.
            add(seen == 0 ? "" : seen == count - 1 ? " or " : ", ");
            add(section.code);
            ++seen;
        }
    }
    add(" marker");
    return out;
}

constexpr MarkerText kNoKindMarker = MakeNoKindMarker();

}  // namespace

const char* NoKindMarker()
{
    return kNoKindMarker.text;
}

bool KnownKind(int kind)
{
    return kind == READQUIB_KIND_NOLD || kind == READQUIB_KIND_PIRK;
}

int ValueCount(int kind)
{
    int count = 0;
    for (const ValueEntry& value : kValues) {
        count += value.kind == kind ? 1 : 0;
    }
    return count;
}

const ValueEntry* ValueAt(int kind, int index)
{
    if (!KnownKind(kind) || index < 0 || index >= ValueCount(kind)) {
        return nullptr;
    }
    // Plain addition works only while the rows of a kind stand together in Values.def; a row of
    // another kind among them would shift the later indexes.
    return &kValues[FirstOfKind(kind) + index];
}

// The name must match exactly, case included. On success index, which may be null, receives the
// position ValueAt takes; on failure it is left untouched.
const ValueEntry* FindValue(int kind, const char* name, int* index)
{
    if (name == nullptr || !KnownKind(kind)) {
        return nullptr;
    }
    int seen = 0;
    for (const ValueEntry& value : kValues) {
        if (value.kind != kind) {
            continue;
        }
        if (strcmp(value.info.name, name) == 0) {
            if (index != nullptr) {
                *index = seen;
            }
            return &value;
        }
        ++seen;
    }
    return nullptr;
}

int SectionCount(int kind)
{
    return readquib::catalogue::SectionCount(static_cast<readquib::Kind>(kind));
}

const char* SectionCode(int kind, int index)
{
    int seen = 0;
    for (const SectionRow& section : kSections) {
        // The && keeps seen from advancing on rows of another kind. For index 1 the first matching
        // row compares 0, the second compares 1 and is returned. A negative index matches nothing.
        if (section.kind == kind && seen++ == index) {
            return section.code;
        }
    }
    return nullptr;
}

int SectionIndex(int kind, const char* code)
{
    return code != nullptr && KnownKind(kind) ? IndexInKind(kind, code) : -1;
}

// Gives the first section of the kind that is read as a design, or -1 when the kind has none.
int DesignSectionIndex(int kind)
{
    for (const SectionRow& section : kSections) {
        if (section.kind == kind && section.read == readquib::catalogue::kReadDESIGN) {
            return IndexInKind(kind, section.code);
        }
    }
    return -1;
}

}  // namespace readquib_c

using namespace readquib_c;

extern "C" {

int readquib_value_count(int kind)
{
    return ValueCount(kind);
}

int readquib_value_info_at(int kind, int index, readquib_value_info* info)
{
    const ValueEntry* value = ValueAt(kind, index);
    // On an error info is left as it was.
    if (value == nullptr || info == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *info = value->info;
    return READQUIB_OK;
}

int readquib_value_name(int kind, int index, char* name, size_t name_size)
{
    const ValueEntry* value = ValueAt(kind, index);
    // A null name is accepted only together with a size of 0.
    if (value == nullptr || (name == nullptr && name_size != 0)) {
        return READQUIB_ERROR_ARGUMENT;
    }
    return CopyOut(value->info.name, strlen(value->info.name), name, name_size);
}

// Gives 0 for a null or unknown name and for an unknown kind.
int readquib_value_type(int kind, const char* name)
{
    const ValueEntry* value = FindValue(kind, name);
    return value != nullptr ? value->info.type : 0;
}

int readquib_value_index(int kind, const char* name)
{
    int index = -1;
    return FindValue(kind, name, &index) != nullptr ? index : -1;
}

int readquib_section_count(int kind)
{
    return KnownKind(kind) ? SectionCount(kind) : 0;
}

const char* readquib_section_code(int kind, int index)
{
    return KnownKind(kind) && index >= 0 ? SectionCode(kind, index) : nullptr;
}

const char* readquib_kind_name(int kind)
{
    switch (kind) {
    case READQUIB_KIND_NOLD: return "nold";
    case READQUIB_KIND_PIRK: return "pirk";
    default: return nullptr;
    }
}

// An unknown number gives null here and in the other name functions, while readquib_status_text
// falls back to a text.
const char* readquib_file_status_name(int status)
{
    switch (status) {
    case READQUIB_FILE_OK: return "ok";
    case READQUIB_FILE_WARNING: return "warning";
    case READQUIB_FILE_ERROR: return "error";
    default: return nullptr;
    }
}

const char* readquib_section_state_name(int state)
{
    switch (state) {
    case READQUIB_SECTION_NOT_FOUND: return "not found";
    case READQUIB_SECTION_ENDED: return "ended";
    case READQUIB_SECTION_UNTERMINATED: return "unterminated";
    case READQUIB_SECTION_NOT_READ: return "not read";
    case READQUIB_SECTION_OTHER_DESIGN: return "other design";
    default: return nullptr;
    }
}

const char* readquib_value_state_name(int state)
{
    switch (state) {
    case READQUIB_VALUE_READ: return "read";
    case READQUIB_VALUE_NOT_FOUND: return "section not found";
    case READQUIB_VALUE_NOT_HELD: return "position not held";
    case READQUIB_VALUE_NO_LETTER: return "no letter";
    case READQUIB_VALUE_NO_ROW: return "no row";
    case READQUIB_VALUE_NOT_WHOLE: return "token not read whole";
    default: return nullptr;
    }
}

int readquib_kind_from_name(const char* name, int* kind)
{
    if (name == nullptr || kind == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    // Relies on the kinds being consecutive numbers, each with a lower-case name in
    // readquib_kind_name.
    for (int candidate = READQUIB_KIND_NOLD; candidate <= READQUIB_KIND_PIRK; ++candidate) {
        const char* known = readquib_kind_name(candidate);
        size_t i = 0;
        // Setting bit 0x20 turns a capital into its small letter: 'N' is 0x4E and becomes 0x6E,
        // 'n'. The end of name becomes 0x20, a space, which equals no letter of a known name, so
        // the loop stops there.
        while (known[i] != '\0' && (name[i] | 0x20) == known[i]) {
            ++i;
        }
        // Both must end together: "nol" leaves a 'd' in known, "noldx" leaves an 'x' in name, and
        // neither is accepted.
        if (known[i] == '\0' && name[i] == '\0') {
            *kind = candidate;
            return READQUIB_OK;
        }
    }
    return READQUIB_ERROR_ARGUMENT;
}

const char* readquib_status_text(int status)
{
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
    case READQUIB_ERROR_KIND: return readquib_c::NoKindMarker();
    case READQUIB_NOT_FOUND: return "the value's section was not found";
    case READQUIB_NOT_HELD: return "the section ended before the value's position";
    default: return "unknown status";
    }
}

}  // extern "C"
