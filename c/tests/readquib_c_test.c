/* The C interface from a plain C host: known values of our own fixtures,
 * the catalogue, value and section states, file statuses, the kind rule,
 * standard input, named pipes, tables, buffer sizes, errors and the
 * progress messages. Argument: the folder of the fixtures. */
#if !defined(_WIN32)
#define _XOPEN_SOURCE 700
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "ReadQUIBUtilC.h"

/* Failed checks so far. CHECK and the hand-written comparisons add to it and carry on, and main
   turns it into the exit code, so one run reports as many failures as it can. Only the main thread
   writes it: the worker threads count mismatches in their own structures and the main thread
   checks those after the join. Its address also serves as a pointer that is not NULL, to show that
   a call overwrites its output. */
static int failures = 0;
/* Set once by main from the first argument, before a test runs. The worker threads read it without
   a lock, so it must not change after that. */
static const char* fixture_dir = ".";

/* The condition is evaluated once, so a call with side effects may stand inside it. A failure is
   counted and the test goes on, so code after a CHECK that needs its result, such as a table
   pointer, has to test for NULL itself. The condition's text goes through %s, so a percent sign in
   it is not taken as a format. */
#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

/* The catalogue's values and sections of each kind, in its order, from the
 * catalogue itself: the checks name a value, never its index or a count
 * that a new row of the catalogue changes. */
#define CATALOGUE_NOLD_NOLD(text) text,
/* Expands to nothing. The kind of a catalogue row is pasted onto the prefix: while the nold list
   is built, a row of kind NOLD becomes its text and a comma, and a row of kind PIRK disappears.
   The two macros below do the same for the pirk list. */
#define CATALOGUE_NOLD_PIRK(text)
#define CATALOGUE_PIRK_NOLD(text)
#define CATALOGUE_PIRK_PIRK(text) text,
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    CATALOGUE_NOLD_##kind(name)
/* The rows keep the order of the catalogue, so a position in this array is also the index the
   library is expected to use. test_names and test_catalogue compare the two. */
static const char* const catalogue_nold_values[] = {
#include "catalogue/Values.def"
};
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    CATALOGUE_PIRK_##kind(name)
static const char* const catalogue_pirk_values[] = {
#include "catalogue/Values.def"
};
/* The code of a section stands in the catalogue as a bare word, so # turns it into a string here.
   The name of a value is passed on as it is above. */
#define READQUIB_SECTION(kind, code, member, read, tellsKind) CATALOGUE_NOLD_##kind(#code)
static const char* const catalogue_nold_sections[] = {
#include "catalogue/Sections.def"
};
#define READQUIB_SECTION(kind, code, member, read, tellsKind) CATALOGUE_PIRK_##kind(#code)
static const char* const catalogue_pirk_sections[] = {
#include "catalogue/Sections.def"
};

/* Gives the length of one of the four arrays above. Any kind other than READQUIB_KIND_NOLD gets
   the pirk length, so pass one of the two real kinds; neither 0 nor READQUIB_KIND_AUTO is refused
   here. */
static int catalogue_count(int kind, int sections)
{
    if (kind == READQUIB_KIND_NOLD) {
        return sections ? (int)(sizeof catalogue_nold_sections / sizeof catalogue_nold_sections[0])
                        : (int)(sizeof catalogue_nold_values / sizeof catalogue_nold_values[0]);
    }
    return sections ? (int)(sizeof catalogue_pirk_sections / sizeof catalogue_pirk_sections[0])
                    : (int)(sizeof catalogue_pirk_values / sizeof catalogue_pirk_values[0]);
}

/* The number of values of a kind in the catalogue. */
static int value_count(int kind)
{
    return catalogue_count(kind, 0);
}

static int section_count(int kind)
{
    return catalogue_count(kind, 1);
}

/* The catalogue's index of a value (a section, with `sections`) of a kind;
 * a name it does not hold stops the test, as a mistyped name would. */
static int catalogue_index(int kind, const char* name, int sections)
{
    /* Must choose its array by the same rule as catalogue_count, since the loop below takes its
       bound from there. */
    const char* const* names = kind == READQUIB_KIND_NOLD ? (sections ? catalogue_nold_sections : catalogue_nold_values)
                                                          : (sections ? catalogue_pirk_sections : catalogue_pirk_values);
    int i;
    for (i = 0; i < catalogue_count(kind, sections); ++i) {
        /* The comparison is exact, case included, as the library's own lookup of names is expected
           to be. */
        if (strcmp(names[i], name) == 0) {
            return i;
        }
    }
    printf("the catalogue holds no %s %s\n", sections ? "section" : "value", name);
    /* Ends the run instead of returning -1: callers use the index straight away to fetch a column
       of a table, and a column that does not exist comes back as NULL. */
    exit(1);
}

/* The expected index of a value, taken from the arrays above and not from the library, so that
   readquib_value_index can be checked against it. */
static int value_at(int kind, const char* name)
{
    return catalogue_index(kind, name, 0);
}

static int section_at(int kind, const char* code)
{
    return catalogue_index(kind, code, 1);
}

/* Joins the fixtures' folder and a name in one static buffer. The next call overwrites the text,
   so a test that needs two paths, or needs one for longer, copies it first. Threads started here
   build their paths themselves, because the buffer is shared. A path longer than 1023 characters
   is cut. */
static const char* fixture(const char* name)
{
    static char path[1024];
    snprintf(path, sizeof path, "%s/%s", fixture_dir, name);
    return path;
}

/* Opens a fixture that has to be readable and returns a handle that is never NULL: a failure
   prints the reason and ends the whole test with exit code 1. The caller owns the handle and gives
   it to readquib_close. The name may climb out of the folder with "..", as one row of state_cases
   does. */
static readquib_result* open_silent(const char* name, int kind)
{
    readquib_result* result = NULL;
    int status = readquib_open(fixture(name), kind, READQUIB_MESSAGES_SILENT, &result);
    CHECK(status == READQUIB_OK);
    CHECK(result != NULL);
    if (status != READQUIB_OK || result == NULL) {
        printf("cannot read %s: %s\n", fixture(name), readquib_status_text(status));
        exit(1);
    }
    return result;
}

/* For values that must have been read: any status but READQUIB_OK counts as a failure, even where
   the getter hands out a 0. The odd start value makes an output that was never written easy to
   spot. */
static int get_int(const readquib_result* result, const char* name)
{
    int value = -12345;
    CHECK(readquib_get_int(result, name, &value) == READQUIB_OK);
    return value;
}

/* Value and unit must both match. */
static int real_is(const readquib_result* result, const char* name, double expected, const char* unit)
{
    double value = -1.0;
    char text[8];
    /* Filled so that a unit the getter did not write cannot match the expected one by chance. */
    memset(text, 'x', sizeof text);
    if (readquib_get_double(result, name, &value, text, sizeof text) != READQUIB_OK) {
        printf("  %s: not read\n", name);
        return 0;
    }
    /* The doubles are compared exactly, with no tolerance: the number read from the file has to be
       the same double as the literal in the test. The 17 digits of the message below are enough to
       tell any two different doubles apart. */
    if (value != expected || strcmp(text, unit) != 0) {
        printf("  %s: %.17g \"%s\", expected %.17g \"%s\"\n", name, value, text, expected, unit);
        return 0;
    }
    return 1;
}

/* Compares the text and the flag that says whether each code had a letter. The flag starts at -1,
   so one that was never written matches neither an expected 0 nor 1. A mismatch is printed here
   and counted by the CHECK around the call. */
static int letters_are(const readquib_result* result, const char* name, const char* expected, int known)
{
    char text[8];
    int is_known = -1;
    if (readquib_get_letters(result, name, text, sizeof text, &is_known) != READQUIB_OK) {
        printf("  %s: not read\n", name);
        return 0;
    }
    if (strcmp(text, expected) != 0 || is_known != known) {
        printf("  %s: \"%s\" %d, expected \"%s\" %d\n", name, text, is_known, expected, known);
        return 0;
    }
    return 1;
}

static int section_found(const readquib_result* result, const char* code)
{
    /* Stays -1 when the call fails, so a comparison with 0 fails just as one with 1 does. */
    int found = -1;
    CHECK(readquib_section_found(result, code, &found) == READQUIB_OK);
    return found;
}

/* Reads three shell-and-tube fixtures: one where every checked value is known, one with type codes
   that have no letter, and one whose sections come in the wrong order. The last shows that a value
   can be absent while the file still opens. */
static void test_nold_values(void)
{
    readquib_result* r = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    int kind = 0;
    CHECK(readquib_kind(r, &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    CHECK(section_found(r, "DIAGNOSTICS") == 1);
    CHECK(section_found(r, "GEOM") == 1);
    CHECK(get_int(r, "diag_numofwarnings") == 3);
    CHECK(get_int(r, "diag_numoffatalerrors") == 1);
    CHECK(get_int(r, "geox_numdatapts") == 12);
    CHECK(get_int(r, "geox_Shell_type_frontendhead") == 2);
    CHECK(get_int(r, "geox_Shell_type_shell") == 1);
    CHECK(get_int(r, "geox_Shell_type_rearendhead") == 7);
    CHECK(get_int(r, "geox_Shell_numExch_series") == 2);
    CHECK(get_int(r, "geox_Shell_numExch_parallel") == 3);
    CHECK(real_is(r, "geox_Shell_dia", 0.8, "M"));
    CHECK(real_is(r, "geox_Shell_LargeKShelldia", 1.05, "M"));
    CHECK(real_is(r, "geox_Tube_outsidedia_lowfinrootdia", 0.0191, "M"));
    CHECK(real_is(r, "geox_Tube_wallthick", 0.00211, "M"));
    CHECK(real_is(r, "geox_Tube_pitch", 0.0254, "M"));
    CHECK(real_is(r, "geox_Tube_outsidedia", 0.01905, "M"));
    CHECK(real_is(r, "geox_Tube_length", 6.096, "M"));
    CHECK(real_is(r, "geox_Tube_lengtheffect", 5.9, "M"));
    CHECK(get_int(r, "geox_Bundle_numtubepasses") == 4);
    CHECK(get_int(r, "geox_Bundle_numtubes") == 399);
    /* The letters follow from the codes checked above: 2, 1 and 7 give B, E and T. The TEMA text
       joins them in the order front head, shell, rear head. */
    CHECK(letters_are(r, "geox_Shell_type_frontendhead_letter", "B", 1));
    CHECK(letters_are(r, "geox_Shell_type_shell_letter", "E", 1));
    CHECK(letters_are(r, "geox_Shell_type_rearendhead_letter", "T", 1));
    CHECK(letters_are(r, "geox_Shell_type_TEMA", "BET", 1));
    /* A plate-fin name or section is no value of a shell-and-tube result. */
    {
        int value = 0;
        int found = 0;
        /* Names are looked up within the kind of the result. A name of the other kind is therefore
           a name error, not a value that was not found, and the same holds for a section code. */
        CHECK(readquib_get_int(r, "cont_numoferrors", &value) == READQUIB_ERROR_NAME);
        CHECK(readquib_section_found(r, "CONT", &found) == READQUIB_ERROR_NAME);
    }
    readquib_close(r);

    r = open_silent("nold_unknown_codes.intout", READQUIB_KIND_NOLD);
    /* A code without a letter still yields a text, here A and E, and only the flag of 0 tells that
       it was not known. In the joined text one unknown code is enough to clear the flag: AEV holds
       a known V but is reported as 0. */
    CHECK(letters_are(r, "geox_Shell_type_frontendhead_letter", "A", 0));
    CHECK(letters_are(r, "geox_Shell_type_shell_letter", "E", 0));
    CHECK(letters_are(r, "geox_Shell_type_rearendhead_letter", "V", 1));
    CHECK(letters_are(r, "geox_Shell_type_TEMA", "AEV", 0));
    readquib_close(r);

    /* GEOM before DIAGNOSTICS: passed over, its values not read (the
     * getters still give the C++ getter's 0). */
    r = open_silent("nold_geom_first.intout", READQUIB_KIND_NOLD);
    CHECK(section_found(r, "DIAGNOSTICS") == 1);
    CHECK(section_found(r, "GEOM") == 0);
    CHECK(get_int(r, "diag_numofwarnings") == 3);
    {
        /* Both outputs start at -1, so the 0 found after the call shows that the getter wrote it
           although it reports READQUIB_NOT_FOUND. */
        int value = -1;
        double length = -1.0;
        CHECK(readquib_get_int(r, "geox_Bundle_numtubes", &value) == READQUIB_NOT_FOUND && value == 0);
        CHECK(readquib_get_double(r, "geox_Tube_length", &length, NULL, 0) == READQUIB_NOT_FOUND && length == 0.0);
    }
    readquib_close(r);
}

/* Reads the known plate-fin fixture value by value, then a shell-and-tube file under the plate-fin
   kind. Asking for the wrong kind is not a failure to open: the handle exists, its sections are
   not found and its file status is an error. */
static void test_pirk_values(void)
{
    readquib_result* r = open_silent("pirk_known.intout", READQUIB_KIND_PIRK);
    CHECK(section_found(r, "CONT") == 1);
    CHECK(section_found(r, "GEOX") == 1);
    CHECK(section_found(r, "ALTD") == 1);
    CHECK(get_int(r, "cont_numoferrors") == 0);
    CHECK(get_int(r, "cont_numofwarnings") == 2);
    CHECK(get_int(r, "cont_convdesignflags") == 1);
    CHECK(get_int(r, "cont_bestdesignnumber") == 3);
    CHECK(get_int(r, "geox_numdatapts") == 7);
    CHECK(real_is(r, "geox_tot_ht_trs_SA", 1234.5, "M2"));
    CHECK(get_int(r, "geox_numExchinParallel") == 2);
    CHECK(real_is(r, "geox_ExchWidth", 1.25, "M"));
    CHECK(real_is(r, "geox_EffectWidth", 1.0, "M"));
    CHECK(real_is(r, "geox_ExchDepth", 1.5, "M"));
    CHECK(real_is(r, "geox_Exch1EffectLength", 5.0, "M"));
    CHECK(real_is(r, "geox_maxLen", 12.0, "M"));
    CHECK(real_is(r, "geox_maxWidth", 1.3, "M"));
    CHECK(real_is(r, "geox_maxDepth", 1.6, "M"));
    CHECK(real_is(r, "geox_ExchLength", 10.0, "M"));
    CHECK(real_is(r, "geox_ExchVolume", 37.5, "M3"));
    /* The ALTD values belong to the best design, so this number has to equal
       cont_bestdesignnumber, checked as 3 above. The same file holds ALTD sections of other
       designs as well. */
    CHECK(get_int(r, "altd_designnum") == 3);
    CHECK(real_is(r, "altd_ExchWt_empty", 1500.0, "kg"));
    CHECK(real_is(r, "altd_ExchWt_fullwater", 2100.5, "kg"));
    CHECK(real_is(r, "altd_ExchWt_oper", 1800.25, "kg"));
    readquib_close(r);

    /* A shell-and-tube file read as plate-fin: nothing found, nothing read,
     * an error with a handle. */
    r = open_silent("nold_known.intout", READQUIB_KIND_PIRK);
    CHECK(section_found(r, "CONT") == 0);
    CHECK(section_found(r, "GEOX") == 0);
    CHECK(section_found(r, "ALTD") == 0);
    {
        int value = -1;
        double volume = -1.0;
        int status = -1;
        CHECK(readquib_get_int(r, "cont_bestdesignnumber", &value) == READQUIB_NOT_FOUND && value == 0);
        CHECK(readquib_get_double(r, "geox_ExchVolume", &volume, NULL, 0) == READQUIB_NOT_FOUND && volume == 0.0);
        CHECK(readquib_file_status(r, &status) == READQUIB_OK && status == READQUIB_FILE_ERROR);
    }
    readquib_close(r);
}

/* Checks the catalogue's names and types against the getters: counts, types, then each listed name
   through all three getters, and last the indices just outside the list. */
static void test_names(void)
{
    static const int kinds[] = {READQUIB_KIND_NOLD, READQUIB_KIND_PIRK};
    size_t k;
    CHECK(readquib_value_count(READQUIB_KIND_NOLD) == value_count(READQUIB_KIND_NOLD));
    CHECK(readquib_value_count(READQUIB_KIND_PIRK) == value_count(READQUIB_KIND_PIRK));
    /* A kind that does not exist has no values; the count says 0 and reports no error. */
    CHECK(readquib_value_count(0) == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Tube_length") == READQUIB_TYPE_REAL);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Shell_type_shell") == READQUIB_TYPE_INTEGER);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Shell_type_TEMA") == READQUIB_TYPE_LETTERS);
    /* A type of 0 means that the kind has no such name. The three checks cover a name of the other
       kind, a name that differs only in the case of one letter, and NULL. */
    CHECK(readquib_value_type(READQUIB_KIND_PIRK, "geox_Tube_length") == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_tube_length") == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, NULL) == 0);

    /* Every listed name reads through the getter its type names, and only
     * through that one. */
    for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
        /* The two fixtures used here have every value of their kind read. That matters below,
           where READQUIB_OK is taken to mean that the getter fits the type: a value that was
           absent would break the comparison without any fault in the types. */
        readquib_result* r = open_silent(kinds[k] == READQUIB_KIND_NOLD ? "nold_known.intout" : "pirk_known.intout",
                                         kinds[k]);
        int count = readquib_value_count(kinds[k]);
        int i;
        for (i = 0; i < count; ++i) {
            char name[64];
            int type;
            int ivalue = 0;
            double dvalue = 0.0;
            char text[8];
            int known = 0;
            CHECK(readquib_value_name(kinds[k], i, name, sizeof name) == READQUIB_OK);
            type = readquib_value_type(kinds[k], name);
            CHECK(type >= READQUIB_TYPE_INTEGER && type <= READQUIB_TYPE_LETTERS);
            /* Compares two truth values, so the check fails both when the right getter refuses and
               when a wrong one accepts. The next two lines do the same for the other getters. */
            CHECK((readquib_get_int(r, name, &ivalue) == READQUIB_OK) == (type == READQUIB_TYPE_INTEGER));
            CHECK((readquib_get_double(r, name, &dvalue, text, sizeof text) == READQUIB_OK) ==
                  (type == READQUIB_TYPE_REAL));
            CHECK((readquib_get_letters(r, name, text, sizeof text, &known) == READQUIB_OK) ==
                  (type == READQUIB_TYPE_LETTERS));
            if (type != READQUIB_TYPE_INTEGER) {
                /* Being refused is not enough here: the status has to name the type as the reason,
                   since the name itself is a valid one. */
                CHECK(readquib_get_int(r, name, &ivalue) == READQUIB_ERROR_TYPE);
            }
        }
        {
            char name[64];
            /* The valid indices run from 0 to count - 1, so count is the first one past the end
               and -1 the first one before the start. */
            CHECK(readquib_value_name(kinds[k], count, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
            CHECK(readquib_value_name(kinds[k], -1, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
        }
        readquib_close(r);
    }
    {
        char name[64];
        CHECK(readquib_value_name(READQUIB_KIND_NOLD, 0, name, sizeof name) == READQUIB_OK);
        CHECK(strcmp(name, catalogue_nold_values[0]) == 0);
        CHECK(readquib_value_name(READQUIB_KIND_PIRK, value_at(READQUIB_KIND_PIRK, "altd_ExchWt_oper"), name, sizeof name) ==
              READQUIB_OK);
        CHECK(strcmp(name, "altd_ExchWt_oper") == 0);
        CHECK(readquib_value_name(3, 0, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
    }
}

/* A buffer that is too small receives what fits and a zero, and no byte
 * after its size changes. */
static void test_buffers(void)
{
    /* Both handles stay open throughout the test, and results of the two kinds are read in turns. */
    readquib_result* nold = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    readquib_result* pirk = open_silent("pirk_known.intout", READQUIB_KIND_PIRK);
    char buffer[8];
    double value = 0.0;
    int known = -1;

    /* The buffer is filled with a known byte before a call, so that every byte past the given size
       can be seen to be unchanged afterwards. */
    memset(buffer, '#', sizeof buffer);
    /* The unit M2 needs three bytes. With two, the M and the zero fit and the status tells of the
       cut, but the number itself is still delivered in full. */
    CHECK(readquib_get_double(pirk, "geox_tot_ht_trs_SA", &value, buffer, 2) == READQUIB_ERROR_BUFFER);
    CHECK(value == 1234.5);
    /* The comparison covers all eight bytes with memcmp, because strcmp would stop at the zero and
       never look at the filler behind it. */
    CHECK(memcmp(buffer, "M\0######", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    /* Exactly enough: two letters and the zero. */
    CHECK(readquib_get_double(pirk, "altd_ExchWt_empty", &value, buffer, 3) == READQUIB_OK);
    CHECK(memcmp(buffer, "kg\0#####", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    /* A size of 1 has room for the zero alone, so the text becomes empty. */
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 1) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "\0#######", 8) == 0);
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 2) == READQUIB_OK);

    /* No unit wanted. */
    value = 0.0;
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, NULL, 0) == READQUIB_OK);
    CHECK(value == 6.096);
    /* NULL is accepted together with a size of 0 only. A size that promises room where there is no
       buffer is an argument error, not a buffer that is too small. */
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, NULL, 4) == READQUIB_ERROR_ARGUMENT);
    memset(buffer, '#', sizeof buffer);
    /* With a real buffer a size of 0 does count as too small, and not even a zero may be written. */
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 0) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "########", 8) == 0);

    /* A value not read says so, whatever the size of its unit's or
     * letters' buffer. */
    {
        readquib_result* cut = open_silent("nold_no_geom.intout", READQUIB_KIND_NOLD);
        /* The status of an absent value goes before that of the buffer: M would not fit in one
           byte, but the caller learns the reason that matters. */
        CHECK(readquib_get_double(cut, "geox_Tube_length", &value, buffer, 1) == READQUIB_NOT_FOUND);
        CHECK(readquib_get_double(cut, "geox_Tube_length", &value, buffer, 0) == READQUIB_NOT_FOUND);
        CHECK(readquib_get_letters(cut, "geox_Shell_type_TEMA", buffer, 1, NULL) == READQUIB_NOT_FOUND);
        CHECK(buffer[0] == '\0');
        readquib_close(cut);
        cut = open_silent("nold_cut_off.intout", READQUIB_KIND_NOLD);
        /* In this file GEOM was found but ended too early, so the status is READQUIB_NOT_HELD and
           not READQUIB_NOT_FOUND. */
        CHECK(readquib_get_double(cut, "geox_Tube_length", &value, buffer, 1) == READQUIB_NOT_HELD);
        readquib_close(cut);
    }

    memset(buffer, '#', sizeof buffer);
    /* The flag is delivered even though the text is cut: known was -1 before the call and has to
       be 1 after it. */
    CHECK(readquib_get_letters(nold, "geox_Shell_type_TEMA", buffer, 3, &known) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "BE\0#####", 8) == 0);
    CHECK(known == 1);
    memset(buffer, '#', sizeof buffer);
    /* The output for the flag is optional, so NULL is accepted in its place. */
    CHECK(readquib_get_letters(nold, "geox_Shell_type_TEMA", buffer, 4, NULL) == READQUIB_OK);
    CHECK(memcmp(buffer, "BET\0####", 8) == 0);
    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_letters(nold, "geox_Shell_type_shell_letter", buffer, 2, NULL) == READQUIB_OK);
    CHECK(memcmp(buffer, "E\0######", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    /* Four characters and the zero fit, which leaves diag of the first name. This relies on the
       first nold row of the catalogue having a name that begins with diag. */
    CHECK(readquib_value_name(READQUIB_KIND_NOLD, 0, buffer, 5) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "diag\0###", 8) == 0);

    readquib_close(nold);
    readquib_close(pirk);
}

/* Goes through calls that have to fail: files that cannot be opened, arguments out of range,
   unknown names and texts without a buffer. It also fixes the wording of every status, and which
   kind of mistake gets which status. */
