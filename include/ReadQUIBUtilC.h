/* ReadQUIBUtilC: the results of NOLD (shell-and-tube) and PIRK (plate-fin)
 * INTOUT files through a plain C interface, for hosts in any language
 * (C, C#, VBA, Python with ctypes, ...). Companion library of ReadQUIBUtil:
 * libReadQUIBUtilC.so on Linux, ReadQUIBUtilC.dll on Windows.
 *
 * Use:
 *   readquib_result* result = NULL;
 *   int status = readquib_open("run.intout", READQUIB_KIND_NOLD,
 *                              READQUIB_MESSAGES_SILENT, &result);
 *   if (status == READQUIB_OK) {
 *       double length; char unit[8];
 *       readquib_get_double(result, "geox_Tube_length", &length, unit, sizeof unit);
 *       readquib_close(result);
 *   }
 *
 * Every function returns a status (READQUIB_OK or a READQUIB_ERROR_ code)
 * unless said otherwise; none lets an exception out, and an out-of-memory
 * failure gives READQUIB_ERROR_MEMORY. Every buffer comes with its size in
 * bytes: nothing is written past it, and a text that does not fit is cut to
 * size - 1 characters and a zero, with READQUIB_ERROR_BUFFER.
 *
 * Values are looked up by a stable name: the name of the C++ getter without
 * "Get_" ("geox_Tube_length" for Get_geox_Tube_length), as the readquib tool
 * names them too; the letter forms of the three type codes add "_letter".
 * readquib_value_count and readquib_value_name list the names of a kind,
 * readquib_value_type tells which getter reads a name:
 *
 *   NOLD  integers: diag_numofwarnings diag_numoffatalerrors geox_numdatapts
 *                   geox_Shell_type_frontendhead geox_Shell_type_shell
 *                   geox_Shell_type_rearendhead geox_Shell_numExch_series
 *                   geox_Shell_numExch_parallel geox_Bundle_numtubepasses
 *                   geox_Bundle_numtubes
 *         reals "M": geox_Shell_dia geox_Shell_LargeKShelldia
 *                   geox_Tube_outsidedia_lowfinrootdia geox_Tube_wallthick
 *                   geox_Tube_pitch geox_Tube_outsidedia geox_Tube_length
 *                   geox_Tube_lengtheffect
 *         letters:  geox_Shell_type_frontendhead_letter
 *                   geox_Shell_type_shell_letter
 *                   geox_Shell_type_rearendhead_letter  (1 letter each)
 *                   geox_Shell_type_TEMA                (3 letters)
 *   PIRK  integers: cont_numoferrors cont_numofwarnings cont_convdesignflags
 *                   cont_bestdesignnumber geox_numdatapts
 *                   geox_numExchinParallel altd_designnum
 *         reals:    geox_tot_ht_trs_SA "M2", geox_ExchVolume "M3",
 *                   geox_ExchWidth geox_EffectWidth geox_ExchDepth
 *                   geox_Exch1EffectLength geox_maxLen geox_maxWidth
 *                   geox_maxDepth geox_ExchLength "M",
 *                   altd_ExchWt_empty altd_ExchWt_fullwater
 *                   altd_ExchWt_oper "kg"
 *
 * Values are handed out exactly as the file gives them; a value that no
 * section supplied reads as 0 (readquib_section_found tells which sections
 * were found). When the best design's ALTD section is not found, the altd_
 * values are those of the last ALTD section read, altd_designnum included.
 * A handle may be read from several threads at once; it is freed by one
 * thread, once, with readquib_close.
 *
 * The functions use the platform's C calling convention (cdecl, the only one
 * of 64-bit Windows) and plain int, double, size_t and char* arguments, so
 * C# can declare them with DllImport and VBA with Declare PtrSafe.
 */
#ifndef READQUIBUTILC_H
#define READQUIBUTILC_H

#include <stddef.h>

#if defined(_WIN32)
#  if defined(READQUIBUTILC_BUILDING)
#    define READQUIBUTILC_API __declspec(dllexport)
#  else
#    define READQUIBUTILC_API __declspec(dllimport)
#  endif
#else
#  define READQUIBUTILC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status results. */
#define READQUIB_OK 0
#define READQUIB_ERROR_ARGUMENT 1 /* a null pointer, an unknown kind or message mode */
#define READQUIB_ERROR_OPEN 2     /* the file cannot be opened for reading (or is a folder) */
#define READQUIB_ERROR_NAME 3     /* no value or section of that name for this kind */
#define READQUIB_ERROR_TYPE 4     /* the value is read by another of the getters */
#define READQUIB_ERROR_BUFFER 5   /* a text did not fit its buffer and was cut */
#define READQUIB_ERROR_MEMORY 6   /* out of memory */
#define READQUIB_ERROR_MESSAGES 7 /* standard output could not be redirected */
#define READQUIB_ERROR_INTERNAL 8 /* any other failure inside the library */

