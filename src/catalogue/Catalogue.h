// The catalogue (Values.def, Sections.def) as the library's own code sees it:
// constexpr tables of the values and sections, the traits of each section
// class, and the checks that tie the rows together. The section loads, the
// getters and the read path take every position, unit, conversion, load
// order and design rule from here.
#ifndef READQUIB_CATALOGUE_CATALOGUE_H
#define READQUIB_CATALOGUE_CATALOGUE_H

#include <stdint.h>

#include "ReadQUIBUtil.h"
#include "intout/TokenArray.h"
#include "read/ReadPath.h"

namespace readquib {
namespace catalogue {

enum Type { kTypeINTEGER, kTypeREAL, kTypeLETTERS };
enum Conversion { kConvertINTEGER, kConvertFLOATING, kConvertTRUNCATED, kConvertNONE };
enum Read { kReadONCE, kReadDESIGN };

// The position of a value that the load does not read but computes.
constexpr int kComputed = -1;
constexpr int COMPUTED = kComputed;

// One value or input row of Values.def.
struct Row {
    Kind kind;
    const char* section;
    const char* field;
    const char* name;  // "" for an input row
    Type type;
    const char* unit;
    int position;
    Conversion conversion;
};

constexpr Row kRows[] = {
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    {kKind##kind, #section, #field, name, kType##type, unit, position, kConvert##conversion},
#define READQUIB_INPUT(kind, section, member, field, conversion, position)                              \
    {kKind##kind, #section, #field, "", kConvert##conversion == kConvertFLOATING ? kTypeREAL : kTypeINTEGER, \
     "", position, kConvert##conversion},
#include "catalogue/Values.def"
};

// One row of Sections.def.
struct SectionRow {
    Kind kind;
    const char* code;
    Read read;
    bool tellsKind;
};

constexpr SectionRow kSections[] = {
#define READQUIB_SECTION(kind, code, member, read, tellsKind) {kKind##kind, #code, kRead##read, tellsKind},
#include "catalogue/Sections.def"
};

constexpr bool SameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A section's index in its kind's reading order, or -1.
constexpr int SectionIndex(Kind kind, const char* code)
{
    int index = 0;
    for (const SectionRow& section : kSections) {
        if (section.kind == kind) {
            if (SameText(section.code, code)) {
                return index;
            }
            ++index;
        }
    }
    return -1;
}

constexpr int SectionCount(Kind kind)
{
    int count = 0;
    for (const SectionRow& section : kSections) {
        count += section.kind == kind ? 1 : 0;
    }
    return count;
}

constexpr bool IsRead(const Row& row) { return row.conversion != kConvertNONE; }

// Tokens a section's load keeps: one past the highest position it reads.
constexpr uint64_t KeptTokens(Kind kind, const char* code)
{
    uint64_t kept = 0;
    for (const Row& row : kRows) {
        if (row.kind == kind && SameText(row.section, code) && IsRead(row) &&
            static_cast<uint64_t>(row.position) + 1 > kept) {
            kept = static_cast<uint64_t>(row.position) + 1;
        }
    }
    return kept;
}

// The position the load reads a field of a section from, or -1.
constexpr int PositionOf(Kind kind, const char* code, const char* field)
{
    for (const Row& row : kRows) {
        if (row.kind == kind && SameText(row.section, code) && IsRead(row) && SameText(row.field, field)) {
            return row.position;
        }
    }
    return -1;
}

// Every row belongs to a section of its kind; a read row has a position and
// a field of its own; no two read rows of a section share a position; a
// computed value is a REAL one, not read; a letter sits where its code does,
// and the designation where the last of its codes does.
constexpr bool RowsHold()
{
    for (const Row& row : kRows) {
        if (SectionIndex(row.kind, row.section) < 0) {
            return false;
        }
        if (row.position == kComputed) {
            if (IsRead(row) || row.type != kTypeREAL) {
                return false;
            }
            continue;
        }
        if (row.position < 0) {
            return false;
        }
        if (IsRead(row)) {
            if (row.type == kTypeLETTERS || row.field[0] == '\0' ||
                (row.type == kTypeREAL) != (row.conversion == kConvertFLOATING)) {
                return false;
            }
            for (const Row& other : kRows) {
                if (&other != &row && other.kind == row.kind && SameText(other.section, row.section) &&
                    IsRead(other) && (other.position == row.position || SameText(other.field, row.field))) {
                    return false;
                }
            }
        } else if (row.type == kTypeLETTERS) {
            if (row.field[0] != '\0') {
                if (PositionOf(row.kind, row.section, row.field) != row.position) {
                    return false;
                }
            } else {
                int last = -1;
                for (const Row& letter : kRows) {
                    if (letter.type == kTypeLETTERS && letter.kind == row.kind &&
                        SameText(letter.section, row.section) && letter.field[0] != '\0' && letter.position > last) {
                        last = letter.position;
                    }
                }
                if (last != row.position) {
                    return false;
                }
            }
        } else {
            return false;
        }
    }
    return true;
}
static_assert(RowsHold(), "a row of Values.def contradicts another or its section");

constexpr bool SectionsHold()
{
    for (const SectionRow& section : kSections) {
        if (KeptTokens(section.kind, section.code) > TokenArray::kCapacity ||
            SectionIndex(section.kind, section.code) >= kMostSections) {
            return false;
        }
    }
    return true;
}
static_assert(SectionsHold(), "a section reads beyond what a token list keeps, or a kind has too many sections");

// What a section class is: its kind, block code, place in the reading order,
// read rule and the tokens its load keeps.
template <typename Section>
struct SectionOf;

#define READQUIB_SECTION(kind, code, member, read, tellsKind)                      \
    template <>                                                                   \
    struct SectionOf<decltype(CQUIB##kind##INTOUTObj::member)> {                  \
        static constexpr Kind kKind = kKind##kind;                                \
        static constexpr const char* kCode = #code;                               \
        static constexpr Read kRead = kRead##read;                                \
        static constexpr int kIndex = SectionIndex(kKind##kind, #code);           \
        static constexpr uint64_t kKept = KeptTokens(kKind##kind, #code);         \
    };
#include "catalogue/Sections.def"

// The design search of the section class that a DESIGN section is read into.
template <typename Section>
struct DesignOf;

#define READQUIB_SECTION(kind, code, member, read, tellsKind)
#define READQUIB_DESIGN(kind, wantedMember, wantedGetter, foundMember, foundGetter)               \
    template <>                                                                                  \
    struct DesignOf<decltype(CQUIB##kind##INTOUTObj::foundMember)> {                             \
        using Wanted = decltype(CQUIB##kind##INTOUTObj::wantedMember);                           \
        using Found = decltype(CQUIB##kind##INTOUTObj::foundMember);                             \
        static constexpr bool (Wanted::*kWanted)(int&) = &Wanted::wantedGetter;                   \
        static constexpr bool (Found::*kFound)(int&) = &Found::foundGetter;                       \
    };
#include "catalogue/Sections.def"

template <typename A, typename B>
struct IsSame {
    static constexpr bool value = false;
};
template <typename A>
struct IsSame<A, A> {
    static constexpr bool value = true;
};
template <typename T>
struct Bare {
    using type = T;
};
template <typename T>
struct Bare<T&> {
    using type = T;
};

// Whether `Self` (a section object's type, maybe a reference) is `Section`.
template <typename Self, typename Section>
constexpr bool kIsSection = IsSame<typename Bare<Self>::type, Section>::value;

}  // namespace catalogue
}  // namespace readquib

// The section class of each kind and block code, for definitions that must
// name it (the getters); each is checked against the class of its member.
#define READQUIB_CLASS_NOLD_DIAGNOSTICS CQUIBNOLDINTOUTObj_DIAG
#define READQUIB_CLASS_NOLD_GEOM CQUIBNOLDINTOUTObj_GEOX
#define READQUIB_CLASS_PIRK_CONT CQUIBPIRKINTOUTObj_CONT
#define READQUIB_CLASS_PIRK_GEOX CQUIBPIRKINTOUTObj_GEOX
#define READQUIB_CLASS_PIRK_ALTD CQUIBPIRKINTOUTObj_ALTD

#define READQUIB_SECTION(kind, code, member, read, tellsKind)                                          \
    static_assert(readquib::catalogue::IsSame<READQUIB_CLASS_##kind##_##code,                          \
                                              decltype(CQUIB##kind##INTOUTObj::member)>::value,        \
                  "READQUIB_CLASS_" #kind "_" #code " is not the class of " #member);
#include "catalogue/Sections.def"

#endif
