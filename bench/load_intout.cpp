// Loads INTOUT files through the library's path constructors, one after
// another, as a host does. The files are named on the command line, or on
// standard input one path a line. The library's messages go to standard
// output; a sum of the values read and, with --rss, the peak resident memory
// of the process go to standard error.
//
//   load_intout nold|pirk [--rss] [PATH...]
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"

namespace {

double LoadOne(bool pirk, std::string path)
{
    char unit[8];
    double value = 0;
    if (pirk) {
        CQUIBPIRKINTOUTObj result(&path[0]);
        int best = 0;
        result.cont.Get_cont_bestdesignnumber(best);
        result.geox.Get_geox_ExchLength(value, unit);
        double weight = 0;
        result.altd.Get_altd_ExchWt_oper(weight, unit);
        return best + value + weight;
    }
    CQUIBNOLDINTOUTObj result(&path[0]);
    int warnings = 0;
    result.diag.Get_diag_numofwarnings(warnings);
    result.geox.Get_geox_Tube_length(value, unit);
    return warnings + value;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "nold") != 0 && std::strcmp(argv[1], "pirk") != 0)) {
        std::fprintf(stderr, "usage: load_intout nold|pirk [--rss] [PATH...]\n");
        return 2;
    }
    const bool pirk = std::strcmp(argv[1], "pirk") == 0;
    bool rss = false;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rss") == 0) {
            rss = true;
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    double sum = 0;
    long files = 0;
    if (paths.empty()) {
        for (std::string path; std::getline(std::cin, path);) {
            sum += LoadOne(pirk, path);
            ++files;
        }
    } else {
        for (const std::string& path : paths) {
            sum += LoadOne(pirk, path);
            ++files;
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%ld files, sum of values %.6g\n", files, sum);
    if (rss) {
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "peak resident memory %ld KiB\n", usage.ru_maxrss);
    }
    return 0;
}
