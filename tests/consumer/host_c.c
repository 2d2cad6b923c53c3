/* A C host of the installed C interface: only ReadQUIBUtilC.h and the library
 * (libReadQUIBUtilC.so, or ReadQUIBUtilC.dll through its import library).
 * Reads the file named on its command line and prints what it got. */
#include <ReadQUIBUtilC.h>

#include <stdio.h>

int main(int argc, char** argv)
{
    readquib_result* result = NULL;
    int kind = -1, status = -1, warnings = -1, known = -1;
    double diameter = -1.0;
    char unit[4] = "???", tema[4] = "???";

    if (argc != 2) {
        fprintf(stderr, "usage: host_c INTOUT-FILE\n");
        return 2;
    }
    if (readquib_open(argv[1], READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT, &result) != READQUIB_OK) {
        fprintf(stderr, "host_c: %s: %s\n", argv[1], readquib_error_text());
        return 1;
    }
    readquib_kind(result, &kind);
    readquib_file_status(result, &status);
    readquib_get_int(result, "diag_numofwarnings", &warnings);
    readquib_get_double(result, "geox_Shell_dia", &diameter, unit, sizeof unit);
    readquib_get_letters(result, "geox_Shell_type_TEMA", tema, sizeof tema, &known);
    printf("C interface: %s, %s\n", readquib_kind_name(kind), readquib_file_status_name(status));
    printf("warnings %d\n", warnings);
    printf("shell diameter %.17g %s\n", diameter, unit);
    printf("TEMA designation %s (known %d)\n", tema, known);
    readquib_close(result);
    return 0;
}
