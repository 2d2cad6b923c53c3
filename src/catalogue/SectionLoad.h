// The two ways a section class loads, by its read rule (Sections.def): one
// section, or the design search. The store is the class's own lambda around
// catalogue/StoreFields.inc.
#ifndef READQUIB_CATALOGUE_SECTIONLOAD_H
#define READQUIB_CATALOGUE_SECTIONLOAD_H

#include <stdio.h>

#include "catalogue/Catalogue.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"
#include "intout/TokenArray.h"

namespace readquib {

// Reads the next section of the class's code and stores its fields,
// whatever the reader found. Returns the reader's result.
template <typename Section, typename Store>
bool LoadSection(FILE* stream, Section& section, Store store)
{
    using Traits = catalogue::SectionOf<Section>;
    static_assert(Traits::kRead == catalogue::kReadONCE, "the section is read by the design search");
    TokenArray tokens(Traits::kKept);
    const bool found = LoadBlockArray(stream, Traits::kCode, tokens);
    store(section, tokens);
    return found;
}

// Reads sections of the class's code one after another, storing the fields
// of each, until one whose design number is `wanted`. Returns whether one
// was; after a failed search the fields hold the last section read, and
// when none was read, what they held.
template <typename Section, typename Store>
bool SearchDesign(FILE* stream, Section& section, int wanted, Store store)
{
    using Traits = catalogue::SectionOf<Section>;
    static_assert(Traits::kRead == catalogue::kReadDESIGN, "the section is read once");
    TokenArray tokens(Traits::kKept);
    for (;;) {
        tokens.Clear();
        if (!LoadBlockArray(stream, Traits::kCode, tokens)) {
            return false;
        }
        store(section, tokens);
        int found = 0;
        (section.*catalogue::DesignOf<Section>::kFound)(found);
        if (found == wanted) {
            return true;
        }
    }
}

}  // namespace readquib

#endif
