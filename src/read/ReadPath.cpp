#include "read/ReadPath.h"

#include <string.h>

#include "ReadQUIBUtil.h"
#include "catalogue/Catalogue.h"
#include "frame/Messages.h"
#include "intout/Conversions.h"
#include "intout/TextLine.h"
#include "intout/TokenArray.h"
#include "read/InputFile.h"

namespace readquib {

namespace {

// The exchanger length and volume: the count of exchangers in series, and
// the last of each exchanger's three lengths, all in one section, with
// every other value the volume uses before them.
constexpr const char* kLengthSection = "GEOX";
constexpr int kExchangersInSeries = catalogue::PositionOf(kKindPIRK, kLengthSection, "numExchinSeries");
constexpr int kLastLengthOf[] = {
    catalogue::PositionOf(kKindPIRK, kLengthSection, "Exch1ExtraLength2"),
    catalogue::PositionOf(kKindPIRK, kLengthSection, "Exch2ExtraLength2"),
    catalogue::PositionOf(kKindPIRK, kLengthSection, "Exch3ExtraLength2"),
};
constexpr bool LengthInputsHold()
{
    const char* const before[] = {"numExchinSeries", "numExchinParallel", "ExchWidth", "ExchDepth",
                                  "Exch1EffectLength", "Exch1ExtraLength1"};
    for (const char* field : before) {
        const int position = catalogue::PositionOf(kKindPIRK, kLengthSection, field);
        if (position < 0 || position >= kLastLengthOf[0]) {
            return false;
        }
    }
    return kLastLengthOf[0] < kLastLengthOf[1] && kLastLengthOf[1] < kLastLengthOf[2];
}
static_assert(LengthInputsHold(), "the exchanger length's inputs are not where its rule looks for them");
constexpr int kLengthSectionIndex = catalogue::SectionIndex(kKindPIRK, kLengthSection);

static_assert(TokenArray::kCapacity == kMostPositions && kColumnWidth + 1 == kTokenText,
              "the read report does not fit the token list");

constexpr size_t kRowCount = sizeof catalogue::kRows / sizeof catalogue::kRows[0];

// Each catalogue row's section index, -1 for a row the load does not read.
struct ReadRows {
    int section[kRowCount];
};

constexpr ReadRows MakeReadRows()
{
    ReadRows rows{};
    for (size_t i = 0; i < kRowCount; ++i) {
        const catalogue::Row& row = catalogue::kRows[i];
        rows.section[i] = catalogue::IsRead(row) ? catalogue::SectionIndex(row.kind, row.section) : -1;
    }
    return rows;
}

constexpr ReadRows kReadRows = MakeReadRows();

// Why the token does not give the number written by the row's conversion,
// or false when it does.
bool FaultOf(const catalogue::Row& row, TokenText token, TokenFault& fault)
{
    const size_t taken = row.conversion == catalogue::kConvertINTEGER ? IntegerTaken(token) : FloatingTaken(token);
    // A token with no number in it (blank, or cut off before its digits)
    // reads as 0 all the same: no number the file wrote.
    if (taken == 0 || !OnlySpaceFrom(token, taken)) {
        fault = kFaultNotTaken;
        return true;
    }
    if (row.conversion == catalogue::kConvertINTEGER && !IntegerFits(token)) {
        fault = kFaultOutOfRange;
        return true;
    }
    if (row.conversion == catalogue::kConvertTRUNCATED && !TruncatedFits(token)) {
        fault = ToFloating(token) != ToFloating(token) ? kFaultNotANumber : kFaultOutOfRange;
        return true;
    }
    return false;
}

// Marks the tokens of section `index` that do not give the number written,
// keeping their texts. `cutOff` is the position of a token the input ended
// inside, or -1.
void NotePartialTokens(Kind kind, int index, const TokenArray& list, int64_t cutOff, SectionReport& section)
{
    section.partial = 0;
    for (size_t i = 0; i < kRowCount; ++i) {
        const catalogue::Row& row = catalogue::kRows[i];
        if (kReadRows.section[i] != index || row.kind != kind ||
            static_cast<uint64_t>(row.position) >= section.tokens) {
            continue;
        }
        const TokenText token(list.At(static_cast<uint64_t>(row.position)));
        TokenFault fault = kFaultCutOff;
        if (row.position == cutOff || FaultOf(row, token, fault)) {
            section.partial |= uint64_t(1) << row.position;
            memcpy(section.partialText[row.position], token.data, token.size);
            section.partialText[row.position][token.size] = '\0';
            section.partialConversion[row.position] = static_cast<unsigned char>(row.conversion);
            section.partialFault[row.position] = static_cast<unsigned char>(fault);
        }
    }
}

// A section that the input ended inside, on a last line without its LF: the
// columns that the line reached hold tokens, and the one the input ended
// inside is cut off, unless the line ended with a column; columns from 78
// on are never read. Lowers `tokens` to the positions held, and gives the
// cut-off position, or -1.
int64_t HeldOfLastLine(const SectionSeen& seen, uint64_t& tokens)
{
    const size_t length = seen.endedInsideLine;
    if (seen.ended || length == 0 || length >= kColumnsEnd || seen.tokens < kColumnCount) {
        return -1;
    }
    const uint64_t lineStart = seen.tokens - kColumnCount;
    const uint64_t fullColumns = length / kColumnWidth;
    if (length % kColumnWidth == 0) {
        tokens = lineStart + fullColumns;
        return -1;
    }
    tokens = lineStart + fullColumns + 1;
    const uint64_t cut = lineStart + fullColumns;
    return cut < static_cast<uint64_t>(kMostPositions) ? static_cast<int64_t>(cut) : -1;
}

// Installs, for one read, a listener that keeps the messages where the
// thread's listener sent them and records each section in the report.
class SectionRecorder {
public:
    explicit SectionRecorder(ReadReport& report) : report_(report), scope_(Listener())
    {
        memset(&report_, 0, sizeof report_);
    }
    SectionRecorder(const SectionRecorder&) = delete;
    SectionRecorder& operator=(const SectionRecorder&) = delete;

