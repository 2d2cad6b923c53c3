// ReadQUIBUtil: main results of a designed heat exchanger, read from the
// INTOUT result files of the shell-and-tube program (NOLD) and the plate-fin
// program (PIRK).
//
// Construct a result object from a file path, then read its values through
// the getters of its public section members. Every getter returns a flag and
// stores its value into the reference; a dimensioned value also writes its
// unit text ("M", "M2", "M3" or "kg") with its terminating zero at the start
// of the caller's buffer, which must hold at least 3 bytes. Numeric getters
// always return true; only the TEMA letter getters can return false.
//
// Values are handed out exactly as the file gives them. Fields that no load
// has reached read as 0. Progress and error messages go to standard output.
#ifndef READQUIBUTIL_H
#define READQUIBUTIL_H

#include <stdio.h>

#if defined(READQUIBUTIL_EMBEDDED)
// Compiled into another module (the C interface), which exports none of it.
#  define READQUIBUTIL_API
#elif defined(_WIN32)
#  if defined(READQUIBUTIL_BUILDING)
#    define READQUIBUTIL_API __declspec(dllexport)
#  else
#    define READQUIBUTIL_API __declspec(dllimport)
#  endif
#else
#  define READQUIBUTIL_API __attribute__((visibility("default")))
#endif

// The calling convention of the exported free function, named so that a host
// built with another default (/Gv, /Gz) still calls and links it; member
// functions have one convention on 64-bit Windows whatever the default.
#if defined(_WIN32)
#  define READQUIBUTIL_CALL __cdecl
#else
#  define READQUIBUTIL_CALL
#endif

// The layout of the classes is the DLL's, 8-byte packing, whatever packing
// the host builds with (/Zp4, or a #pragma pack around this include).
#pragma pack(push, 8)

// Common base of every result object; lets a host delete any of them through
// a base pointer.
class READQUIBUTIL_API CQUIBINTOUTObj {
public:
    CQUIBINTOUTObj();
    CQUIBINTOUTObj(const CQUIBINTOUTObj& other);
    virtual ~CQUIBINTOUTObj();
    CQUIBINTOUTObj& operator=(const CQUIBINTOUTObj& other);
};

// ---------------------------------------------------------------------------
// Shell-and-tube (NOLD)
// ---------------------------------------------------------------------------

// Warning and fatal-error counts of the DIAGNOSTICS section.
class READQUIBUTIL_API CQUIBNOLDINTOUTObj_DIAG : public CQUIBINTOUTObj {
public:
    CQUIBNOLDINTOUTObj_DIAG();
    CQUIBNOLDINTOUTObj_DIAG(const CQUIBNOLDINTOUTObj_DIAG& other);
    ~CQUIBNOLDINTOUTObj_DIAG() override;
    CQUIBNOLDINTOUTObj_DIAG& operator=(const CQUIBNOLDINTOUTObj_DIAG& other);

    // Reads the next DIAGNOSTICS section of the stream; false if the stream
    // ended before one.
    bool LoadQUIBNOLDData(FILE* stream);

    // Number of warnings the design program reported.
    bool Get_diag_numofwarnings(int& value);
    // Number of fatal errors the design program reported.
    bool Get_diag_numoffatalerrors(int& value);

private:
    int numofwarnings;
    int numoffatalerrors;
};

// Geometry of the GEOM section: type codes, counts, shell and tube sizes.
class READQUIBUTIL_API CQUIBNOLDINTOUTObj_GEOX : public CQUIBINTOUTObj {
public:
    CQUIBNOLDINTOUTObj_GEOX();
    CQUIBNOLDINTOUTObj_GEOX(const CQUIBNOLDINTOUTObj_GEOX& other);
    ~CQUIBNOLDINTOUTObj_GEOX() override;
    CQUIBNOLDINTOUTObj_GEOX& operator=(const CQUIBNOLDINTOUTObj_GEOX& other);

    // Reads the next GEOM section of the stream; false if the stream ended
    // before one.
    bool LoadQUIBNOLDData(FILE* stream);

    // Number of data points.
    bool Get_geox_numdatapts(int& value);
    // Front-end head type code.
    bool Get_geox_Shell_type_frontendhead(int& value);
    // Shell type code.
    bool Get_geox_Shell_type_shell(int& value);
    // Rear-end head type code.
    bool Get_geox_Shell_type_rearendhead(int& value);
    // Number of exchangers in series.
    bool Get_geox_Shell_numExch_series(int& value);
    // Number of exchangers in parallel.
    bool Get_geox_Shell_numExch_parallel(int& value);
    // Shell diameter, unit "M".
    bool Get_geox_Shell_dia(double& value, char* unit);
    // Large shell diameter of a K-type shell, unit "M".
    bool Get_geox_Shell_LargeKShelldia(double& value, char* unit);
    // Tube outside diameter at the root of low fins, unit "M".
    bool Get_geox_Tube_outsidedia_lowfinrootdia(double& value, char* unit);
    // Tube wall thickness, unit "M".
    bool Get_geox_Tube_wallthick(double& value, char* unit);
    // Tube pitch, unit "M".
    bool Get_geox_Tube_pitch(double& value, char* unit);
    // Tube outside diameter, unit "M".
    bool Get_geox_Tube_outsidedia(double& value, char* unit);
    // Tube length, unit "M".
    bool Get_geox_Tube_length(double& value, char* unit);
    // Effective tube length, unit "M".
    bool Get_geox_Tube_lengtheffect(double& value, char* unit);
    // Number of tube passes.
    bool Get_geox_Bundle_numtubepasses(int& value);
    // Number of tubes.
    bool Get_geox_Bundle_numtubes(int& value);

