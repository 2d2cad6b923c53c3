// Prints the catalogue (Values.def, Sections.def) as the listing that
// tests/catalogue/values.txt keeps: what the file format says of every
// value, written down once outside the catalogue, so that a changed row
// shows up as a difference to be confirmed.
#include <cstdio>

int main()
{
    std::printf("# The catalogue as the tests hold it: remade by tests/remake_golden.sh.\n");
    std::printf("# section KIND CODE READ TELLS-KIND\n");
    std::printf("# design KIND WANTED-MEMBER WANTED-GETTER FOUND-MEMBER FOUND-GETTER\n");
    std::printf("# value KIND SECTION NAME TYPE UNIT POSITION CONVERSION FIELD\n");
    std::printf("# input KIND SECTION FIELD POSITION CONVERSION\n");
#define READQUIB_SECTION(kind, code, member, read, tellsKind) \
    std::printf("section %s %s %s %s\n", #kind, #code, #read, #tellsKind);
#define READQUIB_DESIGN(kind, wantedMember, wantedGetter, foundMember, foundGetter) \
    std::printf("design %s %s %s %s %s\n", #kind, #wantedMember, #wantedGetter, #foundMember, #foundGetter);
#include "catalogue/Sections.def"
#define READQUIB_VALUE(kind, section, member, getter, name, type, unit, label, position, field, conversion) \
    std::printf("value %s %s %s %s %s %s %s %s\n", #kind, #section, name, #type, *unit ? unit : "-",        \
                #position, #conversion, *#field ? #field : "-");
#define READQUIB_INPUT(kind, section, member, field, conversion, position) \
    std::printf("input %s %s %s %s %s\n", #kind, #section, #field, #position, #conversion);
#include "catalogue/Values.def"
    return 0;
}
