// The catalogue of values and sections, expanded from src/catalogue/ for
// the C interface: names, types, units, labels, sections, positions and the
// getter that reads each value.
#ifndef READQUIB_C_CATALOGUE_H
#define READQUIB_C_CATALOGUE_H

#include "ReadQUIBUtilC.h"

struct readquib_result;

namespace readquib_c {

struct ValueEntry {
    int kind;
    int sectionIndex;  // in its kind's reading order
    readquib_value_info info;
    int position;  // the highest token position it needs; kComputed: see ValueState
    const char* field;  // the section object's field ("" for the TEMA designation)
    bool (*integer)(readquib_result&, int&);
    bool (*real)(readquib_result&, double&, char*);
    bool (*letters)(readquib_result&, char*);
};

constexpr int kComputed = -1;

bool KnownKind(int kind);
int ValueCount(int kind);
// Entry `index` of a kind, or null.
const ValueEntry* ValueAt(int kind, int index);
// The named value of a kind, or null; `index` receives its index.
const ValueEntry* FindValue(int kind, const char* name, int* index = nullptr);

int SectionCount(int kind);
const char* SectionCode(int kind, int index);
// Index of a block code among a kind's sections, or -1.
int SectionIndex(int kind, const char* code);
// Index of the ALTD section for PIRK, -1 for NOLD: the section of the best
// design.
int DesignSectionIndex(int kind);

// The reason of a file that tells no kind: "no DIAGNOSTICS, GEOM, CONT or
// GEOX marker", from the catalogue's sections.
const char* NoKindMarker();

}  // namespace readquib_c

#endif
