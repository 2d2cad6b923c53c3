#include "Record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include <ReadQUIBUtil.h>

namespace readquib_tool {

namespace {

// The library compares a start marker over its first 7 characters: one
// space, two percent signs and four letters of the block code.
constexpr std::size_t kMarkerCompared = 7;
// Line pieces as the library reads them: 255 characters and a zero.
constexpr int kLineBufferSize = 256;
// Stream buffer of a file being read: most result files in one read.
constexpr std::size_t kStreamBuffer = 1 << 16;

// Gathers the cells of one file in getter order.
class Cells {
public:
    explicit Cells(std::vector<Cell>& cells) : cells_(cells) { cells_.reserve(24); }

    void Integer(const char* key, const char* label, int value)
    {
        Cell& cell = Add(Cell::Type::Integer, key, label);
        cell.integer = value;
    }

    void Real(const char* key, const char* label, double value, const char* unit)
    {
        Cell& cell = Add(Cell::Type::Real, key, label);
        cell.real = value;
        cell.unit = unit;
    }

    void TypeCode(const char* key, const char* label, int code, const char* letter, bool known)
    {
        Cell& cell = Add(Cell::Type::TypeCode, key, label);
        cell.integer = code;
        cell.letters = letter;
        cell.known = known;
    }

    void Designation(const char* key, const char* label, const char* letters, bool known)
    {
        Cell& cell = Add(Cell::Type::Designation, key, label);
        cell.letters = letters;
        cell.known = known;
    }

private:
    Cell& Add(Cell::Type type, const char* key, const char* label)
    {
        cells_.emplace_back();
        Cell& cell = cells_.back();
        cell.type = type;
        cell.key = key;
        cell.label = label;
        return cell;
    }