    // Front-end head letter and a zero (2 bytes); false, with "A", for an
    // unknown code.
    bool Get_geox_Shell_type_frontendhead(char* letter);
    // Shell letter and a zero (2 bytes); false, with "E", for an unknown code.
    bool Get_geox_Shell_type_shell(char* letter);
    // Rear-end head letter and a zero (2 bytes); false, with "L", for an
    // unknown code.
    bool Get_geox_Shell_type_rearendhead(char* letter);
    // Three-letter TEMA designation and a zero (4 bytes); false unless all
    // three codes are known.
    bool Get_geox_Shell_type_TEMA(char* designation);

private:
    int numdatapts;
    int Shell_type_frontendhead;
    int Shell_type_shell;
    int Shell_type_rearendhead;
    int Shell_numExch_series;
    int Shell_numExch_parallel;
    double Shell_dia;
    double Shell_LargeKShelldia;
    double Tube_outsidedia_lowfinrootdia;
    double Tube_wallthick;
    double Tube_pitch;
    double Tube_outsidedia;
    double Tube_length;
    double Tube_lengtheffect;
    int Bundle_numtubepasses;
    int Bundle_numtubes;
};

// Result of a shell-and-tube INTOUT file, read whole by the constructor.
class READQUIBUTIL_API CQUIBNOLDINTOUTObj : public CQUIBINTOUTObj {
public:
    CQUIBNOLDINTOUTObj(const CQUIBNOLDINTOUTObj& other);
    // Reads the file; a file that cannot be opened is reported on standard
    // output only.
    explicit CQUIBNOLDINTOUTObj(char* path);
    ~CQUIBNOLDINTOUTObj() override;
    CQUIBNOLDINTOUTObj& operator=(const CQUIBNOLDINTOUTObj& other);

    CQUIBNOLDINTOUTObj_DIAG diag;
    CQUIBNOLDINTOUTObj_GEOX geox;

private:
    bool LoadQUIBNOLDData(char* path);
};

// ---------------------------------------------------------------------------
// Plate-fin (PIRK)
// ---------------------------------------------------------------------------

// Error, warning and convergence counts and the best design of the CONT
// section.
class READQUIBUTIL_API CQUIBPIRKINTOUTObj_CONT : public CQUIBINTOUTObj {
public:
    CQUIBPIRKINTOUTObj_CONT();
    CQUIBPIRKINTOUTObj_CONT(const CQUIBPIRKINTOUTObj_CONT& other);
    ~CQUIBPIRKINTOUTObj_CONT() override;
    CQUIBPIRKINTOUTObj_CONT& operator=(const CQUIBPIRKINTOUTObj_CONT& other);

    // Reads the next CONT section of the stream; false if the stream ended
    // before one.
    bool LoadQUIBPIRKData(FILE* stream);

    // Number of errors the design program reported.
    bool Get_cont_numoferrors(int& value);
    // Number of warnings the design program reported.
    bool Get_cont_numofwarnings(int& value);
    // Design-convergence flags, as written in the file.
    bool Get_cont_convdesignflags(int& value);
    // Number of the best design.
    bool Get_cont_bestdesignnumber(int& value);

private:
    int numoferrors;
    int numofwarnings;
    int convdesignflags;
    int bestdesignnumber;
};

// Geometry of the GEOX section, with the exchanger length and volume
// computed from it.
class READQUIBUTIL_API CQUIBPIRKINTOUTObj_GEOX : public CQUIBINTOUTObj {
public:
    CQUIBPIRKINTOUTObj_GEOX();
    CQUIBPIRKINTOUTObj_GEOX(const CQUIBPIRKINTOUTObj_GEOX& other);
    ~CQUIBPIRKINTOUTObj_GEOX() override;
    CQUIBPIRKINTOUTObj_GEOX& operator=(const CQUIBPIRKINTOUTObj_GEOX& other);

    // Reads the next GEOX section of the stream and computes length and
    // volume; false if the stream ended before one.
    bool LoadQUIBPIRKData(FILE* stream);

