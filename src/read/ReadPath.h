// The one read path of an INTOUT file, shared by the C++ result objects and
// the C interface: the load order of each kind, the kind rule, and a report
// of what the read made of each section.
#ifndef READQUIB_READ_READPATH_H
#define READQUIB_READ_READPATH_H

#include <stdint.h>
#include <stdio.h>

class CQUIBNOLDINTOUTObj_DIAG;
class CQUIBNOLDINTOUTObj_GEOX;
class CQUIBPIRKINTOUTObj_CONT;
class CQUIBPIRKINTOUTObj_GEOX;
class CQUIBPIRKINTOUTObj_ALTD;

namespace readquib {

// The kinds, numbered as the C interface numbers them.
enum Kind { kKindUnknown = 0, kKindNOLD = 1, kKindPIRK = 2 };

// Sections per kind, in reading order (Sections.def).
constexpr int kMostSections = 3;

// What the read made of one section. For ALTD: of the last section read,
// which is the best design's own when `ownDesignFound`.
// Positions a section's load may read (as many as a token list keeps).
constexpr int kMostPositions = 64;
// A token's characters at most, and its zero.
constexpr int kTokenText = 14;

// Why a token read by a load does not give the number the file wrote.
enum TokenFault : unsigned char {
    kFaultNotTaken,    // characters its conversion did not take, or no number at all
    kFaultCutOff,      // the input ends inside it (a run that stopped mid-write)
    kFaultOutOfRange,  // a count beyond the 32-bit range: clamped, or -2147483648
    kFaultNotANumber,  // a count written as NaN: -2147483648
};

struct SectionReport {
    bool searched;    // false: not looked for (ALTD when the best design is 0 or below)
    bool found;       // its start marker
    bool ended;       // its end marker
    // Tokens the file holds: position p is held when tokens > p. Those its
    // data lines yielded, less the columns of a last line that the input
    // ended before.
    uint64_t tokens;
    // Bit p: the token at position p, read by the load, does not give the
    // number written, for the reason in partialFault[p] ("0.60960D+01" gives
    // 0.6096); the token's text is in partialText[p], and the conversion it
    // was read by (the catalogue's INTEGER, FLOATING or TRUNCATED) in
    // partialConversion[p].
    uint64_t partial;
    char partialText[kMostPositions][kTokenText];
    unsigned char partialConversion[kMostPositions];
    unsigned char partialFault[kMostPositions];
};

struct ReadReport {
    SectionReport sections[kMostSections];
    int bestDesign;            // PIRK: the best design number CONT gave
    int altdSectionsRead;      // PIRK: ALTD sections the design search read
    bool ownDesignFound;       // PIRK: the ALTD section of the best design itself
    int exchangersInSeries;    // PIRK: the GEOX count the length was computed with
};

// The highest GEOX position the exchanger length and volume use: the
// lengths of exchanger 1 (21-23), of exchanger 2 (24-26) with two or more in
// series and of exchanger 3 (27-29) with three or more; the series count
// (20), and for the volume the count in parallel, width and depth (12, 13,
// 15) lie below them.
uint64_t ExchangerLengthPosition(int exchangersInSeries);

// The GEOX positions a computed value (the field "ExchLength" or
// "ExchVolume") was computed from, as bits; 0 for another field.
uint64_t ComputedFrom(const char* field, int exchangersInSeries);

// Reads DIAGNOSTICS, then GEOM, from the stream's position. `report` may be
// null; otherwise it is filled, and messages still go where the calling
// thread's listener sends them.
void ReadNoldSections(FILE* stream, CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geom,
                      ReadReport* report);

// Reads CONT, GEOX, then, when the best design is greater than 0, the ALTD
// section of the best design.
void ReadPirkSections(FILE* stream, CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                      CQUIBPIRKINTOUTObj_ALTD& altd, ReadReport* report);

// The top-level loads: open the path (printing "Unable to open input file :
// %s" when that fails, and returning false), read the kind's sections, close.
bool ReadNoldFile(const char* path, CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geom);
bool ReadPirkFile(const char* path, CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                  CQUIBPIRKINTOUTObj_ALTD& altd);

// The kind rule: the kind of the first line that is the start marker of
// DIAGNOSTICS or GEOM (NOLD), CONT or GEOX (PIRK), compared over 7
// characters as the section reader compares, with lines read by the line
// layer (a 0x1A byte ends the input). kKindUnknown when there is none. Reads
// the stream up to that line.
Kind TellKind(FILE* stream);

}  // namespace readquib

#endif