    std::vector<Cell>& cells_;
};

// Unit buffers hold the longest unit text and its zero; letter buffers the
// designation and its zero.
struct Buffers {
    char unit[8] = {};
    char letters[8] = {};
};

void CollectNold(CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geox,
                 std::vector<Cell>& out)
{
    Cells cells(out);
    Buffers b;
    int i = 0;
    double d = 0.0;

    diag.Get_diag_numofwarnings(i);
    cells.Integer("diag_numofwarnings", "Warnings", i);
    diag.Get_diag_numoffatalerrors(i);
    cells.Integer("diag_numoffatalerrors", "Fatal errors", i);

    geox.Get_geox_numdatapts(i);
    cells.Integer("geox_numdatapts", "Data points", i);
    bool known = geox.Get_geox_Shell_type_frontendhead(b.letters);
    geox.Get_geox_Shell_type_frontendhead(i);
    cells.TypeCode("geox_Shell_type_frontendhead", "Front-end head type", i, b.letters, known);
    known = geox.Get_geox_Shell_type_shell(b.letters);
    geox.Get_geox_Shell_type_shell(i);
    cells.TypeCode("geox_Shell_type_shell", "Shell type", i, b.letters, known);
    known = geox.Get_geox_Shell_type_rearendhead(b.letters);
    geox.Get_geox_Shell_type_rearendhead(i);
    cells.TypeCode("geox_Shell_type_rearendhead", "Rear-end head type", i, b.letters, known);
    known = geox.Get_geox_Shell_type_TEMA(b.letters);
    cells.Designation("geox_Shell_type_TEMA", "TEMA designation", b.letters, known);
    geox.Get_geox_Shell_numExch_series(i);
    cells.Integer("geox_Shell_numExch_series", "Exchangers in series", i);
    geox.Get_geox_Shell_numExch_parallel(i);
    cells.Integer("geox_Shell_numExch_parallel", "Exchangers in parallel", i);
    geox.Get_geox_Shell_dia(d, b.unit);
    cells.Real("geox_Shell_dia", "Shell diameter", d, b.unit);
    geox.Get_geox_Shell_LargeKShelldia(d, b.unit);
    cells.Real("geox_Shell_LargeKShelldia", "Large shell diameter (K shell)", d, b.unit);
    geox.Get_geox_Tube_outsidedia_lowfinrootdia(d, b.unit);
    cells.Real("geox_Tube_outsidedia_lowfinrootdia", "Tube outside diameter at fin root", d, b.unit);
    geox.Get_geox_Tube_wallthick(d, b.unit);
    cells.Real("geox_Tube_wallthick", "Tube wall thickness", d, b.unit);
    geox.Get_geox_Tube_pitch(d, b.unit);
    cells.Real("geox_Tube_pitch", "Tube pitch", d, b.unit);
    geox.Get_geox_Tube_outsidedia(d, b.unit);
    cells.Real("geox_Tube_outsidedia", "Tube outside diameter", d, b.unit);
    geox.Get_geox_Tube_length(d, b.unit);
    cells.Real("geox_Tube_length", "Tube length", d, b.unit);
    geox.Get_geox_Tube_lengtheffect(d, b.unit);
    cells.Real("geox_Tube_lengtheffect", "Effective tube length", d, b.unit);
    geox.Get_geox_Bundle_numtubepasses(i);
    cells.Integer("geox_Bundle_numtubepasses", "Tube passes", i);
    geox.Get_geox_Bundle_numtubes(i);
    cells.Integer("geox_Bundle_numtubes", "Tubes", i);
}

void CollectPirk(CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                 CQUIBPIRKINTOUTObj_ALTD& altd, std::vector<Cell>& out)
{
    Cells cells(out);
    Buffers b;
    int i = 0;
    double d = 0.0;

    cont.Get_cont_numoferrors(i);
    cells.Integer("cont_numoferrors", "Errors", i);
    cont.Get_cont_numofwarnings(i);
    cells.Integer("cont_numofwarnings", "Warnings", i);
    cont.Get_cont_convdesignflags(i);
    cells.Integer("cont_convdesignflags", "Design-convergence flags", i);
    cont.Get_cont_bestdesignnumber(i);
    cells.Integer("cont_bestdesignnumber", "Best design", i);

    geox.Get_geox_numdatapts(i);
    cells.Integer("geox_numdatapts", "Data points", i);
    geox.Get_geox_tot_ht_trs_SA(d, b.unit);
    cells.Real("geox_tot_ht_trs_SA", "Total heat-transfer surface area", d, b.unit);
    geox.Get_geox_numExchinParallel(i);
    cells.Integer("geox_numExchinParallel", "Exchangers in parallel", i);
    geox.Get_geox_ExchWidth(d, b.unit);
    cells.Real("geox_ExchWidth", "Exchanger width", d, b.unit);
    geox.Get_geox_EffectWidth(d, b.unit);
    cells.Real("geox_EffectWidth", "Effective width", d, b.unit);
    geox.Get_geox_ExchDepth(d, b.unit);
    cells.Real("geox_ExchDepth", "Exchanger depth", d, b.unit);
    geox.Get_geox_Exch1EffectLength(d, b.unit);
    cells.Real("geox_Exch1EffectLength", "Effective length of exchanger 1", d, b.unit);
    geox.Get_geox_maxLen(d, b.unit);
    cells.Real("geox_maxLen", "Maximum length", d, b.unit);
    geox.Get_geox_maxWidth(d, b.unit);
    cells.Real("geox_maxWidth", "Maximum width", d, b.unit);
    geox.Get_geox_maxDepth(d, b.unit);
    cells.Real("geox_maxDepth", "Maximum depth", d, b.unit);
    geox.Get_geox_ExchLength(d, b.unit);
    cells.Real("geox_ExchLength", "Exchanger length", d, b.unit);
    geox.Get_geox_ExchVolume(d, b.unit);
    cells.Real("geox_ExchVolume", "Exchanger volume", d, b.unit);

    altd.Get_altd_designnum(i);
    cells.Integer("altd_designnum", "Design of the weights", i);
    altd.Get_altd_ExchWt_empty(d, b.unit);
    cells.Real("altd_ExchWt_empty", "Weight, empty", d, b.unit);
    altd.Get_altd_ExchWt_fullwater(d, b.unit);
    cells.Real("altd_ExchWt_fullwater", "Weight, full of water", d, b.unit);
    altd.Get_altd_ExchWt_oper(d, b.unit);
    cells.Real("altd_ExchWt_oper", "Weight in operation", d, b.unit);
}

// The kind of the first start marker of a section that either kind reads.
Kind DetectKind(std::FILE* stream)
{
    char line[kLineBufferSize];
    while (std::fgets(line, kLineBufferSize, stream) != nullptr) {
        if (std::strncmp(line, " %%", 3) != 0) {
            continue;
        }
        if (std::strncmp(line, " %%DIAG", kMarkerCompared) == 0 ||
            std::strncmp(line, " %%GEOM", kMarkerCompared) == 0) {
            return Kind::Nold;
        }
        if (std::strncmp(line, " %%CONT", kMarkerCompared) == 0 ||
            std::strncmp(line, " %%GEOX", kMarkerCompared) == 0) {
            return Kind::Pirk;
        }
    }
    return Kind::Unknown;
}

// The same section loads, on one stream and in the same order, as the
// library's own result objects run.
void LoadNold(std::FILE* stream, Record& record)
{
    CQUIBNOLDINTOUTObj_DIAG diag;
    CQUIBNOLDINTOUTObj_GEOX geox;
    const bool diagFound = diag.LoadQUIBNOLDData(stream);
    const bool geomFound = geox.LoadQUIBNOLDData(stream);
    record.sections = {{"DIAGNOSTICS", diagFound}, {"GEOM", geomFound}};
    if (!diagFound && !geomFound) {
        record.error = "no DIAGNOSTICS section, nor a GEOM section after it";
        return;
    }
    if (!geomFound) {
        record.warnings.push_back("no GEOM section after the DIAGNOSTICS section; its values read as 0");
    }
    CollectNold(diag, geox, record.cells);
}

void LoadPirk(std::FILE* stream, Record& record)
{
    CQUIBPIRKINTOUTObj_CONT cont;
    CQUIBPIRKINTOUTObj_GEOX geox;
    CQUIBPIRKINTOUTObj_ALTD altd;
    const bool contFound = cont.LoadQUIBPIRKData(stream);
    const bool geoxFound = geox.LoadQUIBPIRKData(stream);
    int bestDesign = 0;
    cont.Get_cont_bestdesignnumber(bestDesign);
    const bool altdFound = bestDesign > 0 && altd.LoadQUIBPIRKData(stream, bestDesign);
    record.sections = {{"CONT", contFound}, {"GEOX", geoxFound}, {"ALTD", altdFound}};
    if (!contFound && !geoxFound) {
        record.error = "no CONT section, nor a GEOX section after it";
        return;
    }
    if (!geoxFound) {
        record.warnings.push_back("no GEOX section after the CONT section; its values read as 0");
    }
    if (bestDesign > 0 && !altdFound) {
        int last = 0;
        altd.Get_altd_designnum(last);
        std::string warning = "no ALTD section of the best design " + std::to_string(bestDesign) + " after the GEOX section; ";
        warning += last != 0 ? "the weights are those of design " + std::to_string(last) : "the weights read as 0";
        record.warnings.push_back(warning);
    }
    CollectPirk(cont, geox, altd, record.cells);
}

// A copy of a stream that cannot be rewound (a pipe), for the kind to be
// told and the library to read from the start. The text is copied as read,
// so line ends are already those of a text-mode read.
std::FILE* Spool(std::FILE* stream)
{
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) {
        return nullptr;
    }
    char block[1 << 14];
    std::size_t length;
    while ((length = std::fread(block, 1, sizeof block, stream)) > 0) {
        std::fwrite(block, 1, length, copy);
    }
    if (std::ferror(stream) || std::fflush(copy) != 0) {
        std::fclose(copy);
        return nullptr;
    }
    std::rewind(copy);
    return copy;
}

}  // namespace

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Nold: return "nold";
    case Kind::Pirk: return "pirk";
    case Kind::Unknown: break;
    }
    return "unknown";
}

