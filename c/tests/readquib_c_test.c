/* The C interface from a plain C host: known values of our own fixtures,
 * names and types, buffer sizes, errors and the progress messages.
 * Argument: the folder of the fixtures. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ReadQUIBUtilC.h"

static int failures = 0;
static const char* fixture_dir = ".";

#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

static const char* fixture(const char* name)
{
    static char path[1024];
    snprintf(path, sizeof path, "%s/%s", fixture_dir, name);
    return path;
}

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
    memset(text, 'x', sizeof text);
    if (readquib_get_double(result, name, &value, text, sizeof text) != READQUIB_OK) {
        printf("  %s: not read\n", name);
        return 0;
    }
    if (value != expected || strcmp(text, unit) != 0) {
        printf("  %s: %.17g \"%s\", expected %.17g \"%s\"\n", name, value, text, expected, unit);
        return 0;
    }
    return 1;
}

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
    int found = -1;
    CHECK(readquib_section_found(result, code, &found) == READQUIB_OK);
    return found;
}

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
    CHECK(letters_are(r, "geox_Shell_type_frontendhead_letter", "B", 1));
    CHECK(letters_are(r, "geox_Shell_type_shell_letter", "E", 1));
    CHECK(letters_are(r, "geox_Shell_type_rearendhead_letter", "T", 1));
    CHECK(letters_are(r, "geox_Shell_type_TEMA", "BET", 1));
    /* A plate-fin name or section is no value of a shell-and-tube result. */
    {
        int value = 0;
        int found = 0;
        CHECK(readquib_get_int(r, "cont_numoferrors", &value) == READQUIB_ERROR_NAME);
        CHECK(readquib_section_found(r, "CONT", &found) == READQUIB_ERROR_NAME);
    }
    readquib_close(r);

    r = open_silent("nold_unknown_codes.intout", READQUIB_KIND_NOLD);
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
        int value = -1;
        double length = -1.0;
        CHECK(readquib_get_int(r, "geox_Bundle_numtubes", &value) == READQUIB_NOT_FOUND && value == 0);
        CHECK(readquib_get_double(r, "geox_Tube_length", &length, NULL, 0) == READQUIB_NOT_FOUND && length == 0.0);
    }
    readquib_close(r);
}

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

static void test_names(void)
{
    static const int kinds[] = {READQUIB_KIND_NOLD, READQUIB_KIND_PIRK};
    size_t k;
    CHECK(readquib_value_count(READQUIB_KIND_NOLD) == 22);
    CHECK(readquib_value_count(READQUIB_KIND_PIRK) == 20);
    CHECK(readquib_value_count(0) == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Tube_length") == READQUIB_TYPE_REAL);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Shell_type_shell") == READQUIB_TYPE_INTEGER);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_Shell_type_TEMA") == READQUIB_TYPE_LETTERS);
    CHECK(readquib_value_type(READQUIB_KIND_PIRK, "geox_Tube_length") == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, "geox_tube_length") == 0);
    CHECK(readquib_value_type(READQUIB_KIND_NOLD, NULL) == 0);

    /* Every listed name reads through the getter its type names, and only
     * through that one. */
    for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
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
            CHECK((readquib_get_int(r, name, &ivalue) == READQUIB_OK) == (type == READQUIB_TYPE_INTEGER));
            CHECK((readquib_get_double(r, name, &dvalue, text, sizeof text) == READQUIB_OK) ==
                  (type == READQUIB_TYPE_REAL));
            CHECK((readquib_get_letters(r, name, text, sizeof text, &known) == READQUIB_OK) ==
                  (type == READQUIB_TYPE_LETTERS));
            if (type != READQUIB_TYPE_INTEGER) {
                CHECK(readquib_get_int(r, name, &ivalue) == READQUIB_ERROR_TYPE);
            }
        }
        {
            char name[64];
            CHECK(readquib_value_name(kinds[k], count, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
            CHECK(readquib_value_name(kinds[k], -1, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
        }
        readquib_close(r);
    }
    {
        char name[64];
        CHECK(readquib_value_name(READQUIB_KIND_NOLD, 0, name, sizeof name) == READQUIB_OK);
        CHECK(strcmp(name, "diag_numofwarnings") == 0);
        CHECK(readquib_value_name(READQUIB_KIND_PIRK, 19, name, sizeof name) == READQUIB_OK);
        CHECK(strcmp(name, "altd_ExchWt_oper") == 0);
        CHECK(readquib_value_name(3, 0, name, sizeof name) == READQUIB_ERROR_ARGUMENT);
    }
}

/* A buffer that is too small receives what fits and a zero, and no byte
 * after its size changes. */
static void test_buffers(void)
{
    readquib_result* nold = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    readquib_result* pirk = open_silent("pirk_known.intout", READQUIB_KIND_PIRK);
    char buffer[8];
    double value = 0.0;
    int known = -1;

    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_double(pirk, "geox_tot_ht_trs_SA", &value, buffer, 2) == READQUIB_ERROR_BUFFER);
    CHECK(value == 1234.5);
    CHECK(memcmp(buffer, "M\0######", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_double(pirk, "altd_ExchWt_empty", &value, buffer, 3) == READQUIB_OK);
    CHECK(memcmp(buffer, "kg\0#####", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 1) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "\0#######", 8) == 0);
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 2) == READQUIB_OK);

    /* No unit wanted. */
    value = 0.0;
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, NULL, 0) == READQUIB_OK);
    CHECK(value == 6.096);
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, NULL, 4) == READQUIB_ERROR_ARGUMENT);
    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_double(nold, "geox_Tube_length", &value, buffer, 0) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "########", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_letters(nold, "geox_Shell_type_TEMA", buffer, 3, &known) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "BE\0#####", 8) == 0);
    CHECK(known == 1);
    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_letters(nold, "geox_Shell_type_TEMA", buffer, 4, NULL) == READQUIB_OK);
    CHECK(memcmp(buffer, "BET\0####", 8) == 0);
    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_get_letters(nold, "geox_Shell_type_shell_letter", buffer, 2, NULL) == READQUIB_OK);
    CHECK(memcmp(buffer, "E\0######", 8) == 0);

    memset(buffer, '#', sizeof buffer);
    CHECK(readquib_value_name(READQUIB_KIND_NOLD, 0, buffer, 5) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(buffer, "diag\0###", 8) == 0);

    readquib_close(nold);
    readquib_close(pirk);
}