/* Kinds of INTOUT file. */
#define READQUIB_KIND_NOLD 1 /* shell-and-tube: DIAGNOSTICS, GEOM */
#define READQUIB_KIND_PIRK 2 /* plate-fin: CONT, GEOX, ALTD of the best design */

/* What becomes of the progress messages the library prints while it reads. */
#define READQUIB_MESSAGES_PRINT 0   /* left on standard output, as the C++ classes do */
#define READQUIB_MESSAGES_SILENT 1  /* dropped */
#define READQUIB_MESSAGES_CAPTURE 2 /* kept with the result: readquib_messages */

/* Types of value, and the getter that reads each. */
#define READQUIB_TYPE_INTEGER 1 /* readquib_get_int */
#define READQUIB_TYPE_REAL 2    /* readquib_get_double, with a unit text */
#define READQUIB_TYPE_LETTERS 3 /* readquib_get_letters, with the known-code flag */

/* One read INTOUT file. */
typedef struct readquib_result readquib_result;

/* Reads the file at `path` as `kind` and stores a new handle in *result
 * (NULL on failure). READQUIB_ERROR_OPEN when the file cannot be opened;
 * a file without the sections of that kind still opens (see
 * readquib_section_found). With READQUIB_MESSAGES_SILENT or _CAPTURE,
 * standard output (file descriptor 1) is redirected for the time of the
 * read, under a lock shared by all reads of the process: what other threads
 * print meanwhile is dropped or captured too. */
READQUIBUTILC_API int readquib_open(const char* path, int kind, int messages,
                                    readquib_result** result);

/* Frees the handle; NULL is allowed. */
READQUIBUTILC_API void readquib_close(readquib_result* result);

/* The kind the handle was read as (READQUIB_KIND_). */
READQUIBUTILC_API int readquib_kind(const readquib_result* result, int* kind);

/* Whether the section of a block code was found: "DIAGNOSTICS" and "GEOM"
 * for NOLD; "CONT", "GEOX" and "ALTD" for PIRK, where ALTD counts as found
 * only when the section of the best design was. *found is 1 or 0. */
READQUIBUTILC_API int readquib_section_found(const readquib_result* result,
                                             const char* block_code, int* found);

/* Number of value names of a kind; 0 for an unknown kind. */
READQUIBUTILC_API int readquib_value_count(int kind);

/* Name number `index` (0 to count - 1) of a kind, with its zero. */
READQUIBUTILC_API int readquib_value_name(int kind, int index, char* name, size_t name_size);

/* Type of a named value (READQUIB_TYPE_); 0 for a name the kind lacks. */
READQUIBUTILC_API int readquib_value_type(int kind, const char* name);

/* An integer value. */
READQUIBUTILC_API int readquib_get_int(const readquib_result* result, const char* name,
                                       int* value);

/* A real value and its unit text ("M", "M2", "M3" or "kg"; 3 bytes hold
 * every one). `unit` may be NULL when unit_size is 0. */
READQUIBUTILC_API int readquib_get_double(const readquib_result* result, const char* name,
                                          double* value, char* unit, size_t unit_size);

/* The letters of a type code, or the three of the TEMA designation, with
 * their zero (2 bytes, 4 for geox_Shell_type_TEMA). *known is 1 when every
 * code has a letter, 0 when a default letter stands in; `known` may be NULL. */
READQUIBUTILC_API int readquib_get_letters(const readquib_result* result, const char* name,
                                           char* letters, size_t letters_size, int* known);

/* The progress messages captured during the read (empty unless it was read
 * with READQUIB_MESSAGES_CAPTURE). *length, when not NULL, receives the
 * whole text's length without its zero, so a call with NULL and 0 asks for
 * the size to provide. */
READQUIBUTILC_API int readquib_messages(const readquib_result* result, char* text,
                                        size_t text_size, size_t* length);

/* A short English text for a status; never NULL, owned by the library. */
READQUIBUTILC_API const char* readquib_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif
