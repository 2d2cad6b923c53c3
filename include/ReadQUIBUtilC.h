/* ReadQUIBUtilC: the results of NOLD (shell-and-tube) and PIRK (plate-fin)
 * INTOUT files through a plain C interface, for hosts in any language
 * (C, C#, VBA, Python with ctypes, ...). Companion library of ReadQUIBUtil:
 * libReadQUIBUtilC.so on Linux, ReadQUIBUtilC.dll on Windows. It carries its
 * own copy of the library's reader, so it needs no other library beside it.
 *
 * One file:
 *   readquib_result* result = NULL;
 *   if (readquib_open("run.intout", READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT,
 *                     &result) == READQUIB_OK) {
 *       double length; char unit[4];
 *       if (readquib_get_double(result, "geox_Tube_length", &length, unit,
 *                               sizeof unit) == READQUIB_OK) { ... }
 *       readquib_close(result);
 *   }
 *
 * Many files, read on the library's own threads into typed columns:
 *   readquib_table* table = NULL;
 *   readquib_read_table(paths, count, READQUIB_KIND_AUTO, 0, NULL, NULL, &table);
 *   const double* lengths = readquib_table_reals(table, READQUIB_KIND_NOLD, index);
 *   const int* states = readquib_table_value_states(table, READQUIB_KIND_NOLD, index);
 *   readquib_table_free(table);
 *
 * Every function returns a status (READQUIB_OK or another READQUIB_ code)
 * unless said otherwise; none lets an exception out, and an out-of-memory
 * failure gives READQUIB_ERROR_MEMORY. Every buffer comes with its size in
 * bytes: nothing is written past it, and a text that does not fit is cut to
 * size - 1 characters and a zero, with READQUIB_ERROR_BUFFER. Texts returned
 * as const char* belong to the library (static, or living as long as the
 * handle or table they come from).
 *
 * Paths are the bytes of the name on POSIX systems and UTF-8 on Windows.
 * The functions ending in _utf16 take them as UTF-16 instead, as Windows
 * and .NET hold them (const uint16_t*, zero-terminated, on every platform):
 * Windows opens the file by that wide name, other systems by its UTF-8
 * form. A name with an unpaired surrogate has neither form: its file
 * cannot be opened (READQUIB_ERROR_OPEN, "the file name is not UTF-16").
 *
 * Values are named in the catalogue (readquib_value_count, readquib_value_info):
 * the C++ getter's name without "Get_" ("geox_Tube_length" for
 * Get_geox_Tube_length); the letter forms of the three type codes add
 * "_letter"; "geox_Shell_type_TEMA" is the three letters. The same names,
 * in the same order, are the readquib tool's and the Python package's.
 *
 * readquib_value_info_at lists every value of a kind with its type, unit,
 * section and label; docs/outputs.md documents them.
 *
 * Honest values: a value is READQUIB_VALUE_READ only when its section was
 * found and held its position (for the exchanger length and volume: every
 * position the computation used; for the altd_ values: the ALTD section of
 * the best design itself). Otherwise the getters still write what the C++
 * getter gives (0 for a value never read) but return READQUIB_NOT_FOUND or
 * READQUIB_NOT_HELD, and a table's state column says so.
 *
 * A file's status: READQUIB_FILE_ERROR when it cannot be read as an INTOUT
 * file (cannot be opened, a folder, kind not told, or none of its kind's
 * sections found), READQUIB_FILE_WARNING when a section is missing, ends
 * without its end marker, ends before the positions of some of its values,
 * or the best design's weights are not there, or a value's token was not
 * read whole (READQUIB_VALUE_NOT_WHOLE: 'GEOM position 48: "0.60960D+01"
 * read as 0.6096'), READQUIB_FILE_OK otherwise.
 * Its problems are texts, one per line.
 *
 * Messages: the library's progress messages go, per thread and per read, to
 * standard output (PRINT, as the C++ classes print them), nowhere (SILENT) or
 * into the result (CAPTURE). No file descriptor is touched, reads on other
 * threads are not affected, and reads run in parallel.
 *
 * A handle or table may be read from several threads at once; it is freed by
 * one thread, once. The functions use the platform's C calling convention
 * (cdecl, named as READQUIBUTILC_CALL, whatever default the host compiles
 * with) and plain int, double, size_t, char* and uint16_t* arguments, so C#
 * can declare them with DllImport (as csharp/ReadQUIBUtil.cs does) and VBA
 * with Declare PtrSafe. A progress callback of the host's is declared
 * READQUIBUTILC_CALL too.
 */