static void test_errors(void)
{
    readquib_result* r = (readquib_result*)&failures; /* must be overwritten */
    int value = 0;

    CHECK(readquib_open(fixture("no_such_file.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &r) ==
          READQUIB_ERROR_OPEN);
    CHECK(r == NULL);
    r = (readquib_result*)&failures;
    CHECK(readquib_open(fixture_dir, READQUIB_KIND_PIRK, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_OPEN);
    CHECK(r == NULL);
    CHECK(readquib_open(NULL, READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_open(fixture("nold_known.intout"), 3, READQUIB_MESSAGES_SILENT, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, 3, &r) == READQUIB_ERROR_ARGUMENT);
    CHECK(r == NULL);
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_SILENT, NULL) ==
          READQUIB_ERROR_ARGUMENT);

    r = open_silent("nold_known.intout", READQUIB_KIND_NOLD);
    CHECK(readquib_get_int(r, "diag_nosuchvalue", &value) == READQUIB_ERROR_NAME);
    CHECK(readquib_get_int(r, NULL, &value) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_get_int(r, "diag_numofwarnings", NULL) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_get_int(NULL, "diag_numofwarnings", &value) == READQUIB_ERROR_ARGUMENT);
    CHECK(readquib_section_found(r, "DIAG", &value) == READQUIB_ERROR_NAME);
    CHECK(readquib_kind(NULL, &value) == READQUIB_ERROR_ARGUMENT);
    readquib_close(r);
    readquib_close(NULL);

    CHECK(strcmp(readquib_status_text(READQUIB_OK), "no error") == 0);
    CHECK(strcmp(readquib_status_text(READQUIB_ERROR_OPEN), "the file cannot be opened") == 0);
    CHECK(readquib_status_text(-7) != NULL);
}

static void test_messages(void)
{
    static const char expected[] =
        " %%DIAGNOSTICS section found  %%END DIAGNOSTICS section found.  Stop loading of data into array"
        " %%GEOM section found  %%END GEOM section found.  Stop loading of data into array";
    readquib_result* r = NULL;
    char text[256];
    size_t length = 0;

    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_CAPTURE, &r) ==
          READQUIB_OK);
    CHECK(readquib_messages(r, NULL, 0, &length) == READQUIB_OK);
    CHECK(length == strlen(expected));
    CHECK(readquib_messages(r, text, sizeof text, &length) == READQUIB_OK);
    CHECK(strcmp(text, expected) == 0);
    memset(text, '#', sizeof text);
    CHECK(readquib_messages(r, text, 5, NULL) == READQUIB_ERROR_BUFFER);
    CHECK(memcmp(text, " %%D\0#", 6) == 0);
    readquib_close(r);

    /* The search for ALTD reads designs 1 and 2 on the way to 3, and stops. */
    {
        static const char* const codes[] = {"CONT", "GEOX", "ALTD", "ALTD", "ALTD"};
        char all[1024] = "";
        char got[1024];
        size_t i;
        for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
            size_t used = strlen(all);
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
    printf("[messages left on standard output follow] ");
    CHECK(readquib_open(fixture("nold_known.intout"), READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &r) ==
          READQUIB_OK);
    printf("\n");
    CHECK(readquib_messages(r, text, sizeof text, &length) == READQUIB_OK);
    CHECK(length == 0);
    readquib_close(r);
}

int main(int argc, char** argv)
{
    if (argc > 1) {
        fixture_dir = argv[1];
    }
    test_nold_values();
    test_pirk_values();
    test_names();
    test_buffers();
    test_errors();
    test_messages();
    printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
