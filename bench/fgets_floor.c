/* The floor of a load of many files: each file named on standard input, one
 * path a line, is opened, read with fgets to its end and closed. */
#include <stdio.h>
#include <string.h>

int main(void)
{
    char path[4096];
    char line[256];
    unsigned long lines = 0;
    while (fgets(path, sizeof path, stdin) != NULL) {
        path[strcspn(path, "\n")] = '\0';
        FILE* file = fopen(path, "r");
        if (file == NULL) {
            perror(path);
            return 1;
        }
        while (fgets(line, sizeof line, file) != NULL) {
            ++lines;
        }
        fclose(file);
    }
    fprintf(stderr, "%lu lines\n", lines);
    return 0;
}
