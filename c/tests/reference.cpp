// The values as the C++ result objects give them, each getter called by
// hand: an independent counterpart to the C interface's table of names.
#include "reference.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"
#include "ReadQUIBUtilC.h"

namespace {

void AddInt(std::string& out, const char* name, int value)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s=%d\n", name, value);
    out += line;
}

void AddReal(std::string& out, const char* name, double value, const char* unit)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s=%.17g %s\n", name, value, unit);
    out += line;
}

void AddLetters(std::string& out, const char* name, const char* letters, bool known)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s=%s %d\n", name, letters, known ? 1 : 0);
    out += line;
}

#define INT(name, getter)      \
    do {                       \
        int v = 0;             \
        getter(v);             \
        AddInt(out, name, v);  \
    } while (0)
#define REAL(name, getter)             \
    do {                               \
        double v = 0.0;                \
        char u[4] = {};                \
        getter(v, u);                  \
        AddReal(out, name, v, u);      \
    } while (0)
#define LETTERS(name, getter)                 \
    do {                                      \
        char t[8] = {};                       \
        const bool known = getter(t);         \
        AddLetters(out, name, t, known);      \
    } while (0)

std::string DumpNold(char* path)
{
    CQUIBNOLDINTOUTObj r(path);
    std::string out;
    INT("diag_numofwarnings", r.diag.Get_diag_numofwarnings);
    INT("diag_numoffatalerrors", r.diag.Get_diag_numoffatalerrors);
    INT("geox_numdatapts", r.geox.Get_geox_numdatapts);
    INT("geox_Shell_type_frontendhead", r.geox.Get_geox_Shell_type_frontendhead);
    INT("geox_Shell_type_shell", r.geox.Get_geox_Shell_type_shell);
    INT("geox_Shell_type_rearendhead", r.geox.Get_geox_Shell_type_rearendhead);
    INT("geox_Shell_numExch_series", r.geox.Get_geox_Shell_numExch_series);
    INT("geox_Shell_numExch_parallel", r.geox.Get_geox_Shell_numExch_parallel);
    REAL("geox_Shell_dia", r.geox.Get_geox_Shell_dia);
    REAL("geox_Shell_LargeKShelldia", r.geox.Get_geox_Shell_LargeKShelldia);
    REAL("geox_Tube_outsidedia_lowfinrootdia", r.geox.Get_geox_Tube_outsidedia_lowfinrootdia);
    REAL("geox_Tube_wallthick", r.geox.Get_geox_Tube_wallthick);
    REAL("geox_Tube_pitch", r.geox.Get_geox_Tube_pitch);
    REAL("geox_Tube_outsidedia", r.geox.Get_geox_Tube_outsidedia);
    REAL("geox_Tube_length", r.geox.Get_geox_Tube_length);
    REAL("geox_Tube_lengtheffect", r.geox.Get_geox_Tube_lengtheffect);
    INT("geox_Bundle_numtubepasses", r.geox.Get_geox_Bundle_numtubepasses);
    INT("geox_Bundle_numtubes", r.geox.Get_geox_Bundle_numtubes);
    LETTERS("geox_Shell_type_frontendhead_letter", r.geox.Get_geox_Shell_type_frontendhead);
    LETTERS("geox_Shell_type_shell_letter", r.geox.Get_geox_Shell_type_shell);
    LETTERS("geox_Shell_type_rearendhead_letter", r.geox.Get_geox_Shell_type_rearendhead);
    LETTERS("geox_Shell_type_TEMA", r.geox.Get_geox_Shell_type_TEMA);
    return out;
}

std::string DumpPirk(char* path)
{
    CQUIBPIRKINTOUTObj r(path);
    std::string out;
    INT("cont_numoferrors", r.cont.Get_cont_numoferrors);
    INT("cont_numofwarnings", r.cont.Get_cont_numofwarnings);
    INT("cont_convdesignflags", r.cont.Get_cont_convdesignflags);
    INT("cont_bestdesignnumber", r.cont.Get_cont_bestdesignnumber);
    INT("geox_numdatapts", r.geox.Get_geox_numdatapts);
    REAL("geox_tot_ht_trs_SA", r.geox.Get_geox_tot_ht_trs_SA);
    INT("geox_numExchinParallel", r.geox.Get_geox_numExchinParallel);
    REAL("geox_ExchWidth", r.geox.Get_geox_ExchWidth);
    REAL("geox_EffectWidth", r.geox.Get_geox_EffectWidth);
    REAL("geox_ExchDepth", r.geox.Get_geox_ExchDepth);
    REAL("geox_Exch1EffectLength", r.geox.Get_geox_Exch1EffectLength);
    REAL("geox_maxLen", r.geox.Get_geox_maxLen);
    REAL("geox_maxWidth", r.geox.Get_geox_maxWidth);
    REAL("geox_maxDepth", r.geox.Get_geox_maxDepth);
    REAL("geox_ExchLength", r.geox.Get_geox_ExchLength);
    REAL("geox_ExchVolume", r.geox.Get_geox_ExchVolume);
    INT("altd_designnum", r.altd.Get_altd_designnum);
    REAL("altd_ExchWt_empty", r.altd.Get_altd_ExchWt_empty);
    REAL("altd_ExchWt_fullwater", r.altd.Get_altd_ExchWt_fullwater);
    REAL("altd_ExchWt_oper", r.altd.Get_altd_ExchWt_oper);
    return out;
}

}  // namespace

extern "C" int reference_dump(const char* path, int kind, char* out, size_t size)
{
    std::vector<char> writable(path, path + std::string(path).size() + 1);
    const std::string text = kind == READQUIB_KIND_NOLD ? DumpNold(writable.data()) : DumpPirk(writable.data());
    if (text.size() + 1 > size) {
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return 1;
}
