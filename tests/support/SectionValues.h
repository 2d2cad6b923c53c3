// Every value of one section object, in the catalogue's order, for walkers
// that must build without the C++ standard library (the MSVC-mode host test
// and the differential's dump program).
#ifndef READQUIB_TESTS_SUPPORT_SECTIONVALUES_H
#define READQUIB_TESTS_SUPPORT_SECTIONVALUES_H

#include "ReadQUIBUtil.h"

namespace readquib_test {

namespace section_values_detail {
template <typename A, typename B>
struct IsSame {
    static constexpr bool value = false;
};
template <typename A>
struct IsSame<A, A> {
    static constexpr bool value = true;
};
}  // namespace section_values_detail

// Calls, for each value that `section` hands out, one of
//   visit.Integer(section, &Section::getter, name)
//   visit.Real(section, &Section::getter, name, unit)
//   visit.Letters(section, &Section::getter, name)
// with the getter's name and the unit text the catalogue gives it.
template <typename Section, typename Visitor>
void ForEachValueOf(Section& section, Visitor& visit)
{
#define READQUIB_VALUE(kind, code, member, getter, name, type, unit, label, position, field, conversion) \
    if constexpr (section_values_detail::IsSame<Section, decltype(CQUIB##kind##INTOUTObj::member)>::value) { \
        READQUIB_VISIT_##type(getter, name, unit);                                                      \
    }
#define READQUIB_VISIT_INTEGER(getter, name, unit) visit.Integer(section, &Section::getter, #getter)
#define READQUIB_VISIT_REAL(getter, name, unit) visit.Real(section, &Section::getter, #getter, unit)
#define READQUIB_VISIT_LETTERS(getter, name, unit) visit.Letters(section, &Section::getter, #getter)
#include "catalogue/Values.def"
#undef READQUIB_VISIT_INTEGER
#undef READQUIB_VISIT_REAL
#undef READQUIB_VISIT_LETTERS
}

}  // namespace readquib_test

#endif