    // The section reader's next calls are of section `index` of `kind`.
    void Begin(Kind kind, int index)
    {
        kind_ = kind;
        current_ = index;
        pirkGeometry_ = kind == kKindPIRK && index == kLengthSectionIndex;
        report_.sections[index].searched = true;
    }

    // Sections found so far.
    int SectionsFound() const { return found_; }

private:
    ReadListener* Listener()
    {
        ReadListener* outer = CurrentListener();
        listener_.message = outer != nullptr ? outer->message : nullptr;
        listener_.messageContext = outer != nullptr ? outer->messageContext : nullptr;
        listener_.section = &OnSection;
        listener_.sectionContext = this;
        return &listener_;
    }

    // A section found replaces the one before (the design search reads one
    // ALTD section after another); the last call, which finds none, does not.
    static void OnSection(void* context, const SectionSeen& seen)
    {
        SectionRecorder& self = *static_cast<SectionRecorder*>(context);
        if (!seen.found) {
            return;
        }
        SectionReport& section = self.report_.sections[self.current_];
        section.found = true;
        section.ended = seen.ended;
        section.tokens = seen.tokens;
        const int64_t cutOff = HeldOfLastLine(seen, section.tokens);
        NotePartialTokens(self.kind_, self.current_, *seen.list, cutOff, section);
        if (self.pirkGeometry_) {
            self.report_.exchangersInSeries =
                ToInteger(seen.list->At(static_cast<uint64_t>(kExchangersInSeries)));
        }
        ++self.found_;
    }

    ReadReport& report_;
    ReadListener listener_;
    Kind kind_ = kKindUnknown;
    int current_ = 0;
    bool pirkGeometry_ = false;
    int found_ = 0;
    ListenerScope scope_;
};

}  // namespace

namespace {

template <Kind kind, typename Section>
bool LoadOnce(FILE* stream, Section& section)
{
    if constexpr (kind == kKindNOLD) {
        return section.LoadQUIBNOLDData(stream);
    } else {
        return section.LoadQUIBPIRKData(stream);
    }
}

template <Kind kind, typename Section>
bool LoadDesign(FILE* stream, Section& section, int design)
{
    if constexpr (kind == kKindNOLD) {
        return section.LoadQUIBNOLDData(stream, design);
    } else {
        return section.LoadQUIBPIRKData(stream, design);
    }
}

// The one of `sections` that is a `Wanted`.
template <typename Wanted, typename First, typename... Rest>
Wanted& Pick(First& first, Rest&... rest)
{
    if constexpr (catalogue::IsSame<Wanted, First>::value) {
        return first;
    } else {
        return Pick<Wanted>(rest...);
    }
}

// Reads section `index` of the kind by its read rule.
template <Kind kind, typename Section, typename... Sections>
void ReadOne(FILE* stream, SectionRecorder* recorder, ReadReport* report, Section& section, Sections&... all)
{
    using Traits = catalogue::SectionOf<Section>;
    static_assert(Traits::kKind == kind, "a section of another kind");
    if constexpr (Traits::kRead == catalogue::kReadONCE) {
        if (recorder != nullptr) {
            recorder->Begin(kind, Traits::kIndex);
        }
        LoadOnce<kind>(stream, section);
    } else {
        using Design = catalogue::DesignOf<Section>;
        int wanted = 0;
        (Pick<typename Design::Wanted>(all...).*Design::kWanted)(wanted);
        if (report != nullptr) {
            report->bestDesign = wanted;
        }
        // Design 0 or below: the section keeps what it held.
        if (wanted <= 0) {
            return;
        }
        if (recorder == nullptr) {
            LoadDesign<kind>(stream, section, wanted);
            return;
        }
        const int before = recorder->SectionsFound();
        recorder->Begin(kind, Traits::kIndex);
        report->ownDesignFound = LoadDesign<kind>(stream, section, wanted);
        report->altdSectionsRead = recorder->SectionsFound() - before;
    }
}

// Whether the section classes stand in their reading order.
template <typename... Sections>
constexpr bool InOrder()
{
    constexpr int indices[] = {catalogue::SectionOf<Sections>::kIndex...};
    for (int i = 0; i < static_cast<int>(sizeof...(Sections)); ++i) {
        if (indices[i] != i) {
            return false;
        }
    }
    return true;
}
// Reads the kind's sections, given in the order of Sections.def.
template <Kind kind, typename... Sections>
void ReadInOrder(FILE* stream, ReadReport* report, Sections&... sections)
{
    static_assert(sizeof...(Sections) == static_cast<size_t>(catalogue::SectionCount(kind)),
                  "not every section of the kind");
    static_assert(InOrder<Sections...>(), "the sections are handed over in another order");
    if (report == nullptr) {
        (ReadOne<kind>(stream, nullptr, nullptr, sections, sections...), ...);
        return;
    }
    SectionRecorder recorder(*report);
    (ReadOne<kind>(stream, &recorder, report, sections, sections...), ...);
}

}  // namespace

void ReadNoldSections(FILE* stream, CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geom,
                      ReadReport* report)
{
    ReadInOrder<kKindNOLD>(stream, report, diag, geom);
}

void ReadPirkSections(FILE* stream, CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                      CQUIBPIRKINTOUTObj_ALTD& altd, ReadReport* report)
{
    ReadInOrder<kKindPIRK>(stream, report, cont, geox, altd);
}

uint64_t ExchangerLengthPosition(int exchangersInSeries)
{
    const int last = kLastLengthOf[exchangersInSeries > 2 ? 2 : exchangersInSeries > 1 ? 1 : 0];
    return static_cast<uint64_t>(last);
}

uint64_t ComputedFrom(const char* field, int exchangersInSeries)
{
    const bool volume = strcmp(field, "ExchVolume") == 0;
    if (!volume && strcmp(field, "ExchLength") != 0) {
        return 0;
    }
    const auto bit = [](int position) { return uint64_t(1) << position; };
    // The series count, and every length from exchanger 1's first to the
    // last exchanger's last.
    uint64_t bits = bit(kExchangersInSeries);
    const int first = catalogue::PositionOf(kKindPIRK, kLengthSection, "Exch1EffectLength");
    for (int position = first; position <= static_cast<int>(ExchangerLengthPosition(exchangersInSeries)); ++position) {
        bits |= bit(position);
    }
    if (volume) {
        static const char* const kVolumeInputs[] = {"numExchinParallel", "ExchWidth", "ExchDepth"};
        for (const char* input : kVolumeInputs) {
            bits |= bit(catalogue::PositionOf(kKindPIRK, kLengthSection, input));
        }
    }
    return bits;
}

namespace {

bool OpenForLoad(InputFile& file, const char* path)
{
    if (!file.Open(path, PathForm::Narrow)) {
        Message("Unable to open input file : %s", path != nullptr ? path : "(null)");
        return false;
    }
    return true;
}

}  // namespace

bool ReadNoldFile(const char* path, CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geom)
{
    InputFile file;
    if (!OpenForLoad(file, path)) {
        return false;
    }
    ReadNoldSections(file.Stream(), diag, geom, nullptr);
    return true;
}

bool ReadPirkFile(const char* path, CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                  CQUIBPIRKINTOUTObj_ALTD& altd)
{
    InputFile file;
    if (!OpenForLoad(file, path)) {
        return false;
    }
    ReadPirkSections(file.Stream(), cont, geox, altd, nullptr);
    return true;
}

Kind TellKind(FILE* stream)
{
    struct Telling {
        const char* marker;
        Kind kind;
    };
    static const Telling kTelling[] = {
#define READQUIB_SECTION(kind, code, member, read, tellsKind) {tellsKind ? " %%" #code : nullptr, kKind##kind},
#include "catalogue/Sections.def"
    };
    constexpr size_t kCompared = 7;
    LineBuffer line;
    while (ReadTextLine(stream, line)) {
        if (line[0] != ' ') {
            continue;
        }
        for (const Telling& telling : kTelling) {
            if (telling.marker != nullptr && strncmp(line, telling.marker, kCompared) == 0) {
                return telling.kind;
            }
        }
    }
    return kKindUnknown;
}

}  // namespace readquib
