/* The floor of a load: each file named on the command line (or, when none
 * is, on standard input, one path a line) is opened in binary mode, read to
 * its end with fread into one 1 MiB block and closed. */
#include <stdio.h>
#include <string.h>

static char block[1 << 20];

static int ReadWhole(const char* path, unsigned long long* bytes)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        perror(path);
        return 0;
    }
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        *bytes += got;
    }
    fclose(file);
    return 1;
}

int main(int argc, char** argv)
{
    unsigned long long bytes = 0;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            if (!ReadWhole(argv[i], &bytes)) {
                return 1;
            }
        }
    } else {
        char path[4096];
        while (fgets(path, sizeof path, stdin) != NULL) {
            path[strcspn(path, "\n")] = '\0';
            if (!ReadWhole(path, &bytes)) {
                return 1;
            }
        }
    }
    fprintf(stderr, "%llu bytes\n", bytes);
    return 0;
}
