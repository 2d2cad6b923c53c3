// The numeric getters of every section class, one per INTEGER and REAL row
// of the catalogue: each hands out the row's field, and a REAL one writes
// the row's unit text. The letter getters are in shell_and_tube/TemaLetters.cpp.
#include "ReadQUIBUtil.h"
#include "catalogue/Catalogue.h"
#include "frame/HandOut.h"

using namespace readquib;

#define READQUIB_GETTER_INTEGER(cls, getter, field, unit) \
    bool cls::getter(int& value) { return HandOut(field, value); }
#define READQUIB_GETTER_REAL(cls, getter, field, unit) \
    bool cls::getter(double& value, char* unit_) { return HandOut(field, value, unit_, unit); }
#define READQUIB_GETTER_LETTERS(cls, getter, field, unit)
#define READQUIB_GETTER(type, cls, getter, field, unit) READQUIB_GETTER_##type(cls, getter, field, unit)
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    READQUIB_GETTER(type, READQUIB_CLASS_##kind##_##section, getter, field, unit)
#include "catalogue/Values.def"