const char* KindDescription(Kind kind)
{
    switch (kind) {
    case Kind::Nold: return "shell-and-tube";
    case Kind::Pirk: return "plate-fin";
    case Kind::Unknown: break;
    }
    return "unknown";
}

Record ReadFile(const std::string& path, Kind forced)
{
    Record record;
    record.path = path;

    std::FILE* stream = std::fopen(path.c_str(), "r");
    if (stream == nullptr) {
        const int error = errno;
        std::error_code ec;
        // The Windows runtime refuses to open a directory.
        record.error = std::filesystem::is_directory(path, ec)
                           ? "is a directory"
                           : "cannot open: " + std::error_code(error, std::generic_category()).message();
        return record;
    }
    // Elsewhere a directory opens, and only reading it fails.
    struct stat status {};
    const bool statusKnown = fstat(fileno(stream), &status) == 0;
    if (statusKnown && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        record.error = "is a directory";
        return record;
    }
    thread_local char buffer[kStreamBuffer];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);

    record.kind = forced;
    if (record.kind == Kind::Unknown) {
        // A pipe or a device cannot be rewound after the kind has been told.
        if (statusKnown && !S_ISREG(status.st_mode)) {
            std::FILE* copy = Spool(stream);
            std::fclose(stream);
            stream = copy;
            if (stream == nullptr) {
                record.error = "cannot keep a copy of the piped input to read it twice; give --kind";
                return record;
            }
        }
        record.kind = DetectKind(stream);
        if (record.kind == Kind::Unknown) {
            record.error = "none of the sections DIAGNOSTICS, GEOM, CONT or GEOX found: "
                           "not an INTOUT file of the shell-and-tube or plate-fin program";
        } else {
            std::rewind(stream);
        }
    }
    if (record.kind == Kind::Nold) {
        LoadNold(stream, record);
    } else if (record.kind == Kind::Pirk) {
        LoadPirk(stream, record);
    }
    std::fclose(stream);
    if (!record.error.empty()) {
        record.sections.clear();
        record.cells.clear();
        record.warnings.clear();
    }
    return record;
}

std::vector<Cell> CellsOf(Kind kind)
{
    std::vector<Cell> cells;
    if (kind == Kind::Nold) {
        CQUIBNOLDINTOUTObj_DIAG diag;
        CQUIBNOLDINTOUTObj_GEOX geox;
        CollectNold(diag, geox, cells);
    } else if (kind == Kind::Pirk) {
        CQUIBPIRKINTOUTObj_CONT cont;
        CQUIBPIRKINTOUTObj_GEOX geox;
        CQUIBPIRKINTOUTObj_ALTD altd;
        CollectPirk(cont, geox, altd, cells);
    }
    return cells;
}

}  // namespace readquib_tool
