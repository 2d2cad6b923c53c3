// One read INTOUT file behind the C interface: the section objects of both
// kinds, what the read made of each section, and the texts the handle owns.
#ifndef READQUIB_C_RESULT_H
#define READQUIB_C_RESULT_H

#include <stddef.h>
#include <stdint.h>

#include "ReadQUIBUtil.h"
#include "ReadQUIBUtilC.h"
#include "read/ReadPath.h"

// Members are named KIND_member after the catalogue's kind and member
// columns, so that its rows name them.
struct readquib_result {
    readquib_result();
    ~readquib_result();
    readquib_result(const readquib_result&) = delete;
    readquib_result& operator=(const readquib_result&) = delete;

    int kind = 0;
    int status = READQUIB_FILE_ERROR;
    readquib::ReadReport report;
    char* problems = nullptr;  // lines; null when none
    size_t problemsLength = 0;
    char* messages = nullptr;  // captured; null when none
    size_t messagesLength = 0;

    CQUIBNOLDINTOUTObj_DIAG NOLD_diag;
    CQUIBNOLDINTOUTObj_GEOX NOLD_geox;
    CQUIBPIRKINTOUTObj_CONT PIRK_cont;
    CQUIBPIRKINTOUTObj_GEOX PIRK_geox;
    CQUIBPIRKINTOUTObj_ALTD PIRK_altd;
};

namespace readquib_c {

struct ValueEntry;

// Why a read failed, for readquib_error_text and a table's problems.
constexpr size_t kReasonSize = 160;

// Reads `path` (null: standard input) into a freshly constructed result.
// READQUIB_OK (the result then has its kind, status and problems),
// READQUIB_ERROR_OPEN or READQUIB_ERROR_KIND with `reason` (the result is
// not read), or READQUIB_ERROR_MEMORY.
int ReadInto(readquib_result& result, const char* path, int kind, int messages, char* reason);

// The token positions of its section a value was read or computed from, as bits.
uint64_t TokensOf(const readquib_result& result, const ValueEntry& value);

// As ReadInto, for a UTF-16 path (null: standard input). A name with an
// unpaired surrogate is not opened: READQUIB_ERROR_OPEN.
int ReadIntoUtf16(readquib_result& result, const uint16_t* path, int kind, int messages, char* reason);

// What became of a value of the result's kind (READQUIB_VALUE_).
int ValueState(const readquib_result& result, const ValueEntry& value);

// What the read made of section `index` of the result's kind (READQUIB_SECTION_).
int SectionState(const readquib_result& result, int index);

// The kind rule on an open path, as readquib_tell_kind gives it.
int TellKindOfPath(const char* path, int* kind, char* reason);

}  // namespace readquib_c

#endif
