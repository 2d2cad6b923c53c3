#include "read/ReadPath.h"

#include <string.h>

#include "ReadQUIBUtil.h"
#include "frame/Messages.h"
#include "intout/Conversions.h"
#include "intout/TextLine.h"
#include "intout/TokenArray.h"
#include "read/InputFile.h"

namespace readquib {

namespace {

// GEOX: the count of exchangers in series, by the integer conversion.
constexpr uint64_t kExchangersInSeries = 20;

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

    // The section reader's next calls are of section `index`.
    void Begin(int index, bool pirkGeometry = false)
    {
        current_ = index;
        pirkGeometry_ = pirkGeometry;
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
        if (self.pirkGeometry_) {
            self.report_.exchangersInSeries = ToInteger(seen.list->At(kExchangersInSeries));
        }
        ++self.found_;
    }

    ReadReport& report_;
    ReadListener listener_;
    int current_ = 0;
    bool pirkGeometry_ = false;
    int found_ = 0;
    ListenerScope scope_;
};

}  // namespace

void ReadNoldSections(FILE* stream, CQUIBNOLDINTOUTObj_DIAG& diag, CQUIBNOLDINTOUTObj_GEOX& geom,
                      ReadReport* report)
{
    if (report == nullptr) {
        diag.LoadQUIBNOLDData(stream);
        geom.LoadQUIBNOLDData(stream);
        return;
    }
    SectionRecorder recorder(*report);
    recorder.Begin(0);
    diag.LoadQUIBNOLDData(stream);
    recorder.Begin(1);
    geom.LoadQUIBNOLDData(stream);
}

void ReadPirkSections(FILE* stream, CQUIBPIRKINTOUTObj_CONT& cont, CQUIBPIRKINTOUTObj_GEOX& geox,
                      CQUIBPIRKINTOUTObj_ALTD& altd, ReadReport* report)
{
    if (report == nullptr) {
        cont.LoadQUIBPIRKData(stream);
        geox.LoadQUIBPIRKData(stream);
        int bestDesign = 0;
        cont.Get_cont_bestdesignnumber(bestDesign);
        // Design 0 or below: altd keeps what it held.
        if (bestDesign > 0) {
            altd.LoadQUIBPIRKData(stream, bestDesign);
        }
        return;
    }
    SectionRecorder recorder(*report);
    recorder.Begin(0);
    cont.LoadQUIBPIRKData(stream);
    recorder.Begin(1, true);
    geox.LoadQUIBPIRKData(stream);
    cont.Get_cont_bestdesignnumber(report->bestDesign);
    if (report->bestDesign > 0) {
        const int before = recorder.SectionsFound();
        recorder.Begin(2);
        report->ownDesignFound = altd.LoadQUIBPIRKData(stream, report->bestDesign);
        report->altdSectionsRead = recorder.SectionsFound() - before;
    }
}

uint64_t ExchangerLengthPosition(int exchangersInSeries)
{
    return exchangersInSeries > 2 ? 29 : exchangersInSeries > 1 ? 26 : 23;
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
    // ALTD follows the sections that tell the kind; it tells nothing.
    struct Telling {
        const char* marker;
        Kind kind;
    };
    static const Telling kTelling[] = {
#define READQUIB_SECTION(kind, code) {" %%" #code, kKind##kind},
#include "catalogue/Sections.def"
    };
    constexpr size_t kCompared = 7;
    LineBuffer line;
    while (ReadTextLine(stream, line)) {
        if (line[0] != ' ') {
            continue;
        }
        for (const Telling& telling : kTelling) {
            if (strcmp(telling.marker, " %%ALTD") != 0 && strncmp(line, telling.marker, kCompared) == 0) {
                return telling.kind;
            }
        }
    }
    return kKindUnknown;
}

}  // namespace readquib
