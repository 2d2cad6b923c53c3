/*
 * Copies the library's value and section listings, read through its C interface, into vectors that
 * last until the program ends. The accessors return references into one shared copy per kind,
 * filled at the first lookup.
 */
#include "Catalogue.h"

#include <ReadQUIBUtilC.h>

namespace readquib_tool {

namespace {

struct KindCatalogue {
    std::vector<ValueColumn> values;
    std::vector<std::string> sections;
};

KindCatalogue Load(int kind)
{
    KindCatalogue catalogue;
    const int count = readquib_value_count(kind);
    for (int i = 0; i < count; ++i) {
        readquib_value_info info{};
        // An index whose lookup fails is skipped, so later entries move up and positions can
        // differ from the library's indices.
        if (readquib_value_info_at(kind, i, &info) == READQUIB_OK) {
            catalogue.values.push_back({info.name, info.label, info.unit, info.type, info.section});
        }
    }
    const int sections = readquib_section_count(kind);
    for (int i = 0; i < sections; ++i) {
        if (const char* code = readquib_section_code(kind, i)) {
            catalogue.sections.emplace_back(code);
        }
    }
    return catalogue;
}

const KindCatalogue& CatalogueOf(int kind)
{
    // The first call, whatever its kind, loads both catalogues; an unknown kind gets the empty
    // one, so the returned reference stays valid.
    static const KindCatalogue none;
    static const KindCatalogue nold = Load(READQUIB_KIND_NOLD);
    static const KindCatalogue pirk = Load(READQUIB_KIND_PIRK);
    return kind == READQUIB_KIND_NOLD ? nold : kind == READQUIB_KIND_PIRK ? pirk : none;
}

}  // namespace

const std::vector<ValueColumn>& ValuesOf(int kind)
{
    return CatalogueOf(kind).values;
}

const std::vector<std::string>& SectionsOf(int kind)
{
    return CatalogueOf(kind).sections;
}

std::string KindName(int kind)
{
    const char* name = readquib_kind_name(kind);
    // A null name must not reach std::string; READQUIB_KIND_AUTO gives "" too.
    return name != nullptr && kind != READQUIB_KIND_AUTO ? name : "";
}

const char* KindDescription(int kind)
{
    switch (kind) {
    case READQUIB_KIND_NOLD: return "shell-and-tube";
    case READQUIB_KIND_PIRK: return "plate-fin";
    default: return "";
    }
}

std::string KnownName(const std::string& name)
{
    return name + "_known";
}

}  // namespace readquib_tool
