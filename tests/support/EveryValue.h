// Every value a result object hands out, walked in the catalogue's order, so
// that a test or a fuzz harness that looks at all of them never lists the
// getters by hand. Header-only, for the tests and the fuzz harnesses alike.
#ifndef READQUIB_TESTS_SUPPORT_EVERYVALUE_H
#define READQUIB_TESTS_SUPPORT_EVERYVALUE_H

#include <cstring>
#include <type_traits>

#include "ReadQUIBUtil.h"

namespace readquib_test {

// What the getter writes into a buffer that held kUntouched in every byte.
constexpr char kUntouched = '?';
constexpr int kTextBufferSize = 8;

namespace every_value_detail {
template <typename Result>
constexpr bool kIsNold = std::is_same_v<Result, CQUIBNOLDINTOUTObj>;
}  // namespace every_value_detail

// Calls, for each value of `result` (a CQUIBNOLDINTOUTObj or a
// CQUIBPIRKINTOUTObj), one of
//   visit.Integer(name, result, value)
//   visit.Real(name, result, value, unitWritten, unitExpected)
//   visit.Letters(name, result, textWritten)
// where `result` is the getter's flag and the written buffers are
// kTextBufferSize bytes that held kUntouched before the call.
template <typename Result, typename Visitor>
void ForEveryValue(Result& result, Visitor& visit)
{
    constexpr bool nold = every_value_detail::kIsNold<Result>;
#define READQUIB_EVERY_VALUE_KIND_NOLD nold
#define READQUIB_EVERY_VALUE_KIND_PIRK !nold
#define READQUIB_EVERY_VALUE_INTEGER(member, getter, name, unit) \
    {                                                            \
        int value = 0;                                           \
        const bool flag = result.member.getter(value);           \
        visit.Integer(name, flag, value);                        \
    }
#define READQUIB_EVERY_VALUE_REAL(member, getter, name, unit)    \
    {                                                            \
        double value = 0.0;                                      \
        char written[kTextBufferSize];                           \
        std::memset(written, kUntouched, sizeof written);        \
        const bool flag = result.member.getter(value, written);  \
        visit.Real(name, flag, value, written, unit);            \
    }
#define READQUIB_EVERY_VALUE_LETTERS(member, getter, name, unit) \
    {                                                            \
        char written[kTextBufferSize];                           \
        std::memset(written, kUntouched, sizeof written);        \
        const bool flag = result.member.getter(written);         \
        visit.Letters(name, flag, written);                      \
    }
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    if constexpr (READQUIB_EVERY_VALUE_KIND_##kind) {                                     \
        READQUIB_EVERY_VALUE_##type(member, getter, name, unit)                           \
    }
#include "../../src/catalogue/Values.def"
#undef READQUIB_EVERY_VALUE_KIND_NOLD
#undef READQUIB_EVERY_VALUE_KIND_PIRK
#undef READQUIB_EVERY_VALUE_INTEGER
#undef READQUIB_EVERY_VALUE_REAL
#undef READQUIB_EVERY_VALUE_LETTERS
}

}  // namespace readquib_test

#endif
