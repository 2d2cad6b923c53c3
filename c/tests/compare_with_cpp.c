/* Every value of every file given, through the C interface and through the
 * C++ result classes, read as both kinds: the two must agree exactly, values
 * that were not read included (the getters still give the C++ getter's). */
#include <stdio.h>
#include <string.h>

#include "ReadQUIBUtilC.h"
#include "reference.h"

#define DUMP_SIZE 8192

/* The lines of reference_dump, from the C interface's list of names. */
static int c_dump(const char* path, int kind, char* out, size_t size)
{
    readquib_result* result = NULL;
    int count = readquib_value_count(kind);
    int i;
    size_t used = 0;
    int status = readquib_open(path, kind, READQUIB_MESSAGES_SILENT, &result);
    if (status != READQUIB_OK) {
        printf("%s: %s\n", path, readquib_status_text(status));
        return 0;
    }
    out[0] = '\0';
    for (i = 0; i < count && status == READQUIB_OK; ++i) {
        char name[64];
        /* Set afresh for each name, so a getter that stores nothing cannot show the value before
           it. */
        char text[8] = "";
        int ivalue = 0;
        double dvalue = 0.0;
        int known = 0;
        int written = 0;
        status = readquib_value_name(kind, i, name, sizeof name);
        if (status != READQUIB_OK) {
            break;
        }
        switch (readquib_value_type(kind, name)) {
        case READQUIB_TYPE_INTEGER:
            status = readquib_get_int(result, name, &ivalue);
            written = snprintf(out + used, size - used, "%s=%d\n", name, ivalue);
            break;
        case READQUIB_TYPE_REAL:
            status = readquib_get_double(result, name, &dvalue, text, sizeof text);
            /* 17 significant digits tell any two different finite doubles apart, so comparing the
               text compares the values exactly. */
            written = snprintf(out + used, size - used, "%s=%.17g %s\n", name, dvalue, text);
            break;
        case READQUIB_TYPE_LETTERS:
            status = readquib_get_letters(result, name, text, sizeof text, &known);
            written = snprintf(out + used, size - used, "%s=%s %d\n", name, text, known);
            break;
        default:
            /* Nothing is written for an unknown type, and the status ends the loop. */
            status = READQUIB_ERROR_INTERNAL;
        }
        /* These two tell of a value that was not read, whose line is still compared; left as they
           are, they would end the loop. */
        if (status == READQUIB_NOT_FOUND || status == READQUIB_NOT_HELD) {
            status = READQUIB_OK;
        }
        /* snprintf returns the length it wanted, so a result equal to the room left already means
           a cut line. `used` thus stays below `size`. */
        if (written < 0 || (size_t)written >= size - used) {
            status = READQUIB_ERROR_BUFFER;
        } else {
            used += (size_t)written;
        }
    }
    readquib_close(result);
    if (status != READQUIB_OK) {
        printf("%s: %s\n", path, readquib_status_text(status));
        return 0;
    }
    return 1;
}

int main(int argc, char** argv)
{
    static char from_c[DUMP_SIZE];
    static char from_cpp[DUMP_SIZE];
    static const int kinds[] = {READQUIB_KIND_NOLD, READQUIB_KIND_PIRK};
    int failures = 0;
    int compared = 0;
    int i;
    size_t k;
    for (i = 1; i < argc; ++i) {
        /* Each file is read as both kinds, whichever it holds, so 3 files give up to 6
           comparisons. */
        for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
            int same;
            if (!c_dump(argv[i], kinds[k], from_c, sizeof from_c)) {
                /* A reading that fails on either side counts as a failure but not as compared. */
                ++failures;
                continue;
            }
            if (!reference_dump(argv[i], kinds[k], from_cpp, sizeof from_cpp)) {
                printf("%s: reference too long\n", argv[i]);
                ++failures;
                continue;
            }
            same = strcmp(from_c, from_cpp) == 0;
            ++compared;
            if (!same) {
                printf("\n%s read as kind %d differs\n-- C interface:\n%s-- C++ classes:\n%s", argv[i], kinds[k], from_c,
                       from_cpp);
                ++failures;
            }
        }
    }
    printf("\ncompared %d readings of %d files, %d differ\n", compared, argc - 1, failures);
    /* Requiring a comparison makes a run without files fail instead of passing with nothing
       tested. */
    return failures == 0 && compared > 0 ? 0 : 1;
}
