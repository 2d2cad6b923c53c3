// Every getter's value of a result object as text ("name=value", doubles by
// their bits), so that two loads compare in one assertion and a difference
// names the value.
#ifndef READQUIB_TESTS_ROBUSTNESS_RESULTVALUES_H
#define READQUIB_TESTS_ROBUSTNESS_RESULTVALUES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"

namespace readquib_test {

class ValueList {
public:
    void Add(const char* name, int value) { items_.push_back(std::string(name) + "=" + std::to_string(value)); }
    void Add(const char* name, double value, const char* unit)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char text[64];
        std::snprintf(text, sizeof text, "%.17g [%016llx] %s", value, static_cast<unsigned long long>(bits), unit);
        items_.push_back(std::string(name) + "=" + text);
    }
    void AddText(const char* name, bool result, const char* text)
    {
        items_.push_back(std::string(name) + "=" + (result ? "true " : "false ") + text);
    }
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

inline std::vector<std::string> NoldValues(CQUIBNOLDINTOUTObj& result)
{
    ValueList list;
    int i = 0;
    double d = 0.0;
    char unit[8] = {};
    CQUIBNOLDINTOUTObj_DIAG& diag = result.diag;
    CQUIBNOLDINTOUTObj_GEOX& geox = result.geox;
    diag.Get_diag_numofwarnings(i), list.Add("numofwarnings", i);
    diag.Get_diag_numoffatalerrors(i), list.Add("numoffatalerrors", i);
    geox.Get_geox_numdatapts(i), list.Add("numdatapts", i);
    geox.Get_geox_Shell_type_frontendhead(i), list.Add("frontendhead", i);
    geox.Get_geox_Shell_type_shell(i), list.Add("shell", i);
    geox.Get_geox_Shell_type_rearendhead(i), list.Add("rearendhead", i);
    geox.Get_geox_Shell_numExch_series(i), list.Add("series", i);
    geox.Get_geox_Shell_numExch_parallel(i), list.Add("parallel", i);
    geox.Get_geox_Shell_dia(d, unit), list.Add("Shell_dia", d, unit);
    geox.Get_geox_Shell_LargeKShelldia(d, unit), list.Add("LargeKShelldia", d, unit);
    geox.Get_geox_Tube_outsidedia_lowfinrootdia(d, unit), list.Add("lowfinrootdia", d, unit);
    geox.Get_geox_Tube_wallthick(d, unit), list.Add("wallthick", d, unit);
    geox.Get_geox_Tube_pitch(d, unit), list.Add("pitch", d, unit);
    geox.Get_geox_Tube_outsidedia(d, unit), list.Add("outsidedia", d, unit);
    geox.Get_geox_Tube_length(d, unit), list.Add("length", d, unit);
    geox.Get_geox_Tube_lengtheffect(d, unit), list.Add("lengtheffect", d, unit);
    geox.Get_geox_Bundle_numtubepasses(i), list.Add("numtubepasses", i);
    geox.Get_geox_Bundle_numtubes(i), list.Add("numtubes", i);
    char tema[4] = {};
    list.AddText("TEMA", geox.Get_geox_Shell_type_TEMA(tema), tema);
    return list.Items();
}

inline std::vector<std::string> PirkValues(CQUIBPIRKINTOUTObj& result)
{
    ValueList list;
    int i = 0;
    double d = 0.0;
    char unit[8] = {};
    CQUIBPIRKINTOUTObj_CONT& cont = result.cont;
    CQUIBPIRKINTOUTObj_GEOX& geox = result.geox;
    CQUIBPIRKINTOUTObj_ALTD& altd = result.altd;
    cont.Get_cont_numoferrors(i), list.Add("numoferrors", i);
    cont.Get_cont_numofwarnings(i), list.Add("numofwarnings", i);
    cont.Get_cont_convdesignflags(i), list.Add("convdesignflags", i);
    cont.Get_cont_bestdesignnumber(i), list.Add("bestdesignnumber", i);
    geox.Get_geox_numdatapts(i), list.Add("numdatapts", i);
    geox.Get_geox_tot_ht_trs_SA(d, unit), list.Add("tot_ht_trs_SA", d, unit);
    geox.Get_geox_numExchinParallel(i), list.Add("numExchinParallel", i);
    geox.Get_geox_ExchWidth(d, unit), list.Add("ExchWidth", d, unit);
    geox.Get_geox_EffectWidth(d, unit), list.Add("EffectWidth", d, unit);
    geox.Get_geox_ExchDepth(d, unit), list.Add("ExchDepth", d, unit);
    geox.Get_geox_Exch1EffectLength(d, unit), list.Add("Exch1EffectLength", d, unit);
    geox.Get_geox_maxLen(d, unit), list.Add("maxLen", d, unit);
    geox.Get_geox_maxWidth(d, unit), list.Add("maxWidth", d, unit);
    geox.Get_geox_maxDepth(d, unit), list.Add("maxDepth", d, unit);
    geox.Get_geox_ExchLength(d, unit), list.Add("ExchLength", d, unit);
    geox.Get_geox_ExchVolume(d, unit), list.Add("ExchVolume", d, unit);
    altd.Get_altd_designnum(i), list.Add("designnum", i);
    altd.Get_altd_ExchWt_empty(d, unit), list.Add("ExchWt_empty", d, unit);
    altd.Get_altd_ExchWt_fullwater(d, unit), list.Add("ExchWt_fullwater", d, unit);
    altd.Get_altd_ExchWt_oper(d, unit), list.Add("ExchWt_oper", d, unit);
    return list.Items();
}

}  // namespace readquib_test

#endif
