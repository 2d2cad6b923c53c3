// A host program of the installed library: only the public header and the
// library (libReadQUIBUtil.so, or ReadQUIBUtil.dll through its import
// library). Reads the file named on its command line and prints what it got.
#include <ReadQUIBUtil.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: host INTOUT-FILE\n");
        return 2;
    }
    CQUIBNOLDINTOUTObj result(argv[1]);   // the library prints its progress
    std::printf("\n");

    int warnings = -1;
    int fatal = -1;
    int parallel = -1;
    double diameter = -1.0;
    char unit[4] = "???";
    result.diag.Get_diag_numofwarnings(warnings);
    result.diag.Get_diag_numoffatalerrors(fatal);
    result.geox.Get_geox_Shell_numExch_parallel(parallel);
    result.geox.Get_geox_Shell_dia(diameter, unit);
    std::printf("warnings %d\n", warnings);
    std::printf("fatal errors %d\n", fatal);
    std::printf("exchangers in parallel %d\n", parallel);
    std::printf("shell diameter %.17g %s\n", diameter, unit);

    // Copies and deletion through the base class cross the library boundary.
    CQUIBINTOUTObj* copy = new CQUIBNOLDINTOUTObj(result);
    int copied = -1;
    static_cast<CQUIBNOLDINTOUTObj*>(copy)->diag.Get_diag_numofwarnings(copied);
    delete copy;
    std::printf("copied warnings %d\n", copied);

    char text[] = "host";
    std::printf("fnReadQUIBUtil %d\n", fnReadQUIBUtil(text));
    std::printf("nReadQUIBUtil %d\n", nReadQUIBUtil);
    return 0;
}