#ifndef READQUIBUTILC_H
#define READQUIBUTILC_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(READQUIBUTILC_BUILDING)
#    define READQUIBUTILC_API __declspec(dllexport)
#  else
#    define READQUIBUTILC_API __declspec(dllimport)
#  endif
#else
#  define READQUIBUTILC_API __attribute__((visibility("default")))
#endif

/* The calling convention of every function and of the progress callback,
 * named so that a host built with another default (/Gv, /Gz) still calls and
 * links them; a callback of the host's is declared with it too. Nothing
 * outside Windows. */
#if defined(_WIN32)
#  define READQUIBUTILC_CALL __cdecl
#else
#  define READQUIBUTILC_CALL
#endif

/* The layout of the structures is the DLL's, 8-byte packing, whatever
 * packing the host builds with (/Zp4, or a #pragma pack around this
 * include). */
#pragma pack(push, 8)

#ifdef __cplusplus
extern "C" {
#endif

/* Status results. */
#define READQUIB_OK 0
#define READQUIB_ERROR_ARGUMENT 1 /* a null pointer, an unknown kind, mode or index */
#define READQUIB_ERROR_OPEN 2     /* the file cannot be opened for reading (or is a folder) */
#define READQUIB_ERROR_NAME 3     /* no value or section of that name for this kind */
#define READQUIB_ERROR_TYPE 4     /* the value is read by another of the getters */
#define READQUIB_ERROR_BUFFER 5   /* a text did not fit its buffer and was cut */
#define READQUIB_ERROR_MEMORY 6   /* out of memory */
#define READQUIB_ERROR_MESSAGES 7 /* no longer returned: messages need no redirection */
#define READQUIB_ERROR_INTERNAL 8 /* any other failure inside the library */
#define READQUIB_ERROR_KIND 9     /* READQUIB_KIND_AUTO, and the file has no section marker of either kind */
#define READQUIB_NOT_FOUND 10     /* the value's section was not found: the value was not read */
#define READQUIB_NOT_HELD 11      /* the section ended before the value's position: not read */

/* Kinds of INTOUT file. */
#define READQUIB_KIND_AUTO 0 /* told by the file: its first DIAGNOSTICS, GEOM, CONT or GEOX marker */
#define READQUIB_KIND_NOLD 1 /* shell-and-tube: DIAGNOSTICS, GEOM */
#define READQUIB_KIND_PIRK 2 /* plate-fin: CONT, GEOX, ALTD of the best design */

/* What becomes of the progress messages the library prints while it reads. */
#define READQUIB_MESSAGES_PRINT 0   /* standard output, as the C++ classes print them */
#define READQUIB_MESSAGES_SILENT 1  /* dropped */
#define READQUIB_MESSAGES_CAPTURE 2 /* kept with the result: readquib_messages */

/* Types of value, and the getter that reads each. */
#define READQUIB_TYPE_INTEGER 1 /* readquib_get_int */
#define READQUIB_TYPE_REAL 2    /* readquib_get_double, with a unit text */
#define READQUIB_TYPE_LETTERS 3 /* readquib_get_letters, with the known-code flag */

/* A file's status. */
#define READQUIB_FILE_OK 0
#define READQUIB_FILE_WARNING 1
#define READQUIB_FILE_ERROR 2

/* What the read made of a section. */
#define READQUIB_SECTION_NOT_FOUND 0    /* searched for, not found */
#define READQUIB_SECTION_ENDED 1        /* found, up to its end marker */
#define READQUIB_SECTION_UNTERMINATED 2 /* found, but the file ended before its end marker */
#define READQUIB_SECTION_NOT_READ 3     /* not searched for: ALTD when the best design is 0 or
                                           negative, every section of an unreadable file */
#define READQUIB_SECTION_OTHER_DESIGN 4 /* ALTD: only sections of other designs found */

/* What became of one value. */
#define READQUIB_VALUE_READ 0
#define READQUIB_VALUE_NOT_FOUND 1 /* its section was not found (or not read) */
#define READQUIB_VALUE_NOT_HELD 2  /* its section ended before its position */
#define READQUIB_VALUE_NO_LETTER 3 /* letters: a code without a letter (a default letter stands in) */
#define READQUIB_VALUE_NO_ROW 4    /* tables: the file is of the other kind, or unreadable */
#define READQUIB_VALUE_NOT_WHOLE 5 /* read, but its token has characters the conversion did not
                                      take (a D exponent, a decimal comma, an overflow field of
                                      stars, trailing letters) or no number at all (a blank
                                      field, read as 0): the value is the library's, as
                                      for READ, and a problem names the token; the getters
                                      return READQUIB_OK */

/* ------------------------------------------------------------ catalogue */

/* One entry of the catalogue of values. */
typedef struct readquib_value_info {
    const char* name;    /* "geox_Tube_length" */
    const char* label;   /* "Tube length" */
    const char* unit;    /* "M", "M2", "M3", "kg", or "" */
    const char* section; /* block code: "GEOM" */
    int type;            /* READQUIB_TYPE_ */
} readquib_value_info;

/* Number of values of a kind; 0 for an unknown kind. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_count(int kind);

/* Entry `index` (0 to count - 1) of a kind, in the order of every output. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_info_at(int kind, int index, readquib_value_info* info);

/* Name number `index` of a kind, with its zero. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_name(int kind, int index, char* name, size_t name_size);

/* Type of a named value (READQUIB_TYPE_); 0 for a name the kind lacks. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_type(int kind, const char* name);

/* Index of a named value in its kind's catalogue, or -1. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_index(int kind, const char* name);

/* Number of sections of a kind, and their block codes in reading order. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_section_count(int kind);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_section_code(int kind, int index); /* NULL when out of range */

/* Names of kinds, statuses and states, as every output writes them:
 * "nold"/"pirk"; "ok"/"warning"/"error"; "not found"/"ended"/"unterminated"/
 * "not read"/"other design"; "read"/"section not found"/"position not held"/
 * "no letter"/"no row"/"token not read whole". NULL for an unknown code. */
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_kind_name(int kind);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_file_status_name(int status);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_section_state_name(int state);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_value_state_name(int state);

/* The kind of a name: "nold" or "pirk" in any case. READQUIB_ERROR_ARGUMENT
 * for any other text. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_kind_from_name(const char* name, int* kind);

/* The kind rule: the kind the file itself tells by its first DIAGNOSTICS or
 * GEOM (NOLD), CONT or GEOX (PIRK) start marker, read as the library reads
 * lines (a 0x1A byte ends the input). READQUIB_ERROR_KIND when it has none,
 * READQUIB_ERROR_OPEN when it cannot be opened. A pipe is consumed. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_tell_kind(const char* path, int* kind);

/* ------------------------------------------------------------ one file */

/* One read INTOUT file. */
typedef struct readquib_result readquib_result;

/* Reads the file at `path` as `kind` (READQUIB_KIND_AUTO: as the file tells)
 * and stores a new handle in *result (NULL on failure: READQUIB_ERROR_OPEN,
 * READQUIB_ERROR_KIND; readquib_error_text says why). A file that opens but
 * lacks its sections still gives a handle, with READQUIB_FILE_ERROR. A pipe
 * or FIFO is read once: when its kind is to be told, it is copied to a
 * temporary file first, at most 256 MiB of it; a longer stream (a device
 * without end) gives READQUIB_ERROR_OPEN, and so does a read that fails. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_open(const char* path, int kind, int messages,
                                                       readquib_result** result);

/* As readquib_open, for a UTF-16 path. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_open_utf16(const uint16_t* path, int kind, int messages,
                                                             readquib_result** result);

/* As readquib_open, for the data on standard input (read once, to its end,
 * through a temporary copy of at most 256 MiB). */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_open_stdin(int kind, int messages, readquib_result** result);

/* Why the calling thread's last readquib_open, readquib_open_utf16,
 * readquib_open_stdin or readquib_tell_kind failed
 * ("No such file or directory", "is a directory", "no DIAGNOSTICS, GEOM,
 * CONT or GEOX marker"); "" after a success. */
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_error_text(void);

/* Frees the handle; NULL is allowed. */
READQUIBUTILC_API void READQUIBUTILC_CALL readquib_close(readquib_result* result);

/* The kind the handle was read as (READQUIB_KIND_NOLD or _PIRK). */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_kind(const readquib_result* result, int* kind);

/* The file's status (READQUIB_FILE_) and its problems, one per line ("" when
 * none): "GEOM section not found", "GEOM section ends without its end
 * marker", "GEOM section too short for 4 values", "no ALTD section of the
 * best design 3; the last one read is of design 2"; for an error the reason,
 * "no DIAGNOSTICS section, so GEOM was not read". *length, when not NULL, receives
 * the text's length without its zero; `text` may be NULL when text_size is
 * 0. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_file_status(const readquib_result* result, int* status);
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_problems(const readquib_result* result, char* text,
                                                           size_t text_size, size_t* length);

/* What the read made of the section of a block code (READQUIB_SECTION_). */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_section_state(const readquib_result* result,
                                                                const char* block_code, int* state);

/* Whether the section was found (ENDED or UNTERMINATED); for ALTD, the
 * section of the best design. *found is 1 or 0. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_section_found(const readquib_result* result,
                                                                const char* block_code, int* found);

/* What became of a named value (READQUIB_VALUE_). */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_value_state(const readquib_result* result, const char* name,
                                                              int* state);

/* An integer value: READQUIB_OK when read, else READQUIB_NOT_FOUND or
 * READQUIB_NOT_HELD (with the number the C++ getter gives). For a value not
 * read, those come first: a unit or letters buffer that is too small then
 * gets what fits, and the status still says the value was not read. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_get_int(const readquib_result* result, const char* name,
                                                          int* value);

/* A real value and its unit text ("M", "M2", "M3" or "kg"; 3 bytes hold
 * every one); statuses as readquib_get_int. `unit` may be NULL when
 * unit_size is 0. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_get_double(const readquib_result* result, const char* name,
                                                             double* value, char* unit, size_t unit_size);

/* The letters of a type code, or the three of the TEMA designation, with
 * their zero (2 bytes, 4 for geox_Shell_type_TEMA). *known is 1 when every
 * code has a letter, 0 when a default letter stands in; `known` may be NULL.
 * Statuses as readquib_get_int. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_get_letters(const readquib_result* result, const char* name,
                                                              char* letters, size_t letters_size, int* known);

/* The progress messages captured during the read (empty unless it was read
 * with READQUIB_MESSAGES_CAPTURE); `length` as for readquib_problems. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_messages(const readquib_result* result, char* text,
                                                           size_t text_size, size_t* length);

/* ------------------------------------------------------------ many files */

/* The values of many files in typed columns, one row per path, in order. */
typedef struct readquib_table readquib_table;

/* Called on the calling thread, now and then and once at the end, while
 * readquib_read_table works: `done` of `count` files are read. */
typedef void (READQUIBUTILC_CALL *readquib_progress)(void* context, size_t done, size_t count);

/* Reads `count` files (a NULL path reads standard input) as `kind`
 * (READQUIB_KIND_AUTO: each as it tells) on `jobs` threads (0: one per
 * processor the process may use), messages dropped. Every path gets a row,
 * readable or not; *table is NULL only on READQUIB_ERROR_ARGUMENT or
 * READQUIB_ERROR_MEMORY. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_read_table(const char* const* paths, size_t count, int kind,
                                                             int jobs, readquib_progress progress,
                                                             void* progress_context, readquib_table** table);

/* As readquib_read_table, for UTF-16 paths. */
READQUIBUTILC_API int READQUIBUTILC_CALL readquib_read_table_utf16(const uint16_t* const* paths, size_t count, int kind,
                                                                   int jobs, readquib_progress progress,
                                                                   void* progress_context, readquib_table** table);

/* Frees the table; NULL is allowed. */
READQUIBUTILC_API void READQUIBUTILC_CALL readquib_table_free(readquib_table* table);

/* Number of rows. */
READQUIBUTILC_API size_t READQUIBUTILC_CALL readquib_table_rows(const readquib_table* table);

/* Per row: its kind (0 when not told), its status (READQUIB_FILE_) and its
 * problems (one per line, "" when none; for an error, the reason). */
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_kinds(const readquib_table* table);
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_statuses(const readquib_table* table);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_table_problems(const readquib_table* table, size_t row);

/* Per row, the status readquib_open gives for its file: READQUIB_OK when
 * the file was read (whatever its READQUIB_FILE_ status), READQUIB_ERROR_OPEN
 * when it cannot be opened or is a folder, READQUIB_ERROR_KIND when its kind
 * is not told. (Memory running out for any row gives no table.) */
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_read_statuses(const readquib_table* table);

/* Per row, the state of section `index` of `kind` (READQUIB_SECTION_;
 * READQUIB_SECTION_NOT_READ for rows of the other kind). NULL for an unknown
 * kind or index. */
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_section_states(const readquib_table* table,
                                                                              int kind, int index);

/* Per row, the state of value `index` of `kind` (READQUIB_VALUE_), and its
 * value: integers, reals, or letters as `letters_width` (4) bytes per row,
 * each zero-terminated. A column of another type is NULL. The number is
 * the C++ getter's wherever the row is of that kind, 0 elsewhere. */
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_value_states(const readquib_table* table, int kind,
                                                                            int index);
READQUIBUTILC_API const int* READQUIBUTILC_CALL readquib_table_integers(const readquib_table* table, int kind,
                                                                        int index);
READQUIBUTILC_API const double* READQUIBUTILC_CALL readquib_table_reals(const readquib_table* table, int kind,
                                                                        int index);
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_table_letters(const readquib_table* table, int kind,
                                                                        int index, size_t* letters_width);

/* ------------------------------------------------------------ statuses */

/* A short English text for a status; never NULL, owned by the library. */
READQUIBUTILC_API const char* READQUIBUTILC_CALL readquib_status_text(int status);

#ifdef __cplusplus
}
#endif

#pragma pack(pop)

#endif