static void test_errors(void)
{
    readquib_result* r = (readquib_result*)&failures; /* must be overwritten */
    int value = 0;

    CHECK(readquib_open(fixture("no_such_file.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &r) ==
          READQUIB_ERROR_OPEN);
    CHECK(r == NULL);
    CHECK(strcmp(readquib_error_text(), "No such file or directory") == 0);
    /* The pointer is set to something other than NULL again before each failure it is meant to
       test. It is only compared, never followed. */
    r = (readquib_result*)&failures;
    /* The folder exists, so it takes a rule of its own to refuse it, and the reason says that it
       is a directory. */
    CHECK(readquib_open(fixture_dir, READQUIB_KIND_PIRK, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
    CHECK(r == NULL);
    CHECK(strcmp(readquib_error_text(), "is a directory") == 0);
    CHECK(readquib_open(NULL, READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    /* 3 lies past the two kinds, and in the next check past the ways to treat messages. Both are
       refused although the file itself is readable. */
    CHECK(readquib_open(fixture("nold_known.intout"), 3, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, 3, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(r == NULL);
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, NULL) ==
          READQUIB_ERROR_ARGUMENT);

    r = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    /* A name that is unknown and a name that is NULL are told apart: the first is
       READQUIB_ERROR_NAME, the second READQUIB_ERROR_ARGUMENT like the other NULL arguments below. */
    CHECK(readquib_get_int(r, "diag_nosuchvalue", &value) == READQUIB_ERROR_NAME);
    CHECK(readquib_get_int(r, NULL, &value) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_get_int(r, "diag_numofwarnings", NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_get_int(NULL, "diag_numofwarnings", &value) == READQUIB_ERROR_ARGUMENT);
    /* DIAG is only the beginning of DIAGNOSTICS. A section code has to match as a whole. */
    CHECK(readquib_section_found(r, "DIAG", &value) == READQUIB_ERROR_NAME);
    CHECK(readquib_kind(NULL, &value) == READQUIB_ERROR_ARGUMENT);
    /* A text asked for into no buffer of a nonzero size. */
    CHECK(readquib_problems(r, NULL, 8, NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_messages(r, NULL, 8, NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_problems(r, NULL, 1, NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_messages(r, NULL, 1, NULL) == READQUIB_ERROR_ARGUMENT);
    readquib_close(r);
    /* Closing NULL has to do nothing. Other tests rely on it when they close the handle of an open
       that failed. */
    readquib_close(NULL);

    {
        /* Every status its own text; those of the values not read say why. */
        static const char* const texts[] = {
            "no error",
            "invalid argument",
            "the file cannot be opened",
            "no value or section of that name for this kind of file",
            "the value has another type",
            "the buffer is too small",
            "out of memory",
            "standard output cannot be redirected",
            "internal error",
            "no DIAGNOSTICS, GEOM, CONT or GEOX marker",
            "the value's section was not found",
            "the section ended before the value's position",
        };
        int status;
        /* The array is indexed by status, so it needs one text for every number from READQUIB_OK
           up to READQUIB_NOT_HELD, in that order. A status added between them without its text
           fails here first. */
        CHECK(sizeof texts / sizeof texts[0] == READQUIB_NOT_HELD + 1);
        for (status = READQUIB_OK; status <= READQUIB_NOT_HELD; ++status) {
            if (strcmp(readquib_status_text(status), texts[status]) != 0) {
                printf("  status %d: \"%s\", expected \"%s\"\n", status, readquib_status_text(status), texts[status]);
                ++failures;
            }
        }
        /* The numbers just outside the range, and well below it, still yield a text and never
           NULL, so a caller can print the result unchecked. */
        CHECK(strcmp(readquib_status_text(-7), "unknown status") == 0);
        CHECK(strcmp(readquib_status_text(READQUIB_NOT_HELD + 1), "unknown status") == 0);
    }

    /* A block code that names no section of the kind, the empty one too. */
    r = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    {
        /* The empty code, one that is too long, one that is too short, one of the other kind, and
           one with a leading blank. */
        static const char* const codes[] = {"", "GEOMX", "GEO", "CONT", " GEOM"};
        size_t i;
        for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
            int state = -1;
            int found = -1;
            /* After an error the output is left as it was, which the -1 shows. */
            CHECK(readquib_section_state(r, codes[i], &state) == READQUIB_ERROR_NAME && state == -1);
            CHECK(readquib_section_found(r, codes[i], &found) == READQUIB_ERROR_NAME && found == -1);
        }
        CHECK(readquib_section_state(r, "GEOM", NULL) == READQUIB_ERROR_ARGUMENT);
    }
    readquib_close(r);
}

/* Covers the three ways to treat the progress messages: captured, dropped and left on standard
   output. Captured text is compared character for character, blanks included, since it has to be
   what the reading itself writes. */
static void test_messages(void)
{
    /* This is plain text and not a format, so %% stands for two percent signs here. */
    static const char expected[] =
        " %%DIAGNOSTICS section found  %%END DIAGNOSTICS section found.  Stop loading of data into array"
        " %%GEOM section found  %%END GEOM section found.  Stop loading of data into array";
    readquib_result* r = NULL;
    char text[256];
    size_t length = 0;

    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_CAPTURE, &r) ==
          READQUIB_OK);
    /* NULL with a size of 0 asks for the length alone. The length does not count the closing zero,
       as the comparison with strlen shows. */
    CHECK(readquib_messages(r, NULL, 0, &length) == READQUIB_OK);
    CHECK(length == strlen(expected));
    CHECK(readquib_messages(r, text, sizeof text, &length) == READQUIB_OK);
    CHECK(strcmp(text, expected) == 0);
    memset(text, '#', sizeof text);
    /* Five bytes hold a blank, two percent signs, the D and the zero. The comparison takes a sixth
       byte, which has to be untouched filler. */
    CHECK(readquib_messages(r, text, 5, NULL) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(text, " %%D\0#", 6) == 0);
    readquib_close(r);

    /* The search for ALTD reads designs 1 and 2 on the way to 3, and stops. */
    {
        /* ALTD stands here three times because the search goes through the sections of designs 1,
           2 and 3 and writes its messages for each of them. */
        static const char* const codes[] = {"CONT", "GEOX", "ALTD", "ALTD", "ALTD"};
        char all[1024] = "";
        char got[1024];
        size_t i;
        for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
            size_t used = strlen(all);
            /* Each call appends at the end found just before it. In a format, %%%% yields the two
               percent signs of a marker, and the %s behind them yields the code. */
            snprintf(all + used, sizeof all - used,
                     " %%%%%s section found  %%%%END %s section found.  Stop loading of data into array", codes[i],
                     codes[i]);
        }
        CHECK(readquib_open(fixture("pirk_known.intout"), READQUIB_KIND_PIRK, READQUIB_MESSAGES_CAPTURE, &r) ==
              READQUIB_OK);
        CHECK(readquib_messages(r, got, sizeof got, &length) == READQUIB_OK);
        CHECK(strcmp(got, all) == 0);
        readquib_close(r);
    }

    /* Messages left on standard output, or dropped, are not kept. */
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, &r) ==
          READQUIB_OK);
    CHECK(readquib_messages(r, text, sizeof text, &length) == READQUIB_OK);
    CHECK(length == 0 && text[0] == '\0');
    readquib_close(r);
    /* The line announces the messages that follow, so that someone reading the test's output does
       not take them for an error. They go to the same stream as the reports of the checks. */
    printf("[messages left on standard output follow] ");
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &r) ==
          READQUIB_OK);
    printf("\n");
    CHECK(readquib_messages(r, text, sizeof text, &length) == READQUIB_OK);
    /* Printed messages have already gone to standard output, so the handle has none to give. */
    CHECK(length == 0);
    readquib_close(r);
}

/* Checks the part of the interface that needs no file: the descriptions of values, the sections,
   the names of states and the parsing of a kind. The indices come from the arrays at the top, so
   the library is not compared with itself. */
static void test_catalogue(void)
{
    readquib_value_info info;
    int kind = -1;
    CHECK(readquib_value_info_at(READQUIB_KIND_NOLD, value_at(READQUIB_KIND_NOLD, "geox_Tube_length"), &info) == READQUIB_OK);
    CHECK(strcmp(info.name, "geox_Tube_length") == 0 && strcmp(info.label, "Tube length") == 0);
    CHECK(strcmp(info.unit, "M") == 0 && strcmp(info.section, "GEOM") == 0 && info.type == READQUIB_TYPE_REAL);
    CHECK(readquib_value_info_at(READQUIB_KIND_PIRK, value_at(READQUIB_KIND_PIRK, "altd_ExchWt_oper"), &info) == READQUIB_OK);
    CHECK(strcmp(info.name, "altd_ExchWt_oper") == 0 && strcmp(info.unit, "kg") == 0);
    CHECK(strcmp(info.section, "ALTD") == 0);
    /* The number of values is the first index past the end. */
    CHECK(readquib_value_info_at(READQUIB_KIND_PIRK, value_count(READQUIB_KIND_PIRK), &info) == READQUIB_ERROR_ARGUMENT);
    {
        /* The library writes one entry of its own layout, which a host that
         * packs its structures otherwise (4 bytes) still shares: nothing of
         * the entry after it is touched. */
        readquib_value_info pair[2];
        /* Looks at the second entry byte by byte. Both entries are filled with 0xA5 before the
           call, so anything written past the first one shows. */
        const unsigned char* after = (const unsigned char*)&pair[1];
        int untouched = 1;
        size_t i;
        memset(pair, 0xA5, sizeof pair);
        CHECK(readquib_value_info_at(READQUIB_KIND_PIRK, value_at(READQUIB_KIND_PIRK, "altd_ExchWt_oper"), &pair[0]) ==
              READQUIB_OK);
        CHECK(pair[0].type == READQUIB_TYPE_REAL && strcmp(pair[0].section, "ALTD") == 0);
        for (i = 0; i < sizeof pair[1]; ++i) {
            untouched = untouched && after[i] == 0xA5;
        }
        CHECK(untouched);
#if defined(_WIN64)
        /* Pins the layout on 64-bit Windows: a change of the fields or of their alignment fails
           here, before a host with its own declaration of the structure reads the wrong bytes. */
        CHECK(sizeof(readquib_value_info) == 40);
#endif
    }
    CHECK(readquib_value_info_at(READQUIB_KIND_NOLD, 0, NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_value_index(READQUIB_KIND_NOLD, "geox_Shell_type_TEMA") == value_at(READQUIB_KIND_NOLD, "geox_Shell_type_TEMA"));
    CHECK(readquib_value_index(READQUIB_KIND_PIRK, "geox_numdatapts") == value_at(READQUIB_KIND_PIRK, "geox_numdatapts"));
    /* A name of the other kind has no index; -1 says so. */
    CHECK(readquib_value_index(READQUIB_KIND_PIRK, "geox_Tube_length") == -1);

    CHECK(readquib_section_count(READQUIB_KIND_NOLD) == section_count(READQUIB_KIND_NOLD));
    CHECK(readquib_section_count(READQUIB_KIND_PIRK) == section_count(READQUIB_KIND_PIRK));
    CHECK(readquib_section_count(0) == 0);
    /* Fixes the first nold section by position. The other positions are looked up, so that a new
       section does not disturb them. */
    CHECK(strcmp(readquib_section_code(READQUIB_KIND_NOLD, 0), "DIAGNOSTICS") == 0);
    CHECK(strcmp(readquib_section_code(READQUIB_KIND_PIRK, section_at(READQUIB_KIND_PIRK, "ALTD")), "ALTD") == 0);
    /* An index outside the list gives NULL at either end, and the count stays the way to learn the
       limits. */
    CHECK(readquib_section_code(READQUIB_KIND_PIRK, section_count(READQUIB_KIND_PIRK)) == NULL);
    CHECK(readquib_section_code(READQUIB_KIND_NOLD, -1) == NULL);

    CHECK(strcmp(readquib_kind_name(READQUIB_KIND_PIRK), "pirk") == 0 && readquib_kind_name(0) == NULL);
    CHECK(strcmp(readquib_file_status_name(READQUIB_FILE_WARNING), "warning") == 0);
    CHECK(strcmp(readquib_section_state_name(READQUIB_SECTION_OTHER_DESIGN), "other design") == 0);
    CHECK(strcmp(readquib_value_state_name(READQUIB_VALUE_NOT_HELD), "position not held") == 0);
    CHECK(strcmp(readquib_value_state_name(READQUIB_VALUE_NO_ROW), "no row") == 0);
    CHECK(strcmp(readquib_value_state_name(READQUIB_VALUE_NOT_WHOLE), "token not read whole") == 0);
    /* 6 has to lie past the last value state, and -1 before the first section state. Adding a
       value state with the number 6 means changing this line. */
    CHECK(readquib_value_state_name(6) == NULL && readquib_section_state_name(-1) == NULL);
    /* Case does not matter, but the whole name has to match: one letter less or one more is
       refused, and so is an empty name. */
    CHECK(readquib_kind_from_name("NoLd", &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    CHECK(readquib_kind_from_name("pirk", &kind) == READQUIB_OK && kind == READQUIB_KIND_PIRK);
    CHECK(readquib_kind_from_name("nol", &kind) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_kind_from_name("nolds", &kind) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_kind_from_name("", &kind) == READQUIB_ERROR_ARGUMENT);
}

/* What a read made of a file: its kind, status and problems, the state of
 * some sections and values. */
struct expected_state {
    /* The name of a value or the code of a section. NULL ends a list that is shorter than its
       array; the entries left out of an initializer are NULL by the rules of C. */
    const char* name;
    int state;
};

/* One fixture, read as a given kind, with the outcome that check_state_case expects. Sections and
   values that are not listed are not checked, so a row names just those that make its point. */
struct state_case {
    const char* file;
    int kind;
    int status;
    /* The whole text, with its lines in the order the read met the problems and no line break
       after the last. Empty when there is none. */
    const char* problems;
    /* The sizes 3 and 6 here are repeated as loop bounds in check_state_case; change them
       together. */
    struct expected_state sections[3];
    struct expected_state values[6];
};

/* The table pairs each section's state with what that means for its values: a section that ended
   early still gives the values it held. A file may appear twice when more than six of its values
   are of interest, as nold_tokens_not_whole.intout does. */
static const struct state_case state_cases[] = {
    /* A run that crashed while it wrote GEOM: what it held is read. */
    {"nold_cut_off.intout", READQUIB_KIND_NOLD, READQUIB_FILE_WARNING, "GEOM section ends without its end marker",
     {{"DIAGNOSTICS", READQUIB_SECTION_ENDED}, {"GEOM", READQUIB_SECTION_UNTERMINATED}},
     {{"diag_numofwarnings", READQUIB_VALUE_READ},
      {"geox_Shell_dia", READQUIB_VALUE_READ},
      {"geox_Shell_LargeKShelldia", READQUIB_VALUE_READ},
      {"geox_Tube_outsidedia_lowfinrootdia", READQUIB_VALUE_NOT_HELD},
      {"geox_Tube_length", READQUIB_VALUE_NOT_HELD},
      {"geox_Shell_type_TEMA", READQUIB_VALUE_READ}}},
    /* GEOM ends at its marker after 48 tokens: position 47 is held, 48 not. */
    {"../../../tests/fixtures/nold/short_geom.intout", READQUIB_KIND_NOLD, READQUIB_FILE_WARNING,
     "GEOM section too short for 4 values",
     {{"DIAGNOSTICS", READQUIB_SECTION_ENDED}, {"GEOM", READQUIB_SECTION_ENDED}},
     {{"geox_Tube_outsidedia", READQUIB_VALUE_READ},
      {"geox_Tube_length", READQUIB_VALUE_NOT_HELD},
      {"geox_Bundle_numtubes", READQUIB_VALUE_NOT_HELD}}},
    {"nold_no_geom.intout", READQUIB_KIND_NOLD, READQUIB_FILE_WARNING, "GEOM section not found",
     {{"DIAGNOSTICS", READQUIB_SECTION_ENDED}, {"GEOM", READQUIB_SECTION_NOT_FOUND}},
     {{"diag_numofwarnings", READQUIB_VALUE_READ},
      {"geox_numdatapts", READQUIB_VALUE_NOT_FOUND},
      {"geox_Shell_type_frontendhead_letter", READQUIB_VALUE_NOT_FOUND}}},
    {"nold_unknown_codes.intout", READQUIB_KIND_NOLD, READQUIB_FILE_OK, "",
     {{"GEOM", READQUIB_SECTION_ENDED}},
     {{"geox_Shell_type_frontendhead", READQUIB_VALUE_READ},
      {"geox_Shell_type_frontendhead_letter", READQUIB_VALUE_NO_LETTER},
      {"geox_Shell_type_shell_letter", READQUIB_VALUE_NO_LETTER},
      {"geox_Shell_type_rearendhead_letter", READQUIB_VALUE_READ},
      {"geox_Shell_type_TEMA", READQUIB_VALUE_NO_LETTER}}},
    /* The best design's ALTD section is absent: no weights are handed out. */
    {"pirk_other_design.intout", READQUIB_KIND_PIRK, READQUIB_FILE_WARNING,
     "no ALTD section of the best design 3; the last one read is of design 2",
     {{"CONT", READQUIB_SECTION_ENDED}, {"GEOX", READQUIB_SECTION_ENDED}, {"ALTD", READQUIB_SECTION_OTHER_DESIGN}},
     {{"cont_bestdesignnumber", READQUIB_VALUE_READ},
      {"geox_ExchLength", READQUIB_VALUE_READ},
      {"altd_designnum", READQUIB_VALUE_NOT_FOUND},
      {"altd_ExchWt_empty", READQUIB_VALUE_NOT_FOUND}}},
    /* Two problems, one a line, in the order the read met them: GEOX runs to
     * the end of the file, so ALTD is never found. */
    {"pirk_two_problems.intout", READQUIB_KIND_PIRK, READQUIB_FILE_WARNING,
     "GEOX section ends without its end marker\nno ALTD section of the best design 3",
     {{"CONT", READQUIB_SECTION_ENDED}, {"GEOX", READQUIB_SECTION_UNTERMINATED}, {"ALTD", READQUIB_SECTION_NOT_FOUND}},
     {{"geox_tot_ht_trs_SA", READQUIB_VALUE_READ},
      {"geox_ExchWidth", READQUIB_VALUE_NOT_HELD},
      {"altd_ExchWt_oper", READQUIB_VALUE_NOT_FOUND}}},
    /* GEOX ends after the lengths of exchanger 1 (24 tokens): enough for the
     * length and volume of one exchanger, not of two in series. */
    {"pirk_short_geox_series1.intout", READQUIB_KIND_PIRK, READQUIB_FILE_WARNING,
     "GEOX section too short for 3 values",
     {{"CONT", READQUIB_SECTION_ENDED}, {"GEOX", READQUIB_SECTION_ENDED}, {"ALTD", READQUIB_SECTION_NOT_READ}},
     {{"geox_Exch1EffectLength", READQUIB_VALUE_READ},
      {"geox_ExchLength", READQUIB_VALUE_READ},
      {"geox_ExchVolume", READQUIB_VALUE_READ},
      {"geox_maxLen", READQUIB_VALUE_NOT_HELD},
      {"altd_designnum", READQUIB_VALUE_NOT_FOUND}}},
    {"pirk_short_geox_series2.intout", READQUIB_KIND_PIRK, READQUIB_FILE_WARNING,
     "GEOX section too short for 5 values",
     {{"GEOX", READQUIB_SECTION_ENDED}},
     {{"geox_Exch1EffectLength", READQUIB_VALUE_READ},
      {"geox_ExchLength", READQUIB_VALUE_NOT_HELD},
      {"geox_ExchVolume", READQUIB_VALUE_NOT_HELD}}},
    {"pirk_known.intout", READQUIB_KIND_PIRK, READQUIB_FILE_OK, "",
     {{"CONT", READQUIB_SECTION_ENDED}, {"GEOX", READQUIB_SECTION_ENDED}, {"ALTD", READQUIB_SECTION_ENDED}},
     {{"geox_ExchVolume", READQUIB_VALUE_READ}, {"altd_ExchWt_oper", READQUIB_VALUE_READ}}},
    /* Tokens the conversions do not take whole: a trailing letter, a decimal
     * comma, a D exponent, an overflow field; the values are the library's
     * (their numbers are checked below), the file a warning; a blank token
     * holds no number, so its 0 is flagged too. INFINITY and NAN(x_1) are
     * taken whole. */
    {"nold_tokens_not_whole.intout", READQUIB_KIND_NOLD, READQUIB_FILE_WARNING,
     "DIAGNOSTICS position 1: \"3W\" read as 3\nGEOM position 6: \"2Z\" read as 2\n"
     "GEOM position 14: \"0,8\" read as 0\nGEOM position 44: \"\" read as 0\n"
     "GEOM position 48: \"0.60960D+01\" read as 0.6096\n"
     "GEOM position 55: \"*************\" read as 0",
     {{"DIAGNOSTICS", READQUIB_SECTION_ENDED}, {"GEOM", READQUIB_SECTION_ENDED}},
     {{"diag_numofwarnings", READQUIB_VALUE_NOT_WHOLE},
      {"diag_numoffatalerrors", READQUIB_VALUE_READ},
      {"geox_Shell_type_frontendhead", READQUIB_VALUE_NOT_WHOLE},
      {"geox_Shell_type_frontendhead_letter", READQUIB_VALUE_NOT_WHOLE},
      {"geox_Shell_type_shell_letter", READQUIB_VALUE_READ},
      {"geox_Shell_type_TEMA", READQUIB_VALUE_NOT_WHOLE}}},
    {"nold_tokens_not_whole.intout", READQUIB_KIND_NOLD, READQUIB_FILE_WARNING,
     "DIAGNOSTICS position 1: \"3W\" read as 3\nGEOM position 6: \"2Z\" read as 2\n"
     "GEOM position 14: \"0,8\" read as 0\nGEOM position 44: \"\" read as 0\n"
     "GEOM position 48: \"0.60960D+01\" read as 0.6096\n"
     "GEOM position 55: \"*************\" read as 0",
     {{"GEOM", READQUIB_SECTION_ENDED}},
     {{"geox_Shell_dia", READQUIB_VALUE_NOT_WHOLE},
      {"geox_Shell_LargeKShelldia", READQUIB_VALUE_READ},
      {"geox_Tube_outsidedia_lowfinrootdia", READQUIB_VALUE_READ},
      {"geox_Tube_wallthick", READQUIB_VALUE_NOT_WHOLE},
      {"geox_Tube_length", READQUIB_VALUE_NOT_WHOLE},
      {"geox_Bundle_numtubes", READQUIB_VALUE_NOT_WHOLE}}},
    /* The depth, so the volume but not the length; of the ALTD sections,
     * only the best design's own counts. */
    {"pirk_tokens_not_whole.intout", READQUIB_KIND_PIRK, READQUIB_FILE_WARNING,
     "GEOX position 15: \"1.5Q\" read as 1.5\nALTD position 20: \"1800.25 kg\" read as 1800.25",
     {{"CONT", READQUIB_SECTION_ENDED}, {"GEOX", READQUIB_SECTION_ENDED}, {"ALTD", READQUIB_SECTION_ENDED}},
     {{"geox_ExchDepth", READQUIB_VALUE_NOT_WHOLE},
      {"geox_ExchLength", READQUIB_VALUE_READ},
      {"geox_ExchVolume", READQUIB_VALUE_NOT_WHOLE},
      {"altd_ExchWt_fullwater", READQUIB_VALUE_READ},
      {"altd_ExchWt_oper", READQUIB_VALUE_NOT_WHOLE},
      {"altd_designnum", READQUIB_VALUE_READ}}},
    /* Read as the other kind: none of its sections, an error. */
    {"pirk_known.intout", READQUIB_KIND_NOLD, READQUIB_FILE_ERROR, "no DIAGNOSTICS section, so GEOM was not read",
     {{"DIAGNOSTICS", READQUIB_SECTION_NOT_FOUND}, {"GEOM", READQUIB_SECTION_NOT_FOUND}},
     {{"diag_numofwarnings", READQUIB_VALUE_NOT_FOUND}}},
    {"nold_known.intout", READQUIB_KIND_PIRK, READQUIB_FILE_ERROR, "no CONT section, so GEOX and ALTD were not read",
     {{"CONT", READQUIB_SECTION_NOT_FOUND}, {"GEOX", READQUIB_SECTION_NOT_FOUND}, {"ALTD", READQUIB_SECTION_NOT_READ}},
     {{"cont_numoferrors", READQUIB_VALUE_NOT_FOUND}}},
    /* GEOM, but no DIAGNOSTICS before it: the search for DIAGNOSTICS ran to
     * the end of the file, and GEOM was never reached. */
    {"kind_altd_first.intout", READQUIB_KIND_NOLD, READQUIB_FILE_ERROR, "no DIAGNOSTICS section, so GEOM was not read",
     {{"DIAGNOSTICS", READQUIB_SECTION_NOT_FOUND}, {"GEOM", READQUIB_SECTION_NOT_FOUND}},
     {{"geox_Tube_length", READQUIB_VALUE_NOT_FOUND}}},
};

/* Compares one open result with its row. Kind, status and problems come first, then the state of
   each listed section and value, each checked against the older and simpler call for the same
   fact: the found flag for a section, the getter's status for a value. */
static void check_state_case(const struct state_case* c, readquib_result* r)
{
    int status = -1;
    int kind = -1;
    /* Has to hold the longest text in state_cases with its zero, or the call reports a buffer that
       is too small. The longest now has six lines and 226 characters. */
    char problems[256];
    size_t length = 0;
    size_t i;
    CHECK(readquib_kind(r, &kind) == READQUIB_OK && kind == c->kind);
    CHECK(readquib_file_status(r, &status) == READQUIB_OK);
    CHECK(readquib_problems(r, problems, sizeof problems, &length) == READQUIB_OK);
    if (status != c->status || strcmp(problems, c->problems) != 0 || length != strlen(problems)) {
        printf("  %s: status %d \"%s\", expected %d \"%s\"\n", c->file, status, problems, c->status, c->problems);
        ++failures;
    }
    /* The bound is tested before the name, so a list that fills its array is not read past its
       end. */
    for (i = 0; i < 3 && c->sections[i].name != NULL; ++i) {
        int state = -1;
        int found = -1;
        CHECK(readquib_section_state(r, c->sections[i].name, &state) == READQUIB_OK);
        CHECK(readquib_section_found(r, c->sections[i].name, &found) == READQUIB_OK);
        if (state != c->sections[i].state) {
            printf("  %s: section %s is %d, expected %d\n", c->file, c->sections[i].name, state, c->sections[i].state);
            ++failures;
        }
        /* The found flag is 1 for a section that was read, whether or not its end marker came. Not
           found, not read and found for another design all give 0. */
        CHECK(found == (state == READQUIB_SECTION_ENDED || state == READQUIB_SECTION_UNTERMINATED));
    }
    for (i = 0; i < 6 && c->values[i].name != NULL; ++i) {
        const char* name = c->values[i].name;
        int state = -1;
        int got = -1;
        int number = 0;
        double real = 0.0;
        char letters[8];
        /* Seven possible outcomes shrink to three statuses: a value that was not found or not held
           has a status of its own, and the remaining states, such as no letter or a token not read
           whole, still count as READQUIB_OK because the getter hands something out. */
        int expected_status = c->values[i].state == READQUIB_VALUE_NOT_FOUND ? READQUIB_NOT_FOUND
                              : c->values[i].state == READQUIB_VALUE_NOT_HELD ? READQUIB_NOT_HELD
                                                                               : READQUIB_OK;
        CHECK(readquib_value_state(r, name, &state) == READQUIB_OK);
        if (state != c->values[i].state) {
            printf("  %s: value %s is %d, expected %d\n", c->file, name, state, c->values[i].state);
            ++failures;
        }
        /* The type decides which getter is asked, since the wrong one would answer with a type
           error. Only the status is of interest here, so the values are dropped. */
        switch (readquib_value_type(c->kind, name)) {
        case READQUIB_TYPE_INTEGER: got = readquib_get_int(r, name, &number); break;
        case READQUIB_TYPE_REAL: got = readquib_get_double(r, name, &real, NULL, 0); break;
        default: got = readquib_get_letters(r, name, letters, sizeof letters, NULL); break;
        }
        CHECK(got == expected_status);
    }
}

/* A token not read whole still gives the library's value, and the getters
 * hand it out as read; a table has the same state. */
static void test_tokens_not_whole(void)
{
    readquib_result* r = open_silent("nold_tokens_not_whole.intout", READQUIB_KIND_NOLD);
    /* Points into the static buffer of fixture. It holds until the table is read below because
       fixture is not called in between; a new call there would change the path under it. */
    const char* path = fixture("nold_tokens_not_whole.intout");
    readquib_table* table = NULL;
    int number = -1;
    double real = -1.0;
    char unit[4];
    CHECK(r != NULL);
    if (r == NULL) {
        return;
    }
    CHECK(readquib_get_int(r, "diag_numofwarnings", &number) == READQUIB_OK && number == 3);
    CHECK(readquib_get_int(r, "geox_Bundle_numtubes", &number) == READQUIB_OK && number == 0);
    /* The conversion stops at the D of 0.60960D+01, so the exponent is not applied: the value is
       0.6096, not 6.096. That is why the token is flagged. */
    CHECK(readquib_get_double(r, "geox_Tube_length", &real, unit, sizeof unit) == READQUIB_OK && real == 0.6096);
    /* Likewise 0,8 ends at the comma and gives 0. */
    CHECK(readquib_get_double(r, "geox_Shell_dia", &real, unit, sizeof unit) == READQUIB_OK && real == 0.0);
    /* The token here is INFINITY, which is taken whole and so not flagged. The check asks for a
       number above 1e308. */
    CHECK(readquib_get_double(r, "geox_Shell_LargeKShelldia", &real, unit, sizeof unit) == READQUIB_OK &&
          real > 1e308);
    readquib_close(r);
    CHECK(readquib_read_table(&path, 1, READQUIB_KIND_AUTO, 1, NULL, NULL, &table) == READQUIB_OK);
    /* CHECK does not stop the test, so the pointer is tested before the columns are read. */
    if (table != NULL) {
        /* The columns of a table are found by kind and index, while the single read above goes by
           name. Row 0 is the one file of this table. */
        const int index = readquib_value_index(READQUIB_KIND_NOLD, "geox_Tube_length");
        CHECK(readquib_table_value_states(table, READQUIB_KIND_NOLD, index)[0] == READQUIB_VALUE_NOT_WHOLE);
        CHECK(readquib_table_reals(table, READQUIB_KIND_NOLD, index)[0] == 0.6096);
        CHECK(readquib_table_statuses(table)[0] == READQUIB_FILE_WARNING);
        readquib_table_free(table);
    }
}

static void test_states(void)
{
    /* Runs every row of state_cases through its own handle, then one file from another folder
       whose best design is 0. */
    size_t i;
    for (i = 0; i < sizeof state_cases / sizeof state_cases[0]; ++i) {
        readquib_result* r = open_silent(state_cases[i].file, state_cases[i].kind);
        check_state_case(&state_cases[i], r);
        readquib_close(r);
    }
    {
        /* No ALTD section read for best design 0, and no warning for it. */
        readquib_result* r = NULL;
        char path[1024];
        int state = -1;
        int status = -1;
        snprintf(path, sizeof path, "%s/../../../tests/fixtures/pirk/best_design_zero.intout", fixture_dir);
        CHECK(readquib_open(path, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
        if (r != NULL) {
            /* With no best design there is nothing to look for: ALTD is reported as not read, its
               values as not found, and the file stays READQUIB_FILE_OK. Compare
               pirk_other_design.intout in state_cases, where design 3 is wanted and absent and the
               file gets a warning. */
            CHECK(readquib_section_state(r, "ALTD", &state) == READQUIB_OK && state == READQUIB_SECTION_NOT_READ);
            CHECK(readquib_value_state(r, "altd_ExchWt_oper", &state) == READQUIB_OK &&
                  state == READQUIB_VALUE_NOT_FOUND);
            CHECK(readquib_file_status(r, &status) == READQUIB_OK && status == READQUIB_FILE_OK);
            readquib_close(r);
        }
    }
}

/* The file tells its kind by its first marker of either kind, read as the
 * library reads lines. */
static void test_kind_rule(void)
{
    /* Covers readquib_tell_kind and READQUIB_KIND_AUTO together, because both have to come to the
       same answer. The second half is about the error text: it belongs to the latest call, so
       successes and refused arguments have to clear it. */
    readquib_result* r = NULL;
    int kind = -1;
    CHECK(readquib_tell_kind(fixture("nold_known.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    /* GEOM is enough to tell the kind, although a read of this file passes that section over
       because it comes before DIAGNOSTICS. */
    CHECK(readquib_tell_kind(fixture("nold_geom_first.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    CHECK(readquib_tell_kind(fixture("pirk_known.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_PIRK);
    CHECK(readquib_tell_kind(fixture("nold_cut_off.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    /* An ALTD marker does not tell the kind: it is not among the four that the error text below
       names. The search goes on to the GEOM marker of this file. */
    CHECK(readquib_tell_kind(fixture("kind_altd_first.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);

    /* Its marker lies past a 0x1A byte: no kind, on every platform. */
    CHECK(readquib_tell_kind(fixture("kind_after_end_of_text.intout"), &kind) == READQUIB_ERROR_KIND);
    CHECK(strcmp(readquib_error_text(), "no DIAGNOSTICS, GEOM, CONT or GEOX marker") == 0);
    r = (readquib_result*)&failures;
    CHECK(readquib_open(fixture("kind_after_end_of_text.intout"), READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) ==
          READQUIB_ERROR_KIND);
    /* A file whose kind cannot be told gives no handle, unlike a file read under the wrong kind,
       which gives one with an error status. */
    CHECK(r == NULL);
    CHECK(strcmp(readquib_error_text(), "no DIAGNOSTICS, GEOM, CONT or GEOX marker") == 0);

    r = open_silent("pirk_known.intout", READQUIB_KIND_AUTO);
    CHECK(readquib_kind(r, &kind) == READQUIB_OK && kind == READQUIB_KIND_PIRK);
    /* An empty text after a success, never NULL, so it can always be compared. */
    CHECK(strcmp(readquib_error_text(), "") == 0);
    readquib_close(r);

    CHECK(readquib_tell_kind(fixture("no_such_file.intout"), &kind) == READQUIB_ERROR_OPEN);
    CHECK(strcmp(readquib_error_text(), "No such file or directory") == 0);
    /* A success after a failure leaves no reason behind, whichever call
     * failed before. */
    CHECK(readquib_tell_kind(fixture("pirk_known.intout"), &kind) == READQUIB_OK);
    CHECK(strcmp(readquib_error_text(), "") == 0);
    CHECK(readquib_open(fixture("no_such_file.intout"), READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) ==
          READQUIB_ERROR_OPEN);
    CHECK(readquib_tell_kind(fixture("nold_known.intout"), &kind) == READQUIB_OK && kind == READQUIB_KIND_NOLD);
    CHECK(strcmp(readquib_error_text(), "") == 0);
    CHECK(readquib_tell_kind(fixture("no_such_file.intout"), &kind) == READQUIB_ERROR_OPEN);
    /* Here the success is an open and the failure before it a readquib_tell_kind; above it was the
       other way round. The text is shared by both calls, so both orders are tested. */
    r = open_silent("nold_known.intout", READQUIB_KIND_AUTO);
    CHECK(strcmp(readquib_error_text(), "") == 0);
    readquib_close(r);
    CHECK(readquib_tell_kind(NULL, &kind) == READQUIB_ERROR_ARGUMENT);
    /* An argument refused leaves no reason of an earlier failure behind,
     * as readquib_open's does. */
    CHECK(readquib_tell_kind(fixture("no_such_file.intout"), &kind) == READQUIB_ERROR_OPEN);
    CHECK(readquib_tell_kind(NULL, &kind) == READQUIB_ERROR_ARGUMENT);
    CHECK(strcmp(readquib_error_text(), "") == 0);
    CHECK(readquib_tell_kind(fixture("no_such_file.intout"), &kind) == READQUIB_ERROR_OPEN);
    CHECK(readquib_open(NULL, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(strcmp(readquib_error_text(), "") == 0);
}

/* A name that is not ASCII, given in UTF-8: on Windows opened by its wide
 * name. */
static void test_utf8_name(void)
{
    readquib_result* r = NULL;
    char path[1024];
    int value = 0;
    /* The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
       and the c of the next part is one. */
    snprintf(path, sizeof path, "%s/../names/\xc3\xa9" "changeur \xe6\xb8\xa9.intout", fixture_dir);
    CHECK(readquib_open(path, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
    if (r != NULL) {
        CHECK(readquib_get_int(r, "diag_numofwarnings", &value) == READQUIB_OK && value == 3);
        readquib_close(r);
    }
    /* Bytes that are not UTF-8 are refused on Windows, and a file of that
     * name does not exist elsewhere. */
    snprintf(path, sizeof path, "%s/../names/\xc3" "changeur.intout", fixture_dir);
    /* The byte 0xC3 announces a sequence of two bytes, but the letter c cannot be its second, so
       the name is not UTF-8. */
    CHECK(readquib_open(path, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
}

/* The folder of the fixtures and a name, as UTF-16: the folder's bytes are
 * ASCII here, the name is given in units. 0 when the folder is not ASCII. */
static int wide_path(uint16_t* out, size_t size, const char* folder, const uint16_t* name)
{
    /* Counts the units written to out. The folder is copied first and the name, which brings its
       own slash, goes right behind it. */
    size_t used = 0;
    for (; *folder != '\0'; ++folder) {
        /* One unit is kept back for the closing zero, so a buffer of 1024 takes 1023 units at
           most. A path that does not fit is refused and not cut, since a cut path could name some
           other file. */
        if ((unsigned char)*folder >= 0x80 || used + 1 >= size) {
            return 0;
        }
        out[used++] = (unsigned char)*folder;
    }
    for (; *name != 0; ++name) {
        if (used + 1 >= size) {
            return 0;
        }
        out[used++] = *name;
    }
    out[used] = 0;
    return 1;
}

/* Names given in UTF-16: on Windows opened by that wide name, elsewhere by
 * its UTF-8 form. "Warmetauscher Delta-tau" and three Chinese characters lie
 * outside every Windows code page; an unpaired surrogate has no name. */
static void test_utf16_names(void)
{
    /* The units are given as numbers wherever they are not ASCII, so the name does not depend on
       the encoding in which this source is read. */
    static const uint16_t name[] = {'/', '.', '.', '/', 'n', 'a', 'm', 'e', 's', '/', 'W', 0xE4, 'r', 'm',
                                    'e', 't', 'a', 'u', 's', 'c', 'h', 'e', 'r', ' ', 0x394, 0x3C4, ' ', 0x6362,
                                    0x70ED, 0x5668, '.', 'i', 'n', 't', 'o', 'u', 't', 0};
    /* U+1F525 as a pair: a well-formed name of no file. */
    static const uint16_t pair[] = {'/', 0xD83D, 0xDD25, '.', 'i', 'n', 't', 'o', 'u', 't', 0};
    /* In UTF-16 a unit from D800 to DBFF has to be followed by one from DC00 to DFFF. These four
       break the rule in different ways: a first half before a plain character, a second half
       alone, the halves in reverse order, and a first half before the end. */
    static const uint16_t high_alone[] = {'/', 'a', 0xD83D, '.', 'i', 'n', 't', 'o', 'u', 't', 0};
    static const uint16_t low_alone[] = {'/', 0xDD25, 0};
    static const uint16_t reversed[] = {'/', 0xDD25, 0xD83D, 0};
    static const uint16_t high_last[] = {'/', 0xD83D, 0};
    const uint16_t* const refused[] = {high_alone, low_alone, reversed, high_last};
    static uint16_t paths[4][1024];
    const uint16_t* list[4];
    readquib_result* r = NULL;
    readquib_table* table = NULL;
    size_t n;
    int value = 0;
    /* The tests below need every path, so without them the whole test counts as one failure and
       ends. It is not passed over in silence. */
    if (!wide_path(paths[0], 1024, fixture_dir, name) || !wide_path(paths[1], 1024, fixture_dir, pair) ||
        !wide_path(paths[2], 1024, fixture_dir, high_alone)) {
        printf("the fixtures' folder is not ASCII: UTF-16 names not tried\n");
        ++failures;
        return;
    }
    CHECK(readquib_open_utf16(paths[0], READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
    if (r != NULL) {
        /* This file holds 5 warnings where nold_known.intout holds 3, so opening the wrong file
           would show. */
        CHECK(readquib_get_int(r, "diag_numofwarnings", &value) == READQUIB_OK && value == 5);
        readquib_close(r);
    }
    CHECK(strcmp(readquib_error_text(), "") == 0);
    r = (readquib_result*)&failures;
    CHECK(readquib_open_utf16(paths[1], READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
    CHECK(r == NULL);
    CHECK(strcmp(readquib_error_text(), "No such file or directory") == 0);
    /* These names come without the folder. It makes no difference: the error text has to speak of
       the name's form, not of a file that does not exist. */
    for (n = 0; n < sizeof refused / sizeof refused[0]; ++n) {
        r = (readquib_result*)&failures;
        CHECK(readquib_open_utf16(refused[n], READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
        CHECK(r == NULL);
        CHECK(strcmp(readquib_error_text(), "the file name is not UTF-16") == 0);
    }
    CHECK(readquib_open_utf16(NULL, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(r == NULL);

    /* A table of them, in order, every row its own. */
    for (n = 0; n < 3; ++n) {
        list[n] = paths[n];
    }
    /* The first file once more, behind two rows that fail: its values have to land in row 3 and
       not move up. */
    list[3] = paths[0];
    CHECK(readquib_read_table_utf16(list, 4, READQUIB_KIND_AUTO, 2, NULL, NULL, &table) == READQUIB_OK);
    if (table != NULL) {
        /* The columns belong to the table and are read in place, so all the checks come before
           readquib_table_free. */
        const int* read_statuses = readquib_table_read_statuses(table);
        const int* statuses = readquib_table_statuses(table);
        const int* kinds = readquib_table_kinds(table);
        const int* warnings = readquib_table_integers(table, READQUIB_KIND_NOLD,
                                                      readquib_value_index(READQUIB_KIND_NOLD, "diag_numofwarnings"));
        CHECK(readquib_table_rows(table) == 4);
        CHECK(read_statuses[0] == READQUIB_OK && read_statuses[3] == READQUIB_OK);
        CHECK(kinds[0] == READQUIB_KIND_NOLD && statuses[0] == READQUIB_FILE_OK && warnings[0] == 5);
        CHECK(kinds[3] == READQUIB_KIND_NOLD && warnings[3] == 5);
        /* A row that could not be read keeps its place, with kind 0 and an error as its file
           status. The reason stands in its problems text, where a file that was read lists its
           own. */
        CHECK(read_statuses[1] == READQUIB_ERROR_OPEN && statuses[1] == READQUIB_FILE_ERROR && kinds[1] == 0);
        CHECK(strcmp(readquib_table_problems(table, 1), "No such file or directory") == 0);
        CHECK(read_statuses[2] == READQUIB_ERROR_OPEN && statuses[2] == READQUIB_FILE_ERROR);
        CHECK(strcmp(readquib_table_problems(table, 2), "the file name is not UTF-16") == 0);
        readquib_table_free(table);
    }
    /* Set to something other than NULL, so that the refused call has to clear it. */
    table = (readquib_table*)&failures;
    CHECK(readquib_read_table_utf16(NULL, 1, READQUIB_KIND_AUTO, 0, NULL, NULL, &table) == READQUIB_ERROR_ARGUMENT);
    CHECK(table == NULL);
}

/* Standard input, read once to its end, whatever it is. */
static void test_stdin(void)
{
    /* Puts a fixture in the place of standard input and reads it three times: with the kind told
       from the data, again with nothing left, and after reopening with the kind given. */
    readquib_result* r = NULL;
    int kind = -1;
    int value = 0;
    if (freopen(fixture("pirk_known.intout"), "r", stdin) == NULL) {
        printf("cannot reopen standard input\n");
        ++failures;
        return;
    }
    CHECK(readquib_open_stdin(READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
    if (r != NULL) {
        CHECK(readquib_kind(r, &kind) == READQUIB_OK && kind == READQUIB_KIND_PIRK);
        CHECK(readquib_get_int(r, "altd_designnum", &value) == READQUIB_OK && value == 3);
        readquib_close(r);
    }
    /* Consumed: nothing is left for a second read. */
    CHECK(readquib_open_stdin(READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_KIND);
    CHECK(r == NULL);
    /* Read as a kind, it is still read to its end, past the ALTD section of
     * design 4, which the search for design 3 never reaches. */
    if (freopen(fixture("pirk_known.intout"), "r", stdin) == NULL) {
        ++failures;
        return;
    }
    CHECK(readquib_open_stdin(READQUIB_KIND_PIRK, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
    readquib_close(r);
    /* Asks the stream itself: a read that stopped at the section of the best design would leave
       the rest of the file for whoever reads standard input next. */
    CHECK(getc(stdin) == EOF);
}

#if !defined(_WIN32)
/* The paths belong to test_fifo and have to live until it has joined the thread. */
struct fifo_writer {
    const char* fifo;
    const char* source;
};

/* Copies the source file into the pipe. It needs a thread of its own because opening a named pipe
   for writing waits until someone opens it for reading, and that is the library, called from the
   main thread. */
static void* write_fifo(void* argument)
{
    const struct fifo_writer* writer = (const struct fifo_writer*)argument;
    FILE* in = fopen(writer->source, "rb");
    FILE* out = fopen(writer->fifo, "wb");
    char block[512];
    size_t got;
    while (in != NULL && out != NULL && (got = fread(block, 1, sizeof block, in)) > 0) {
        fwrite(block, 1, got, out);
    }
    if (in != NULL) {
        fclose(in);
    }
    /* Closing the pipe is what gives the reader its end of file; without it the read would wait
       for more. */
    if (out != NULL) {
        fclose(out);
    }
    return NULL;
}

/* A named pipe is read once and tells its kind all the same. */
static void test_fifo(void)
{
    /* An array and not a pointer to the literal, since mkstemp writes the name it chose over the X
       characters. */
    char fifo[] = "/tmp/readquib_c_test_fifo_XXXXXX";
    struct fifo_writer writer;
    pthread_t thread;
    readquib_result* r = NULL;
    char source[1024];
    int kind = -1;
    double weight = 0.0;
    /* mkstemp is used only to find a free name. The plain file it makes has to be removed again,
       because mkfifo fails when the name exists. */
    int fd = mkstemp(fifo);
    if (fd < 0) {
        ++failures;
        return;
    }
    close(fd);
    unlink(fifo);
    if (mkfifo(fifo, 0600) != 0) {
        ++failures;
        return;
    }
    /* Copied out of the static buffer of fixture, which the thread would otherwise share with any
       later call. */
    snprintf(source, sizeof source, "%s", fixture("pirk_known.intout"));
    writer.fifo = fifo;
    writer.source = source;
    /* Started before the open below: each side of a named pipe waits for the other, so opening
       first on this thread would never return. */
    pthread_create(&thread, NULL, write_fifo, &writer);
    CHECK(readquib_open(fifo, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
    pthread_join(thread, NULL);
    if (r != NULL) {
        CHECK(readquib_kind(r, &kind) == READQUIB_OK && kind == READQUIB_KIND_PIRK);
        /* Comes from the ALTD section of design 3, far behind the marker that told the kind, so
           the bytes used for telling the kind must have been kept for the read. */
        CHECK(readquib_get_double(r, "altd_ExchWt_fullwater", &weight, NULL, 0) == READQUIB_OK && weight == 2100.5);
        readquib_close(r);
    }
    unlink(fifo);
}

/* A shell-and-tube file of usual tokens but one, `token` at `position` of
 * DIAGNOSTICS (`diagnostics`) or GEOM, in 13-character fields, six a line,
 * written to a temporary file named in `path`. */
static int write_nold(char* path, int diagnostics, int position, const char* token)
{
    /* The index is the token's position in the section, the same number that the problem texts
       name. Positions without an entry are NULL and are written as blank fields. */
    static const char* const geom[60] = {
        [0] = "1", [6] = "1", [7] = "1", [8] = "6", [12] = "1", [13] = "1", [14] = "0.5", [15] = "0.0",
        [42] = "0", [43] = "0.019", [44] = "0.002", [45] = "0.025", [46] = "0", [47] = "0.019",
        [48] = "6.0", [49] = "5.9", [54] = "2.0", [55] = "100"};
    const char* diag[3] = {"0", "3", "1"};
    /* Replaces the X characters of path, so the caller learns the name through the same argument. */
    int fd = mkstemp(path);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : NULL;
    int i;
    if (out == NULL) {
        return 0;
    }
    /* The position has to fit its section: 0 to 2 for DIAGNOSTICS, 0 to 59 for GEOM. Nothing
       checks it here. */
    if (diagnostics) {
        diag[position] = token;
    }
    fprintf(out, " NOLD design\n %%%%DIAGNOSTICS\n%13s%13s%13s\n %%%%END DIAGNOSTICS\n %%%%GEOM\n", diag[0], diag[1],
            diag[2]);
    for (i = 0; i < 60; ++i) {
        /* The token takes the place of the usual one at its position; everywhere else the usual
           token or a blank field is written. A field is padded to 13 characters but not cut, so a
           longer token would shift the rest of its line. */
        const char* field = !diagnostics && i == position ? token : geom[i] != NULL ? geom[i] : "";
        /* The line ends after every sixth field, so 60 tokens make ten lines. */
        fprintf(out, "%13s%s", field, i % 6 == 5 ? "\n" : "");
    }
    /* fputs takes the text as it is, so two percent signs are enough here where the fprintf above
       needs four. */
    fputs(" %%END GEOM\n", out);
    /* Data still held in the stream is written by fclose, so its result also tells whether the
       file is complete. */
    return fclose(out) == 0;
}

/* A token the conversion does not take whole: its value is what the
 * conversion gave (a truncated one's too), and the problem reports that
 * value as every output writes numbers, sign and all. A code without a
 * letter is "no letter" before "not read whole": no letter is handed out. */
static void test_token_reports(void)
{
    /* Each case puts one odd token into an otherwise usual file, so exactly one problem line is
       expected. */
    static const struct {
        int diagnostics;
        int position;
        const char* token;
        const char* name;
        /* A double for both types. An integer value is the token's number cut toward zero: -3.9x
           is read as -3, and the problem text reports -3 as well, not -3.9. */
        double value;
        const char* problem;
    } cases[] = {
        {0, 54, "4.7Q", "geox_Bundle_numtubepasses", 4, "GEOM position 54: \"4.7Q\" read as 4"},
        {0, 55, "-3.9x", "geox_Bundle_numtubes", -3, "GEOM position 55: \"-3.9x\" read as -3"},
        {0, 14, "0.00001x", "geox_Shell_dia", 0.00001, "GEOM position 14: \"0.00001x\" read as 0.00001"},
        {0, 15, "-0.5e", "geox_Shell_LargeKShelldia", -0.5, "GEOM position 15: \"-0.5e\" read as -0.5"},
        {1, 1, "-12Q", "diag_numofwarnings", -12, "DIAGNOSTICS position 1: \"-12Q\" read as -12"},
        {0, 6, "99Z", "geox_Shell_type_frontendhead", 99, "GEOM position 6: \"99Z\" read as 99"},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Declared inside the loop so that it has its X characters back for each case; mkstemp
           needs them. */
        char path[] = "/tmp/readquib_c_test_token_XXXXXX";
        readquib_result* r = NULL;
        char problems[256] = "";
        int state = -1;
        /* A number that no case expects, so a value that was not delivered cannot pass. */
        double value = -100;
        if (!write_nold(path, cases[i].diagnostics, cases[i].position, cases[i].token)) {
            printf("cannot write %s\n", path);
            ++failures;
            continue;
        }
        CHECK(readquib_open(path, READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
        if (r == NULL) {
            remove(path);
            continue;
        }
        CHECK(readquib_problems(r, problems, sizeof problems, NULL) == READQUIB_OK);
        CHECK(readquib_value_state(r, cases[i].name, &state) == READQUIB_OK);
        /* Asks through the getter that fits and widens an integer to a double, so that one
           comparison below serves both types. */
        if (readquib_value_type(READQUIB_KIND_NOLD, cases[i].name) == READQUIB_TYPE_INTEGER) {
            int number = -100;
            CHECK(readquib_get_int(r, cases[i].name, &number) == READQUIB_OK);
            value = number;
        } else {
            CHECK(readquib_get_double(r, cases[i].name, &value, NULL, 0) == READQUIB_OK);
        }
        if (strcmp(problems, cases[i].problem) != 0 || state != READQUIB_VALUE_NOT_WHOLE || value != cases[i].value) {
            printf("  \"%s\": %s is %.17g (state %d), problems \"%s\"; expected %.17g, \"%s\"\n", cases[i].token,
                   cases[i].name, value, state, problems, cases[i].value, cases[i].problem);
            ++failures;
        }
        /* The case with code 99, which has no letter. The integer is "token not read whole", but
           the letter and the TEMA text made from it are "no letter". In
           nold_tokens_not_whole.intout the token 2Z gives code 2, which has a letter, and there
           the letter is "not read whole" instead. */
        if (cases[i].position == 6) {
            char letters[8];
            int known = -1;
            CHECK(readquib_value_state(r, "geox_Shell_type_frontendhead_letter", &state) == READQUIB_OK &&
                  state == READQUIB_VALUE_NO_LETTER);
            CHECK(readquib_value_state(r, "geox_Shell_type_TEMA", &state) == READQUIB_OK &&
                  state == READQUIB_VALUE_NO_LETTER);
            CHECK(readquib_get_letters(r, "geox_Shell_type_TEMA", letters, sizeof letters, &known) == READQUIB_OK &&
                  known == 0);
        }
        readquib_close(r);
        remove(path);
    }
}

/* Standard input is read up to 256 MiB: a stream of exactly that holds its
 * file, one byte more is refused, with the reason. */
static void test_stdin_limit(void)
{
    /* 256 shifted left by 20 is 268,435,456 bytes, which fits a long of 32 bits. */
    static const long kMost = 256L << 20;
    char path[] = "/tmp/readquib_c_test_long_XXXXXX";
    FILE* source = fopen(fixture("pirk_known.intout"), "rb");
    int fd = mkstemp(path);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : NULL;
    char block[16384];
    size_t got;
    int extra;
    if (source == NULL || out == NULL) {
        ++failures;
        return;
    }
    while ((got = fread(block, 1, sizeof block, source)) > 0) {
        fwrite(block, 1, got, out);
    }
    fclose(source);
    /* Lines of filler after the file, up to the size. */
    memset(block, ' ', sizeof block);
    /* One line break in every block, so the filler is made of lines of 16 kB and not of a single
       line of 256 MiB. */
    block[sizeof block - 1] = '\n';
    /* Whole blocks for as long as one more still fits. The length of the fixture is not a multiple
       of the block, so a rest of less than one block can remain, and the loop below fills it byte
       by byte to reach the size exactly. */
    while (ftell(out) + (long)sizeof block <= kMost) {
        fwrite(block, 1, sizeof block, out);
    }
    while (ftell(out) < kMost) {
        fputc('\n', out);
    }
    fclose(out);
    /* Round 0 reads the stream of exactly the limit, round 1 the same file with one byte added. */
    for (extra = 0; extra <= 1; ++extra) {
        readquib_result* r = NULL;
        int value = 0;
        if (extra) {
            FILE* more = fopen(path, "ab");
            CHECK(more != NULL && fputc('\n', more) == '\n' && fclose(more) == 0);
        }
        /* Reopening starts from the first byte again, since round 0 has read the stream to its
           end. */
        if (freopen(path, "rb", stdin) == NULL) {
            ++failures;
            break;
        }
        if (!extra) {
            CHECK(readquib_open_stdin(READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_OK);
            /* The file stands at the start of the stream, so its values have to be there in spite
               of all the filler behind it. */
            CHECK(readquib_get_int(r, "altd_designnum", &value) == READQUIB_OK && value == 3);
            readquib_close(r);
        } else {
            CHECK(readquib_open_stdin(READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
            CHECK(r == NULL);
            CHECK(strstr(readquib_error_text(), "longer than 256 MiB") != NULL);
        }
    }
    remove(path);
}

/* A table whose rows all read standard input: one row gets all of it, the
 * others nothing, never pieces of it each. The sections lie far apart, so
 * that reads of blocks taken by turns would part them. */
static void test_table_of_stdin_rows(void)
{
    char name[] = "/tmp/readquib_c_test_stdin_XXXXXX";
    /* A NULL in the list of paths stands for standard input, so all four rows ask for the same
       stream. */
    static const char* const paths[] = {NULL, NULL, NULL, NULL};
    enum { kRows = sizeof paths / sizeof paths[0] };
    FILE* source = fopen(fixture("pirk_known.intout"), "rb");
    FILE* spread = NULL;
    int fd = mkstemp(name);
    char line[256];
    int round;
    if (source == NULL || fd < 0 || (spread = fdopen(fd, "wb")) == NULL) {
        ++failures;
        return;
    }
    while (fgets(line, sizeof line, source) != NULL) {
        /* Lines that begin with a blank and two percent signs are the markers. A thousand lines of
           filler, about 70 kB, go before each one, which moves the sections far apart without
           changing what they hold. */
        if (strncmp(line, " %%", 3) == 0) {
            int filler;
            for (filler = 0; filler < 1000; ++filler) {
                fputs("filler filler filler filler filler filler filler filler filler filler\n", spread);
            }
        }
        fputs(line, spread);
    }
    fclose(source);
    fclose(spread);
    /* Which row gets the stream depends on the threads, so the table is read eight times. Every
       round reopens the stream, because the one before has used it up. */
    for (round = 0; round < 8; ++round) {
        readquib_table* table = NULL;
        size_t row;
        int read = 0;
        if (freopen(name, "r", stdin) == NULL) {
            ++failures;
            break;
        }
        /* As many threads as rows, so that all rows can reach for the stream at the same moment. */
        CHECK(readquib_read_table(paths, kRows, READQUIB_KIND_AUTO, kRows, NULL, NULL, &table) == READQUIB_OK);
        if (table == NULL) {
            continue;
        }
        for (row = 0; row < kRows; ++row) {
            /* The row that got the whole stream is OK. The others saw an empty one, so they hold
               no marker and fail with that reason; a row holding only part of the file would show
               some other text. */
            if (readquib_table_statuses(table)[row] == READQUIB_FILE_OK) {
                ++read;
            } else {
                CHECK(strcmp(readquib_table_problems(table, row), "no DIAGNOSTICS, GEOM, CONT or GEOX marker") == 0);
            }
        }
        /* Exactly one: with two, the stream would have been read twice, and with none it would
           have been split up. */
        CHECK(read == 1);
        readquib_table_free(table);
    }
    unlink(name);
}
#endif

/* Every row of a table is what the single read of its file gives. */
struct progress_record {
    /* The callback fills these fields without a lock. That rests on it being called on the thread
       that reads the table, which the last field checks. */
    size_t calls;
    size_t last_done;
    /* Set when a later call reports fewer files done than the one before. */
    int went_back;
#if !defined(_WIN32)
    pthread_t caller;
    int other_thread;
#endif
};

/* Called by the library while it reads a table. It only takes notes; test_table judges them
   afterwards. The calling convention in the signature has to match the one the library declares
   for its callback. */
static void READQUIBUTILC_CALL note_progress(void* context, size_t done, size_t count)
{
    struct progress_record* record = (struct progress_record*)context;
    (void)count;
    /* The same number twice is allowed; only a smaller one counts as going back. */
    if (done < record->last_done) {
        record->went_back = 1;
    }
    record->last_done = done;
    ++record->calls;
#if !defined(_WIN32)
    if (!pthread_equal(pthread_self(), record->caller)) {
        record->other_thread = 1;
    }
#endif
}

/* Compares the bytes and not the numbers: a NaN then equals itself, which == would deny, and 0.0
   and -0.0 count as different. */
static int same_double(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

/* Opens the file by itself and takes that result as the truth for the row: status, kind, problems,
   and the state and value of each catalogue entry. No expected values are written here, so any
   file can be a row, one that cannot be read included. */
static void check_row(const readquib_table* table, size_t row, const char* path, int kind)
{
    readquib_result* r = NULL;
    const int status = readquib_open(path, kind, READQUIB_MESSAGES_SILENT, &r);
    int k;
    CHECK(readquib_table_read_statuses(table)[row] == status);
    if (status != READQUIB_OK) {
        CHECK(readquib_table_kinds(table)[row] == 0);
        CHECK(readquib_table_statuses(table)[row] == READQUIB_FILE_ERROR);
        /* The error text is that of the open made at the top of this function. Do not put another
           open in between, or the row would be compared with the wrong reason. */
        CHECK(strcmp(readquib_table_problems(table, row), readquib_error_text()) == 0);
        /* A row without a kind has to look empty in the columns of both kinds. Only the first
           column of each is looked at. */
        for (k = READQUIB_KIND_NOLD; k <= READQUIB_KIND_PIRK; ++k) {
            CHECK(readquib_table_value_states(table, k, 0)[row] == READQUIB_VALUE_NO_ROW);
            CHECK(readquib_table_section_states(table, k, 0)[row] == READQUIB_SECTION_NOT_READ);
        }
        return;
    }
    {
        int file_kind = 0;
        int file_status = 0;
        char problems[512];
        readquib_kind(r, &file_kind);
        readquib_file_status(r, &file_status);
        readquib_problems(r, problems, sizeof problems, NULL);
        CHECK(readquib_table_kinds(table)[row] == file_kind);
        CHECK(readquib_table_statuses(table)[row] == file_status);
        CHECK(strcmp(readquib_table_problems(table, row), problems) == 0);
        /* The table has columns for both kinds, and each row has a cell in all of them. The cells
           of the kind that the file does not have are checked too, so that nothing from another
           row shows there. */
        for (k = READQUIB_KIND_NOLD; k <= READQUIB_KIND_PIRK; ++k) {
            int i;
            for (i = 0; i < readquib_section_count(k); ++i) {
                /* What a section of the other kind has to show; for the file's own kind the single
                   read replaces it. */
                int state = READQUIB_SECTION_NOT_READ;
                if (k == file_kind) {
                    readquib_section_state(r, readquib_section_code(k, i), &state);
                }
                CHECK(readquib_table_section_states(table, k, i)[row] == state);
            }
            for (i = 0; i < readquib_value_count(k); ++i) {
                readquib_value_info info;
                int state = READQUIB_VALUE_NO_ROW;
                readquib_value_info_at(k, i, &info);
                if (k != file_kind) {
                    CHECK(readquib_table_value_states(table, k, i)[row] == state);
                    continue;
                }
                readquib_value_state(r, info.name, &state);
                CHECK(readquib_table_value_states(table, k, i)[row] == state);
                if (info.type == READQUIB_TYPE_INTEGER) {
                    int value = 0;
                    readquib_get_int(r, info.name, &value);
                    CHECK(readquib_table_integers(table, k, i)[row] == value);
                    /* A column has one type, and asking for it as another gives NULL. */
                    CHECK(readquib_table_reals(table, k, i) == NULL);
                } else if (info.type == READQUIB_TYPE_REAL) {
                    double value = 0.0;
                    readquib_get_double(r, info.name, &value, NULL, 0);
                    CHECK(same_double(readquib_table_reals(table, k, i)[row], value));
                } else {
                    char letters[8];
                    size_t width = 0;
                    const char* column = readquib_table_letters(table, k, i, &width);
                    readquib_get_letters(r, info.name, letters, sizeof letters, NULL);
                    /* The letters of all rows lie in one block, four bytes a row: up to three
                       letters and a zero. Row 2, for instance, starts at byte 8. */
                    CHECK(width == 4 && strcmp(column + row * width, letters) == 0);
                }
            }
        }
    }
    readquib_close(r);
}

/* Reads the same list with different numbers of threads and with the kind told or given, and holds
   every row against a single read. Good, damaged and unreadable files are mixed, so rows that fail
   lie between rows that succeed. */
static void test_table(void)
{
    static const char* const names[] = {"nold_known.intout",        "pirk_known.intout",   "nold_cut_off.intout",
                                        "pirk_other_design.intout", "nold_unknown_codes.intout",
                                        "no_such_file.intout",      "kind_after_end_of_text.intout",
                                        "nold_no_geom.intout",      "nold_geom_first.intout"};
    /* Nine names repeated seven times make 63 rows, and the folder itself is added as the last
       one, 64 in all. */
    enum { kFiles = sizeof names / sizeof names[0], kRepeats = 7 };
    static char paths[kFiles * kRepeats + 1][1024];
    const char* list[kFiles * kRepeats + 1];
    static const int jobs[] = {0, 1, 3};
    static const int kinds[] = {READQUIB_KIND_AUTO, READQUIB_KIND_NOLD};
    size_t n;
    size_t j;
    size_t k;
    for (n = 0; n < kFiles * kRepeats; ++n) {
        /* Every path gets its own copy, because fixture would give all of them the same buffer. */
        snprintf(paths[n], sizeof paths[n], "%s", fixture(names[n % kFiles]));
        list[n] = paths[n];
    }
    /* n is now the number of repeated rows, so this fills the one slot that the loop left free. */
    snprintf(paths[n], sizeof paths[n], "%s", fixture_dir);
    list[n] = paths[n];
    ++n;
    for (j = 0; j < sizeof jobs / sizeof jobs[0]; ++j) {
        for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
            readquib_table* table = NULL;
            struct progress_record record;
            size_t row;
            /* The record starts anew for each table; the numbers of the table before would look
               like progress going back. */
            memset(&record, 0, sizeof record);
#if !defined(_WIN32)
            record.caller = pthread_self();
#endif
            CHECK(readquib_read_table(list, n, kinds[k], jobs[j], note_progress, &record, &table) == READQUIB_OK);
            if (table == NULL) {
                continue;
            }
            CHECK(readquib_table_rows(table) == n);
            /* At least one call, the last of them reporting all files done, and no step back on
               the way. */
            CHECK(record.calls >= 1 && record.last_done == n && !record.went_back);
            /* Alone, the calling thread tells the progress after every file. */
            CHECK(jobs[j] != 1 || record.calls >= n);
#if !defined(_WIN32)
            CHECK(!record.other_thread);
#endif
            for (row = 0; row < n; ++row) {
                check_row(table, row, list[row], kinds[k]);
            }
            /* Below, a row, a kind, a column or a type that the table does not have gives NULL.
               The last valid columns are checked as well, so that a limit set one too low is
               noticed. */
            CHECK(readquib_table_problems(table, n) == NULL);
            CHECK(readquib_table_value_states(table, 0, 0) == NULL);
            CHECK(readquib_table_value_states(table, READQUIB_KIND_PIRK, value_count(READQUIB_KIND_PIRK)) == NULL);
            CHECK(readquib_table_integers(table, READQUIB_KIND_NOLD, value_at(READQUIB_KIND_NOLD, "geox_Tube_length")) == NULL);
            CHECK(readquib_table_section_states(table, READQUIB_KIND_NOLD, section_count(READQUIB_KIND_NOLD)) == NULL);
            CHECK(readquib_table_section_states(table, READQUIB_KIND_PIRK, section_count(READQUIB_KIND_PIRK)) == NULL);
            CHECK(readquib_table_section_states(table, READQUIB_KIND_PIRK, section_count(READQUIB_KIND_PIRK) - 1) != NULL);
            CHECK(readquib_table_section_states(table, READQUIB_KIND_NOLD, -1) == NULL);
            CHECK(readquib_table_value_states(table, READQUIB_KIND_NOLD, value_count(READQUIB_KIND_NOLD)) == NULL);
            CHECK(readquib_table_value_states(table, READQUIB_KIND_PIRK, value_count(READQUIB_KIND_PIRK) - 1) != NULL);
            readquib_table_free(table);
        }
    }
    {
        readquib_table* table = (readquib_table*)&failures;
        /* The arguments are refused before anything is read, and the table pointer, which was not
           NULL, is cleared. */
        CHECK(readquib_read_table(list, n, 3, 0, NULL, NULL, &table) == READQUIB_ERROR_ARGUMENT && table == NULL);
        CHECK(readquib_read_table(NULL, 2, 0, 0, NULL, NULL, &table) == READQUIB_ERROR_ARGUMENT);
        /* A list of no files is valid. It gives a table of 0 rows, which still has to be freed. */
        CHECK(readquib_read_table(list, 0, 0, 0, NULL, NULL, &table) == READQUIB_OK && table != NULL);
        CHECK(readquib_table_rows(table) == 0);
        readquib_table_free(table);
        readquib_table_free(NULL);
    }
}

/* Every text the interface hands out, into buffers of every size around
 * its length: a size of length + 1 holds it whole (READQUIB_OK), anything
 * smaller receives what fits and its zero (READQUIB_ERROR_BUFFER), a size
 * of 0 receives nothing, and no byte past the size changes. The length,
 * where the function gives it, is the whole text's whatever the size. */
enum text_source { TEXT_NAME, TEXT_UNIT, TEXT_LETTERS, TEXT_PROBLEMS, TEXT_MESSAGES };

/* One text of the interface and the way to ask for it. source decides which of the other fields
   matter: the name is not needed for problems and messages, and the file not for names. */
struct text_case {
    enum text_source source;
    const char* file; /* read with READQUIB_MESSAGES_CAPTURE; NULL for a name of the catalogue */
    int kind;
    const char* name; /* the value asked for; for TEXT_NAME by its index in the catalogue */
    /* NULL for the messages: test_text_boundaries then reads them once into a large buffer and
       uses that text. */
    const char* expected;
};

static const struct text_case text_cases[] = {
    {TEXT_NAME, NULL, READQUIB_KIND_NOLD, "diag_numofwarnings", "diag_numofwarnings"},
    {TEXT_NAME, NULL, READQUIB_KIND_NOLD, "geox_Tube_outsidedia_lowfinrootdia", "geox_Tube_outsidedia_lowfinrootdia"},
    {TEXT_NAME, NULL, READQUIB_KIND_PIRK, "altd_ExchWt_oper", "altd_ExchWt_oper"},
    {TEXT_UNIT, "pirk_known.intout", READQUIB_KIND_PIRK, "geox_tot_ht_trs_SA", "M2"},
    {TEXT_UNIT, "pirk_known.intout", READQUIB_KIND_PIRK, "geox_ExchVolume", "M3"},
    {TEXT_UNIT, "pirk_known.intout", READQUIB_KIND_PIRK, "altd_ExchWt_empty", "kg"},
    {TEXT_UNIT, "nold_known.intout", READQUIB_KIND_NOLD, "geox_Tube_length", "M"},
    {TEXT_LETTERS, "nold_known.intout", READQUIB_KIND_NOLD, "geox_Shell_type_TEMA", "BET"},
    {TEXT_LETTERS, "nold_known.intout", READQUIB_KIND_NOLD, "geox_Shell_type_rearendhead_letter", "T"},
    {TEXT_PROBLEMS, "nold_cut_off.intout", READQUIB_KIND_NOLD, NULL, "GEOM section ends without its end marker"},
    {TEXT_PROBLEMS, "pirk_other_design.intout", READQUIB_KIND_PIRK, NULL,
     "no ALTD section of the best design 3; the last one read is of design 2"},
    {TEXT_PROBLEMS, "pirk_two_problems.intout", READQUIB_KIND_PIRK, NULL,
     "GEOX section ends without its end marker\nno ALTD section of the best design 3"},
    {TEXT_PROBLEMS, "nold_known.intout", READQUIB_KIND_NOLD, NULL, ""},
    {TEXT_MESSAGES, "nold_no_geom.intout", READQUIB_KIND_NOLD, NULL, NULL},
    {TEXT_MESSAGES, "pirk_known.intout", READQUIB_KIND_PIRK, NULL, NULL},
};

/* One text into `buffer` of `size`; *length gets the whole length where
 * the function tells it, else stays as it was. */
static int fetch_text(const struct text_case* c, const readquib_result* r, char* buffer, size_t size, size_t* length)
{
    double value = 0.0;
    int known = 0;
    /* Hides the differences between the five functions, so that one loop can try every size on
       each of them. Only problems and messages tell a length. */
    switch (c->source) {
    case TEXT_NAME: return readquib_value_name(c->kind, value_at(c->kind, c->name), buffer, size);
    case TEXT_UNIT: return readquib_get_double(r, c->name, &value, buffer, size);
    case TEXT_LETTERS: return readquib_get_letters(r, c->name, buffer, size, &known);
    case TEXT_PROBLEMS: return readquib_problems(r, buffer, size, length);
    case TEXT_MESSAGES: return readquib_messages(r, buffer, size, length);
    }
    /* Reached for no source of the enum. The number differs from both statuses that the caller
       accepts, so it would be counted as a failure. */
    return -100;
}

/* Tries each row of text_cases with a buffer of many sizes and works out the expected status and
   bytes from the length alone. A new text needs no more than a new row. */
static void test_text_boundaries(void)
{
    size_t i;
    for (i = 0; i < sizeof text_cases / sizeof text_cases[0]; ++i) {
        const struct text_case* c = &text_cases[i];
        readquib_result* r = NULL;
        char whole[2048];
        const char* expected = c->expected;
        size_t length;
        size_t size;
        if (c->file != NULL) {
            CHECK(readquib_open(fixture(c->file), c->kind, READQUIB_MESSAGES_CAPTURE, &r) == READQUIB_OK);
            if (r == NULL) {
                continue;
            }
        }
        if (expected == NULL) {
            /* The messages: their whole text, as a large buffer takes it. */
            CHECK(readquib_messages(r, whole, sizeof whole, NULL) == READQUIB_OK);
            CHECK(strstr(whole, " section found") != NULL);
            expected = whole;
        }
        length = strlen(expected);
        /* Goes two sizes past the length, so that the exact fit, length + 1, and a buffer larger
           than needed are both covered. */
        for (size = 0; size <= length + 2; ++size) {
            /* The longest text is 2047 characters, so the largest size is 2049, and the check
               behind it looks at byte 2050. The 8 extra bytes cover that. */
            char buffer[2048 + 8];
            size_t told = 99999;
            const int has_length = c->source == TEXT_PROBLEMS || c->source == TEXT_MESSAGES;
            const int status = fetch_text(c, r, buffer, size, &told);
            size_t kept;
            /* Only the sizes near the length and the first few are worth
             * the memset of the whole buffer. */
            if (size > 4 && size + 4 < length) {
                continue;
            }
            memset(buffer, '#', sizeof buffer);
            {
                /* The call is made a second time now that the buffer is filled; the first one
                   above gave only the status. Both have to agree. */
                const int again = fetch_text(c, r, buffer, size, &told);
                CHECK(again == status);
            }
            /* The characters that fit beside the zero. For M2, of length 2, the sizes 0 to 4 give
               0, 0, 1, 2 and 2. */
            kept = size == 0 ? 0 : (size - 1 < length ? size - 1 : length);
            if (size > length) {
                CHECK(status == READQUIB_OK);
            } else {
                CHECK(status == READQUIB_ERROR_BUFFER);
            }
            /* Says which case and which size went wrong, as the CHECK above reports only the line. */
            if (status != (size > length ? READQUIB_OK : READQUIB_ERROR_BUFFER)) {
                printf("  case %u (%s), size %u: status %d\n", (unsigned)i, expected, (unsigned)size, status);
            }
            if (size > 0) {
                CHECK(memcmp(buffer, expected, kept) == 0);
                CHECK(buffer[kept] == '\0');
            }
            /* The two bytes behind the size have to be filler still. For a size of 0 these are the
               first two of the buffer, which shows that not even a zero was written. */
            CHECK(buffer[size] == '#' && buffer[size + 1] == '#');
            if (has_length) {
                CHECK(told == length);
            }
        }
        if (c->source == TEXT_PROBLEMS || c->source == TEXT_MESSAGES) {
            /* NULL and 0 ask for the length alone. */
            size_t told = 99999;
            /* The status is READQUIB_OK here, while a real buffer with a size of 0 is too small.
               It is NULL that makes the call a question for the length. */
            CHECK(fetch_text(c, r, NULL, 0, &told) == READQUIB_OK && told == length);
            CHECK(fetch_text(c, r, NULL, 0, NULL) == READQUIB_OK);
        }
        /* r is still NULL for the names of the catalogue, which need no file. */
        readquib_close(r);
    }
}

/* Reads on several threads at once, each with its own reason for failing:
 * the error text is each thread's own. */
#if !defined(_WIN32)
struct reason_thread {
    /* Picks one of four situations by its remainder, so of eight threads two share each reason. */
    int which;
    /* Counted by the thread itself, as failures has no lock. The main thread reads it after the
       join. */
    int mismatches;
};

/* Opens the same path 300 times and compares the error text after each open. With a text shared
   between threads, the reason of another thread would turn up sooner or later, since four
   different ones are expected at the same time. */
static void* fail_many(void* argument)
{
    struct reason_thread* self = (struct reason_thread*)argument;
    /* In the order of the cases below. The last thread group reads a good file and so has to see
       an empty text, even while others fail. */
    static const char* const expected[] = {"No such file or directory", "is a directory",
                                           "no DIAGNOSTICS, GEOM, CONT or GEOX marker", ""};
    /* Built here and not by fixture, whose static buffer all threads would write. */
    char path[1024];
    int round;
    switch (self->which % 4) {
    case 0: snprintf(path, sizeof path, "%s/no_such_file.intout", fixture_dir); break;
    case 1: snprintf(path, sizeof path, "%s", fixture_dir); break;
    case 2: snprintf(path, sizeof path, "%s/kind_after_end_of_text.intout", fixture_dir); break;
    default: snprintf(path, sizeof path, "%s/nold_known.intout", fixture_dir); break;
    }
    for (round = 0; round < 300; ++round) {
        readquib_result* r = NULL;
        readquib_open(path, READQUIB_KIND_AUTO, READQUIB_MESSAGES_CAPTURE, &r);
        if (strcmp(readquib_error_text(), expected[self->which % 4]) != 0) {
            ++self->mismatches;
        }
        /* Covers both outcomes: the handle of the good file, and NULL for the three that fail. */
        readquib_close(r);
    }
    return NULL;
}

/* Tables read on several host threads at once, each on threads of its own,
 * give the rows a single read gives. */
struct table_thread {
    /* The list is shared by the four threads and nobody changes it while they run. */
    const char* const* paths;
    size_t count;
    int jobs;
    int mismatches;
};

/* Reads the list as a table four times and checks rows through what their path promises: a kind,
   one known value, or the reason for failing. */
static void* read_tables(void* argument)
{
    struct table_thread* self = (struct table_thread*)argument;
    int round;
    for (round = 0; round < 4; ++round) {
        readquib_table* table = NULL;
        size_t row;
        if (readquib_read_table(self->paths, self->count, READQUIB_KIND_AUTO, self->jobs, NULL, NULL, &table) !=
                READQUIB_OK ||
            readquib_table_rows(table) != self->count) {
            ++self->mismatches;
            /* The table may exist or be NULL here, depending on which half of the condition
               failed; freeing takes both. */
            readquib_table_free(table);
            continue;
        }
        for (row = 0; row < self->count; ++row) {
            const int nold = strstr(self->paths[row], "nold_known") != NULL;
            const int pirk = strstr(self->paths[row], "pirk_known") != NULL;
            /* The list holds three files only, so a path that is neither of the two known ones is
               the file that does not exist, and its kind is 0. */
            const int expected_kind = nold ? READQUIB_KIND_NOLD : pirk ? READQUIB_KIND_PIRK : 0;
            if (readquib_table_kinds(table)[row] != expected_kind) {
                ++self->mismatches;
            }
            /* The numbers 399 here and 1800.25 below are those that test_nold_values and
               test_pirk_values find by a single read. */
            if (nold && readquib_table_integers(table, READQUIB_KIND_NOLD, readquib_value_index(READQUIB_KIND_NOLD, "geox_Bundle_numtubes"))[row] != 399) {
                ++self->mismatches;
            }
            if (pirk && readquib_table_reals(table, READQUIB_KIND_PIRK, value_at(READQUIB_KIND_PIRK, "altd_ExchWt_oper"))[row] != 1800.25) {
                ++self->mismatches;
            }
            if (!nold && !pirk && strcmp(readquib_table_problems(table, row), "No such file or directory") != 0) {
                ++self->mismatches;
            }
        }
        readquib_table_free(table);
    }
    return NULL;
}

static void test_threads(void)
{
    /* 150 rows cycle through three files, so each thread's rows are a third good nold, a third
       good pirk and a third failing. */
    enum { kThreads = 8, kRows = 150 };
    static char paths[kRows][1024];
    const char* list[kRows];
    pthread_t threads[kThreads];
    struct reason_thread reasons[kThreads];
    struct table_thread tables[4];
    int i;
    for (i = 0; i < kRows; ++i) {
        snprintf(paths[i], sizeof paths[i], "%s/%s", fixture_dir,
                 i % 3 == 0 ? "nold_known.intout" : i % 3 == 1 ? "pirk_known.intout" : "no_such_file.intout");
        list[i] = paths[i];
    }
    for (i = 0; i < kThreads; ++i) {
        reasons[i].which = i;
        reasons[i].mismatches = 0;
        /* The structures live on this function's stack, so the threads have to be joined before it
           returns. */
        pthread_create(&threads[i], NULL, fail_many, &reasons[i]);
    }
    for (i = 0; i < kThreads; ++i) {
        pthread_join(threads[i], NULL);
        CHECK(reasons[i].mismatches == 0);
    }
    for (i = 0; i < 4; ++i) {
        tables[i].paths = list;
        /* The threads read 150, 143, 136 and 129 rows, on 2, 3, 4 and 5 threads of their own, so a
           row written to the wrong table or past its end is more likely to show. */
        tables[i].count = kRows - (size_t)i * 7;
        tables[i].jobs = i + 2;
        tables[i].mismatches = 0;
        pthread_create(&threads[i], NULL, read_tables, &tables[i]);
    }
    for (i = 0; i < 4; ++i) {
        pthread_join(threads[i], NULL);
        CHECK(tables[i].mismatches == 0);
    }
}
#endif

#if defined(__linux__)
#include <dirent.h>
#include <malloc.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

/* The open descriptors of the process. */
static int open_descriptors(void)
{
    /* The count includes the entries for . and .. and the descriptor of this very folder. They are
       there at every call, so the numbers are fit for comparing before with after, not for use as
       they stand. */
    DIR* folder = opendir("/proc/self/fd");
    int count = 0;
    if (folder == NULL) {
        return -1;
    }
    while (readdir(folder) != NULL) {
        ++count;
    }
    closedir(folder);
    return count;
}

/* The heap's bytes in use, and the resident set in kB as a second look
 * (a sanitizer's allocator keeps the heap's figures at 0). */
static size_t heap_in_use(void)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    /* The blocks taken from the heap and those mapped on their own add up to what the program
       holds. mallinfo2 exists from glibc 2.33 on; elsewhere the answer is 0, and the caller then
       leaves out the check of the resident set. */
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

static long resident_kb(void)
{
    FILE* status = fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (status == NULL) {
        return -1;
    }
    if (fscanf(status, "%ld %ld", &pages, &resident) != 2) {
        resident = -1;
    }
    fclose(status);
    /* The file counts in pages, and the second number is the resident set. With pages of 4096
       bytes each one adds 4 kB. */
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/* 10,000 reads of every kind, each handle, table and failure let go: the
 * descriptors and the heap after them are those before them. A handle, a
 * problems text, a captured message or a table left behind shows as
 * hundreds of kilobytes, a file left open as 10,000 descriptors. */
static void test_no_leaks_when_a_copy_fails(void);

/* Compares the state of the process before and after a long run of mixed reads. It looks only at
   totals, so any new kind of allocation in the library is covered once the loop calls it. */
static void test_no_leaks(void)
{
    /* Every row of the tables has a text to free, the first one too. */
    static const char* const names[] = {"nold_cut_off.intout", "pirk_known.intout", "nold_known.intout",
                                        "pirk_other_design.intout", "no_such_file.intout",
                                        "kind_after_end_of_text.intout", "nold_no_geom.intout", NULL};
    /* NULL stands in the last of the eight names only to keep its slot; the path there is replaced
       by the folder below. */
    enum { kNames = sizeof names / sizeof names[0], kReads = 10000 };
    static char paths[kNames][1024];
    const char* list[kNames];
    int descriptors;
    size_t heap;
    long resident;
    int round;
    size_t i;
    for (i = 0; i < kNames; ++i) {
        snprintf(paths[i], sizeof paths[i], "%s/%s", fixture_dir, names[i] != NULL ? names[i] : "");
        list[i] = paths[i];
    }
    list[kNames - 1] = fixture_dir; /* a folder */
    for (round = -1; round < 1; ++round) {
        int read;
        /* Round -1 warms up: the threads' and the runtime's first
         * allocations are not leaks. */
        const int reads = round < 0 ? 2000 : kReads;
        /* Taken at the start of both rounds, so after the loop the three hold the figures from the
           end of the warm-up. */
        descriptors = open_descriptors();
        heap = heap_in_use();
        resident = resident_kb();
        for (read = 0; read < reads; ++read) {
            readquib_result* r = NULL;
            const char* path = list[read % kNames];
            int kind = 0;
            /* Captured messages are a text that the handle has to free, so reads with and without
               them take turns. */
            const int messages = read % 2 == 0 ? READQUIB_MESSAGES_CAPTURE : READQUIB_MESSAGES_SILENT;
            if (readquib_open(path, READQUIB_KIND_AUTO, messages, &r) == READQUIB_OK) {
                char text[64];
                readquib_problems(r, text, sizeof text, NULL);
                readquib_messages(r, text, sizeof text, NULL);
                readquib_close(r);
            }
            /* 7 and the 8 paths have no common factor, so each path gets its turn here. Reading a
               file under a fixed kind also covers handles with an error status. */
            if (read % 7 == 0) {
                readquib_tell_kind(path, &kind);
                /* Replaces r by a new handle or by NULL, so the close after it never meets the
                   handle that was closed above. */
                readquib_open(path, READQUIB_KIND_PIRK, READQUIB_MESSAGES_CAPTURE, &r);
                readquib_close(r);
            }
            /* Every tenth read adds a table, which makes 1000 tables in the measured round. */
            if (read % 10 == 0) {
                readquib_table* table = NULL;
                CHECK(readquib_read_table(list, kNames, READQUIB_KIND_AUTO, 2, NULL, NULL, &table) == READQUIB_OK);
                readquib_table_free(table);
            }
        }
    }
    {
        const int descriptors_after = open_descriptors();
        const size_t heap_after = heap_in_use();
        const long resident_after = resident_kb();
        printf("after 10,000 reads: %d -> %d descriptors, heap %lu -> %lu bytes, resident %ld -> %ld kB\n",
               descriptors, descriptors_after, (unsigned long)heap, (unsigned long)heap_after, resident,
               resident_after);
        CHECK(descriptors_after == descriptors);
        /* The margin is 32,768 bytes. Over 10,000 reads even 4 bytes lost in each would come to
           40,000 and fail. */
        CHECK(heap_after < heap + 32 * 1024);
        /* A sanitizer's allocator tells no heap figures and holds freed
         * blocks back for a while, so its resident set grows: there its
         * own leak check stands in. */
        if (heap > 0) {
            CHECK(resident_after < resident + 4 * 1024);
        }
    }
    test_no_leaks_when_a_copy_fails();
}

/* Standard input that is a pipe is copied to a temporary file; when the
 * copy cannot be written (here: the process may write no file past 64 kB),
 * the read fails with the reason and leaves no file open behind it. */
struct pipe_writer {
    /* The writing end of the pipe. The thread closes it, and nobody else may. */
    int fd;
    const char* text;
    size_t size;
};

/* Writes the text until all of it is gone or the reader has left. It has a thread of its own
   because a pipe holds only so much: the write waits while nobody reads. */
static void* write_pipe(void* argument)
{
    const struct pipe_writer* writer = (const struct pipe_writer*)argument;
    size_t done = 0;
    while (done < writer->size) {
        const ssize_t wrote = write(writer->fd, writer->text + done, writer->size - done);
        /* A write may take less than it was given, so the loop goes on from done; 0 or an error
           ends it. */
        if (wrote <= 0) {
            break; /* the reader stopped: EPIPE */
        }
        done += (size_t)wrote;
    }
    close(writer->fd);
    return NULL;
}

/* Feeds 280 kB through a pipe a hundred times while files may not grow past 64 kB, so the copy to
   the temporary file breaks off each time. Afterwards the number of open descriptors has to be
   what it was. */
static void test_no_leaks_when_a_copy_fails(void)
{
    static const char filler[] = "filler filler filler filler filler filler filler filler filler filler\n";
    enum { kLines = 4000 };
    /* 8 bytes for the marker line, 4000 lines of filler without their zeros, and one closing zero. */
    static char text[8 + kLines * (sizeof filler - 1) + 1];
    struct rlimit saved;
    struct rlimit small;
    int descriptors;
    int round;
    size_t used;
    int i;
    /* The marker comes first, so the stream would have a kind if its copy were complete. The
       failure then comes from the copy and not from the data. */
    strcpy(text, " %%CONT\n");
    used = strlen(text);
    for (i = 0; i < kLines; ++i) {
        memcpy(text + used, filler, sizeof filler - 1);
        used += sizeof filler - 1;
    }
    text[used] = '\0';
    /* Without this the signal for a file that grows too large would end the process. Ignored, the
       write fails with an error that the library can report. */
    signal(SIGXFSZ, SIG_IGN);
    /* Likewise for the writer thread: when the reading end is gone, write returns an error in
       place of a signal that would end the test. */
    signal(SIGPIPE, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    small = saved;
    /* Only the soft limit is lowered. The hard one stays, so the old value can be set again
       without special rights. */
    small.rlim_cur = 64 * 1024;
    descriptors = open_descriptors();
    setrlimit(RLIMIT_FSIZE, &small);
    for (round = 0; round < 100; ++round) {
        readquib_result* r = NULL;
        struct pipe_writer writer;
        pthread_t thread;
        int ends[2];
        int null;
        if (pipe(ends) != 0) {
            ++failures;
            break;
        }
        writer.fd = ends[1];
        writer.text = text;
        writer.size = used;
        pthread_create(&thread, NULL, write_pipe, &writer);
        /* Puts the reading end in the place of descriptor 0, which stdin reads. The other
           descriptor of that end is closed next: while it were open, the pipe would still have a
           reader after descriptor 0 is replaced. */
        dup2(ends[0], 0);
        close(ends[0]);
        /* The stream may still carry the end-of-file or error mark of an earlier read, which would
           make it look empty. */
        clearerr(stdin);
        CHECK(readquib_open_stdin(READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
        CHECK(r == NULL);
        CHECK(strcmp(readquib_error_text(), "File too large") == 0);
        /* The pipe's reading end closed: the writer stops. */
        null = open("/dev/null", O_RDONLY);
        /* Replacing descriptor 0 closes the last reading end, and a writer waiting for room in the
           pipe then gets its error. This has to come before the join, which would otherwise wait
           for a thread that cannot finish. */
        dup2(null, 0);
        close(null);
        pthread_join(thread, NULL);
    }
    /* The limit holds for the whole process, so it is put back before anything else is done, and
       the signals after it. */
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    CHECK(open_descriptors() == descriptors);
}
#endif

/* Takes the folder of the fixtures and, after it, an optional --stdin-limit that runs the long
   test alone. The exit code is 0 when no check failed and 1 otherwise. The tests share standard
   input and the error text, so those that read standard input set it up themselves. */
int main(int argc, char** argv)
{
    if (argc > 1) {
        fixture_dir = argv[1];
    }
#if !defined(_WIN32)
    /* A test of its own: it writes and reads 256 MiB. */
    if (argc > 2 && strcmp(argv[2], "--stdin-limit") == 0) {
        /* Ends here without the other tests, so the long run can be started separately. */
        test_stdin_limit();
        printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
        return failures == 0 ? 0 : 1;
    }
#endif
    test_catalogue();
    test_states();
    test_tokens_not_whole();
    test_kind_rule();
    test_table();
#if !defined(_WIN32)
    test_fifo();
    test_table_of_stdin_rows();
    test_token_reports();
#endif
    test_nold_values();
    test_pirk_values();
    test_names();
    test_buffers();
    test_errors();
    test_messages();
    test_utf8_name();
    test_utf16_names();
    test_stdin();
    test_text_boundaries();
#if !defined(_WIN32)
    /* After the tests on a single thread, so a plain mistake in reading is reported there first,
       with its value, before it appears here as a mere number of mismatches. */
    test_threads();
#endif
#if defined(__linux__)
    /* Last, because it leaves standard input on /dev/null. */
    test_no_leaks();
#endif
    printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