    // Number of data points.
    bool Get_geox_numdatapts(int& value);
    // Total heat-transfer surface area, unit "M2".
    bool Get_geox_tot_ht_trs_SA(double& value, char* unit);
    // Number of exchangers in parallel.
    bool Get_geox_numExchinParallel(int& value);
    // Exchanger width, unit "M".
    bool Get_geox_ExchWidth(double& value, char* unit);
    // Effective width, unit "M".
    bool Get_geox_EffectWidth(double& value, char* unit);
    // Exchanger depth, unit "M".
    bool Get_geox_ExchDepth(double& value, char* unit);
    // Effective length of exchanger 1, unit "M".
    bool Get_geox_Exch1EffectLength(double& value, char* unit);
    // Maximum length, unit "M".
    bool Get_geox_maxLen(double& value, char* unit);
    // Maximum width, unit "M".
    bool Get_geox_maxWidth(double& value, char* unit);
    // Maximum depth, unit "M".
    bool Get_geox_maxDepth(double& value, char* unit);
    // Overall length of the exchangers in series, unit "M".
    bool Get_geox_ExchLength(double& value, char* unit);
    // Exchanger volume, unit "M3".
    bool Get_geox_ExchVolume(double& value, char* unit);

private:
    bool CalculateExchLenVolume();

    int numdatapts;
    double tot_ht_trs_SA;
    int numExchinParallel;
    double ExchWidth;
    double EffectWidth;
    double ExchDepth;
    int numExchinSeries;
    double Exch1EffectLength;
    double Exch1ExtraLength1;
    double Exch1ExtraLength2;
    double Exch2EffectLength;
    double Exch2ExtraLength1;
    double Exch2ExtraLength2;
    double Exch3EffectLength;
    double Exch3ExtraLength1;
    double Exch3ExtraLength2;
    double maxLen;
    double maxWidth;
    double maxDepth;
    double ExchLength;
    double ExchVolume;
};

// Design number and weights of one ALTD section.
class READQUIBUTIL_API CQUIBPIRKINTOUTObj_ALTD : public CQUIBINTOUTObj {
public:
    CQUIBPIRKINTOUTObj_ALTD();
    CQUIBPIRKINTOUTObj_ALTD(const CQUIBPIRKINTOUTObj_ALTD& other);
    ~CQUIBPIRKINTOUTObj_ALTD() override;
    CQUIBPIRKINTOUTObj_ALTD& operator=(const CQUIBPIRKINTOUTObj_ALTD& other);

    // Reads ALTD sections until one carries the wanted design number; false
    // if the stream ended first, the last section read then being kept.
    bool LoadQUIBPIRKData(FILE* stream, int designnumber);

    // Design number of the last ALTD section read.
    bool Get_altd_designnum(int& value);
    // Exchanger weight, empty, unit "kg".
    bool Get_altd_ExchWt_empty(double& value, char* unit);
    // Exchanger weight, full of water, unit "kg".
    bool Get_altd_ExchWt_fullwater(double& value, char* unit);
    // Exchanger weight in operation, unit "kg".
    bool Get_altd_ExchWt_oper(double& value, char* unit);

private:
    int designnum;
    double ExchWt_empty;
    double ExchWt_fullwater;
    double ExchWt_oper;
};

// Result of a plate-fin INTOUT file, read whole by the constructor.
class READQUIBUTIL_API CQUIBPIRKINTOUTObj : public CQUIBINTOUTObj {
public:
    CQUIBPIRKINTOUTObj(const CQUIBPIRKINTOUTObj& other);
    // Reads the file; a file that cannot be opened is reported on standard
    // output only.
    explicit CQUIBPIRKINTOUTObj(char* path);
    ~CQUIBPIRKINTOUTObj() override;
    CQUIBPIRKINTOUTObj& operator=(const CQUIBPIRKINTOUTObj& other);

    // Reads the file afresh into the members; false if it cannot be opened.
    bool LoadQUIBPIRKData(char* path);

    CQUIBPIRKINTOUTObj_CONT cont;
    CQUIBPIRKINTOUTObj_GEOX geox;
    CQUIBPIRKINTOUTObj_ALTD altd;
};

// ---------------------------------------------------------------------------
// Module stub
// ---------------------------------------------------------------------------

// Stub class of the module; holds nothing.
class READQUIBUTIL_API CReadQUIBUtil {
public:
    CReadQUIBUtil();
    CReadQUIBUtil& operator=(const CReadQUIBUtil& other);
    CReadQUIBUtil& operator=(CReadQUIBUtil&& other);
};

// Stub variable of the module; starts at 0 and is never used by the library.
extern READQUIBUTIL_API int nReadQUIBUtil;

// Stub function of the module; returns 42 whatever the argument.
READQUIBUTIL_API int READQUIBUTIL_CALL fnReadQUIBUtil(char* text);

#pragma pack(pop)

#endif
