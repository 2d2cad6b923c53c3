// GEOM section: type codes, counts, shell and tube dimensions.
#include "ReadQUIBUtil.h"
#include "frame/HandOut.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"

using namespace readquib;

namespace {

// Token positions: 6 x data line + column.
constexpr uint64_t kNumDataPoints = 0;
constexpr uint64_t kFrontEndHead = 6;
constexpr uint64_t kShellType = 7;
constexpr uint64_t kRearEndHead = 8;
constexpr uint64_t kInSeries = 12;
constexpr uint64_t kInParallel = 13;
constexpr uint64_t kShellDiameter = 14;
constexpr uint64_t kLargeKShellDiameter = 15;
constexpr uint64_t kLowFinRootDiameter = 43;
constexpr uint64_t kWallThickness = 44;
constexpr uint64_t kPitch = 45;
constexpr uint64_t kOutsideDiameter = 47;
constexpr uint64_t kLength = 48;
constexpr uint64_t kEffectiveLength = 49;
constexpr uint64_t kTubePasses = 54;
constexpr uint64_t kTubes = 55;

}  // namespace

CQUIBNOLDINTOUTObj_GEOX::CQUIBNOLDINTOUTObj_GEOX()
    : numdatapts(0), Shell_type_frontendhead(0), Shell_type_shell(0), Shell_type_rearendhead(0),
      Shell_numExch_series(0), Shell_numExch_parallel(0), Shell_dia(0.0), Shell_LargeKShelldia(0.0),
      Tube_outsidedia_lowfinrootdia(0.0), Tube_wallthick(0.0), Tube_pitch(0.0), Tube_outsidedia(0.0),
      Tube_length(0.0), Tube_lengtheffect(0.0), Bundle_numtubepasses(0), Bundle_numtubes(0)
{
}
CQUIBNOLDINTOUTObj_GEOX::CQUIBNOLDINTOUTObj_GEOX(const CQUIBNOLDINTOUTObj_GEOX&) = default;
CQUIBNOLDINTOUTObj_GEOX::~CQUIBNOLDINTOUTObj_GEOX() = default;
CQUIBNOLDINTOUTObj_GEOX& CQUIBNOLDINTOUTObj_GEOX::operator=(const CQUIBNOLDINTOUTObj_GEOX&) = default;

bool CQUIBNOLDINTOUTObj_GEOX::LoadQUIBNOLDData(FILE* stream)
{
    TokenArray tokens(kTubes + 1);
    const bool found = LoadBlockArray(stream, "GEOM", tokens);
    numdatapts = ToInteger(tokens.At(kNumDataPoints));
    Shell_type_frontendhead = ToInteger(tokens.At(kFrontEndHead));
    Shell_type_shell = ToInteger(tokens.At(kShellType));
    Shell_type_rearendhead = ToInteger(tokens.At(kRearEndHead));
    Shell_numExch_series = ToInteger(tokens.At(kInSeries));
    Shell_numExch_parallel = ToInteger(tokens.At(kInParallel));
    Shell_dia = ToFloating(tokens.At(kShellDiameter));
    Shell_LargeKShelldia = ToFloating(tokens.At(kLargeKShellDiameter));
    Tube_outsidedia_lowfinrootdia = ToFloating(tokens.At(kLowFinRootDiameter));
    Tube_wallthick = ToFloating(tokens.At(kWallThickness));
    Tube_pitch = ToFloating(tokens.At(kPitch));
    Tube_outsidedia = ToFloating(tokens.At(kOutsideDiameter));
    Tube_length = ToFloating(tokens.At(kLength));
    Tube_lengtheffect = ToFloating(tokens.At(kEffectiveLength));
    Bundle_numtubepasses = ToTruncatedInteger(tokens.At(kTubePasses));
    Bundle_numtubes = ToTruncatedInteger(tokens.At(kTubes));
    return found;
}

bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_numdatapts(int& value) { return HandOut(numdatapts, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_frontendhead(int& value) { return HandOut(Shell_type_frontendhead, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_shell(int& value) { return HandOut(Shell_type_shell, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_rearendhead(int& value) { return HandOut(Shell_type_rearendhead, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_numExch_series(int& value) { return HandOut(Shell_numExch_series, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_numExch_parallel(int& value) { return HandOut(Shell_numExch_parallel, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_dia(double& value, char* unit) { return HandOut(Shell_dia, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_LargeKShelldia(double& value, char* unit) { return HandOut(Shell_LargeKShelldia, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_outsidedia_lowfinrootdia(double& value, char* unit) { return HandOut(Tube_outsidedia_lowfinrootdia, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_wallthick(double& value, char* unit) { return HandOut(Tube_wallthick, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_pitch(double& value, char* unit) { return HandOut(Tube_pitch, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_outsidedia(double& value, char* unit) { return HandOut(Tube_outsidedia, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_length(double& value, char* unit) { return HandOut(Tube_length, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_lengtheffect(double& value, char* unit) { return HandOut(Tube_lengtheffect, value, unit, "M"); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Bundle_numtubepasses(int& value) { return HandOut(Bundle_numtubepasses, value); }
bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Bundle_numtubes(int& value) { return HandOut(Bundle_numtubes, value); }
