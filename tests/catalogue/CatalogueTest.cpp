// Every value of the catalogue against the file format as the checked-in
// listing (tests/catalogue/values.txt) writes it down: a file with a number
// of its own at every position a section reads, read through the C++ getters
// and through the C interface, and, for each value, files whose section ends
// (with its end marker, or with the file) just before the value's position.
// A row of Values.def that puts a value elsewhere, converts it otherwise or
// gives it another unit fails here, unless the listing is remade with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"
#include "ReadQUIBUtilC.h"
#include "support/EveryValue.h"
#include "support/TestSupport.h"

namespace {

using readquib_test::SectionOfCells;
using readquib_test::TempFile;

// Builds input files from the listing and checks that the library reads back what the listing
// promises. TheListing parses the listing once for all the tests; FileOfKind lays out a file of
// one kind from it and keeps the number expected at each position. CResult reads such a file
// through a C handle and ReadWithCpp through the result objects, so that both can be held against
// the same layout. The first test compares the catalogue's rows alone, the second reads full
// files, and the third cuts a section just before a value and then one line later.
const char kRemake[] = "if the catalogue is right, remake the listing with tests/remake_golden.sh";

struct SectionLine {
    std::string kind, code, read;
};
// `position` stays text because it may be the word COMPUTED; the tests rule that out before they
// convert it with std::stoi.
struct ValueLine {
    std::string kind, section, name, type, unit, position, conversion, field;
};
// A token that a computed value is worked out from. It needs a cell in the test file even where no
// value row names its position.
struct InputLine {
    std::string kind, section, field, position, conversion;
};
// Ties two values together: the design number looked for, and the one a design section carries. A
// section matches when the two are equal.
struct DesignLine {
    std::string kind, wantedName, foundName;
};

struct Listing {
    std::vector<SectionLine> sections;
    std::vector<ValueLine> values;
    std::vector<InputLine> inputs;
    std::vector<DesignLine> designs;
};

// "Get_cont_bestdesignnumber" names the value "cont_bestdesignnumber".
std::string NameOfGetter(const std::string& getter) { return getter.substr(4); }

// A listing that can't be opened gives empty vectors, not an error here, which is why the first
// test asserts that there are values. Lines that begin with another word, such as the "#"
// headings, are passed over.
const Listing& TheListing()
{
    static const Listing listing = [] {
        Listing l;
        std::ifstream in(READQUIB_CATALOGUE_LISTING);
        std::string text;
        while (std::getline(in, text)) {
            std::istringstream words(text);
            std::string what;
            words >> what;
            if (what == "section") {
                SectionLine s;
                words >> s.kind >> s.code >> s.read;
                l.sections.push_back(s);
            } else if (what == "design") {
                DesignLine d;
                std::string wantedMember, wantedGetter, foundMember, foundGetter;
                // The member words are read only to step over them; the value names come from the
                // getters.
                words >> d.kind >> wantedMember >> wantedGetter >> foundMember >> foundGetter;
                d.wantedName = NameOfGetter(wantedGetter);
                d.foundName = NameOfGetter(foundGetter);
                l.designs.push_back(d);
            } else if (what == "value") {
                ValueLine v;
                words >> v.kind >> v.section >> v.name >> v.type >> v.unit >> v.position >> v.conversion >> v.field;
                // The listing is split at blanks, so an absent unit has to be written as "-". It
                // is emptied here to equal the empty unit that the interfaces give. The "-" of an
                // absent field stays as it is, and FileOfKind tests for it.
                if (v.unit == "-") {
                    v.unit.clear();
                }
                l.values.push_back(v);
            } else if (what == "input") {
                InputLine i;
                words >> i.kind >> i.section >> i.field >> i.position >> i.conversion;
                l.inputs.push_back(i);
            }
        }
        return l;
    }();
    return listing;
}

// Any word but "NOLD" counts as PIRK.
int KindNumber(const std::string& kind) { return kind == "NOLD" ? READQUIB_KIND_NOLD : READQUIB_KIND_PIRK; }

// What the C++ getters hand out, by value name.
struct Handed {
    // Filled by ForEveryValue, which calls the member function that fits each value's type. A name
    // handed out twice would keep its last value.
    std::map<std::string, int> integers;
    // The number and its unit.
    std::map<std::string, std::pair<double, std::string>> reals;
    // The letters and whether the code was a listed one.
    std::map<std::string, std::pair<std::string, bool>> letters;

    void Integer(const char* name, bool, int value) { integers[name] = value; }
    void Real(const char* name, bool, double value, const char* written, const char*)
    {
        // strnlen bounds the copy, so a text that fills its buffer without a closing zero is not
        // read past the end.
        reals[name] = {value, std::string(written, strnlen(written, readquib_test::kTextBufferSize))};
    }
    void Letters(const char* name, bool known, const char* written)
    {
        letters[name] = {std::string(written, strnlen(written, readquib_test::kTextBufferSize)), known};
    }
};

Handed ReadWithCpp(const std::string& kind, TempFile& file)
{
    Handed handed;
    // The constructors of the result objects may print while they load; the capture keeps that out
    // of the test output.
    readquib_test::StdoutCapture quiet;
    if (kind == "NOLD") {
        CQUIBNOLDINTOUTObj result(file.CPath());
        readquib_test::ForEveryValue(result, handed);
    } else {
        CQUIBPIRKINTOUTObj result(file.CPath());
        readquib_test::ForEveryValue(result, handed);
    }
    quiet.Stop();
    return handed;
}

// The cells of one file: every position a section reads holds a number of
// its own, written so that each conversion gives another result
// ("1047.5E1": integer 1047, truncated 10475, floating 10475.0); type codes
// get small codes that have letters; a design section carries the wanted
// design where its design number stands.
class FileOfKind {
public:
    // The steps build on one another: numbered cells for all the positions first, then type codes
    // over some of them, then the design number copied from its finished cell.
    explicit FileOfKind(const std::string& kind) : kind_(kind)
    {
        const Listing& listing = TheListing();
        int index = 0;
        for (const SectionLine& section : listing.sections) {
            if (section.kind != kind) {
                continue;
            }
            // Text writes the sections in this order. The loads go forward on one stream, so the
            // listing has to name the sections in reading order.
            codes_.push_back(section.code);
            int last = 0;
            auto take = [&](const std::string& sectionCode, const std::string& position, const std::string& conversion) {
                // This return comes before std::stoi, which would throw on the word COMPUTED; such
                // a row must therefore have the conversion NONE.
                if (sectionCode != section.code || conversion == "NONE") {
                    return;
                }
                const int p = std::stoi(position);
                last = p > last ? p : last;
                // The hundreds tell the section and the rest the position, so the numbers differ
                // as long as positions stay below 100. Position 35 of the first section gives 135
                // and the cell "135.5E1": integer 135, truncated 1355, floating 1355.0.
                const int base = (index + 1) * 100 + p;
                cells_[section.code][p] = std::to_string(base) + ".5E1";
                integer_[section.code][p] = conversion == "TRUNCATED" ? base * 10 + 5 : base;
                real_[section.code][p] = base * 10.0 + 5.0;
            };
            for (const ValueLine& v : listing.values) {
                if (v.kind == kind) {
                    take(v.section, v.position, v.conversion);
                }
            }
            for (const InputLine& i : listing.inputs) {
                if (i.kind == kind) {
                    take(i.section, i.position, i.conversion);
                }
            }
            // Six cells stand on a line, so last / 6 + 1 lines reach the last position, and one
            // more follows. With 29 as the last position this makes 6 lines, positions 0 to 35.
            lines_[section.code] = last / 6 + 2;
            ++index;
        }
        // Codes run on across the letter fields, 1 for the first, 2 for the next. Each must stay
        // within its field's letter table, the shortest of which has five letters, because the
        // tests expect every code to be known.
        int code = 1;
        for (const ValueLine& v : listing.values) {
            if (v.kind == kind && v.type == "LETTERS" && v.field != "-") {
                const int p = std::stoi(v.position);
                cells_[v.section][p] = std::to_string(code);
                integer_[v.section][p] = code++;
            }
        }
        for (const DesignLine& d : listing.designs) {
            if (d.kind != kind) {
                continue;
            }
            const ValueLine& wanted = Value(d.wantedName);
            const ValueLine& found = Value(d.foundName);
            const int p = std::stoi(found.position);
            // Cell and expected integer are copied together, so that the search meets the wanted
            // design and the getter of the found number is still checked against what the file
            // holds.
            cells_[found.section][p] = cells_[wanted.section][std::stoi(wanted.position)];
            integer_[found.section][p] = integer_[wanted.section][std::stoi(wanted.position)];
        }
    }

    // The file; the section `cutCode` has only `cutLines` data lines, and
    // with `fileEnds` the file ends there, without its end marker.
    std::string Text(const std::string& cutCode = "", int cutLines = 0, bool fileEnds = false) const
    {
        std::string text = "header line of the run\n";
        for (const std::string& code : codes_) {
            // The empty default matches no section code, so Text() gives the full file.
            const bool cut = code == cutCode;
            std::string section = SectionOfCells(code, cells_.at(code), cut ? cutLines : lines_.at(code));
            if (cut && fileEnds) {
                // Everything from the last end marker on is dropped, and the return leaves out the
                // later sections too, so the input stops right after the data lines.
                section.erase(section.rfind(" %%END "));
                return text + section;
            }
            text += section;
        }
        return text;
    }

    // An unknown name records a failure and gives an empty line; that line is static so that the
    // returned reference stays valid.
    static const ValueLine& Value(const std::string& name)
    {
        for (const ValueLine& v : TheListing().values) {
            if (v.name == name) {
                return v;
            }
        }
        ADD_FAILURE() << "no value " << name << " in the listing";
        static const ValueLine none;
        return none;
    }

    // at() throws for a position that got no cell, so a gap in the layout can't pass for an
    // expected 0.
    int Integer(const ValueLine& v) const { return integer_.at(v.section).at(std::stoi(v.position)); }
    double Real(const ValueLine& v) const { return real_.at(v.section).at(std::stoi(v.position)); }

    // The position of the design number that the search of `code` looks
    // for, or -1.
    int FoundDesignPosition(const std::string& code) const
    {
        // Only the kind's own design rows count; a section that is not searched by design gives
        // -1.
        for (const DesignLine& d : TheListing().designs) {
            const ValueLine& found = Value(d.foundName);
            if (d.kind == kind_ && found.section == code) {
                return std::stoi(found.position);
            }
        }
        return -1;
    }

    // The highest position a computed value of the section needs: every
    // input of the section (the full file has more exchangers in series
    // than the rule counts).
    int ComputedPosition(const std::string& code) const
    {
        int last = -1;
        for (const InputLine& i : TheListing().inputs) {
            if (i.kind == kind_ && i.section == code && std::stoi(i.position) > last) {
                last = std::stoi(i.position);
            }
        }
        return last;
    }

private:
    std::string kind_;
    std::vector<std::string> codes_;
    // By section code, then position: the text written to the file, and below it what the integer
    // or truncated conversion and the floating one should give.
    std::map<std::string, std::map<int, std::string>> cells_;
    std::map<std::string, std::map<int, int>> integer_;
    std::map<std::string, std::map<int, double>> real_;
    std::map<std::string, int> lines_;
};

// Owns the handle from open to close. It must not be copied, as both copies would close the same
// handle.
struct CResult {
    readquib_result* r = nullptr;
    CResult(const std::string& path, int kind)
    {
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor
        // does not allow.
        EXPECT_EQ(readquib_open(path.c_str(), kind, READQUIB_MESSAGES_SILENT, &r), READQUIB_OK) << path;
    }
    ~CResult() { readquib_close(r); }
    int State(const std::string& name) const
    {
        int state = -1;
        EXPECT_EQ(readquib_value_state(r, name.c_str(), &state), READQUIB_OK) << name;
        return state;
    }
};

TEST(Catalogue, ListingMatchesTheCInterface)
{
    const Listing& listing = TheListing();
    ASSERT_FALSE(listing.values.empty()) << "no listing at " << READQUIB_CATALOGUE_LISTING;
    for (const char* kind : {"NOLD", "PIRK"}) {
        std::vector<const ValueLine*> ofKind;
        for (const ValueLine& v : listing.values) {
            if (v.kind == kind) {
                ofKind.push_back(&v);
            }
        }
        // Asserted before the loop, since the rows are then paired by index: the C interface has
        // to number a kind's values in the order of the listing.
        ASSERT_EQ(readquib_value_count(KindNumber(kind)), static_cast<int>(ofKind.size())) << kind << "; " << kRemake;
        for (size_t i = 0; i < ofKind.size(); ++i) {
            readquib_value_info info{};
            ASSERT_EQ(readquib_value_info_at(KindNumber(kind), static_cast<int>(i), &info), READQUIB_OK);
            const ValueLine& v = *ofKind[i];
            EXPECT_EQ(info.name, v.name) << kRemake;
            EXPECT_EQ(info.unit, v.unit) << v.name << "; " << kRemake;
            EXPECT_EQ(info.section, v.section) << v.name << "; " << kRemake;
            const int type = v.type == "INTEGER" ? READQUIB_TYPE_INTEGER
                             : v.type == "REAL"  ? READQUIB_TYPE_REAL
                                                 : READQUIB_TYPE_LETTERS;
            EXPECT_EQ(info.type, type) << v.name << "; " << kRemake;
        }
    }
}

// The state of a value read from the file of FileOfKind: its cells
// ("1035.5E1") tell the integer conversion from the truncated one by the
// value, so the integer conversion does not take them whole, nor those of a
// computed value's series count; the type codes are plain digits.
int ReadState(const ValueLine& v)
{
    // A LETTERS value matches its own row here, and an INTEGER value of the same field matches it
    // too, because both read the plain digit that the constructor put there.
    for (const ValueLine& letters : TheListing().values) {
        if (letters.kind == v.kind && letters.type == "LETTERS" && letters.field == v.field) {
            return READQUIB_VALUE_READ;
        }
    }
    // The integer conversion of "135.5E1" stops after 135 and leaves ".5E1", hence not whole; the
    // truncated and floating conversions take all of it.
    return v.conversion == "INTEGER" || v.position == "COMPUTED" ? READQUIB_VALUE_NOT_WHOLE : READQUIB_VALUE_READ;
}

TEST(Catalogue, EveryValueAtItsPosition)
{
    for (const char* kind : {"NOLD", "PIRK"}) {
        SCOPED_TRACE(kind);
        const FileOfKind layout(kind);
        TempFile file(layout.Text());
        const Handed handed = ReadWithCpp(kind, file);
        CResult c(file.Path(), KindNumber(kind));
        for (const ValueLine& v : TheListing().values) {
            if (v.kind != kind) {
                continue;
            }
            SCOPED_TRACE(v.name);
            EXPECT_EQ(c.State(v.name), ReadState(v)) << kRemake;
            if (v.type == "INTEGER") {
                // Starts at a number no cell holds, so a call that reports success without writing
                // the value still fails.
                int value = -1;
                EXPECT_EQ(readquib_get_int(c.r, v.name.c_str(), &value), READQUIB_OK);
                EXPECT_EQ(value, layout.Integer(v)) << "the C interface; " << kRemake;
                // Asserted so that a value without a getter ends the test with a message, before
                // at() would throw.
                ASSERT_EQ(handed.integers.count(v.name), 1u);
                EXPECT_EQ(handed.integers.at(v.name), layout.Integer(v)) << "the getter; " << kRemake;
            } else if (v.type == "REAL") {
                double value = -1.0;
                char unit[8] = {};
                EXPECT_EQ(readquib_get_double(c.r, v.name.c_str(), &value, unit, sizeof unit), READQUIB_OK);
                EXPECT_EQ(std::string(unit), v.unit) << "the C interface; " << kRemake;
                ASSERT_EQ(handed.reals.count(v.name), 1u);
                EXPECT_EQ(handed.reals.at(v.name).second, v.unit) << "the getter; " << kRemake;
                if (v.position == "COMPUTED") {
                    // The listing holds no number for a computed value, so the two interfaces are
                    // held against each other, and the zero of a missing computation is ruled out.
                    EXPECT_EQ(value, handed.reals.at(v.name).first);
                    EXPECT_NE(value, 0.0);
                } else {
                    EXPECT_EQ(value, layout.Real(v)) << "the C interface; " << kRemake;
                    EXPECT_EQ(handed.reals.at(v.name).first, layout.Real(v)) << "the getter; " << kRemake;
                }
            } else {
                char letters[8] = {};
                int known = -1;
                EXPECT_EQ(readquib_get_letters(c.r, v.name.c_str(), letters, sizeof letters, &known), READQUIB_OK);
                ASSERT_EQ(handed.letters.count(v.name), 1u);
                EXPECT_EQ(std::string(letters), handed.letters.at(v.name).first);
                EXPECT_EQ(known, 1);
                EXPECT_TRUE(handed.letters.at(v.name).second);
            }
        }
    }
}

TEST(Catalogue, EveryValueNotHeldWhenItsSectionEndsBeforeIt)
{
    for (const char* kind : {"NOLD", "PIRK"}) {
        const FileOfKind layout(kind);
        for (const ValueLine& v : TheListing().values) {
            if (v.kind != kind) {
                continue;
            }
            // A computed value lacks a token as soon as its highest input is cut off.
            const int position = v.position == "COMPUTED" ? layout.ComputedPosition(v.section) : std::stoi(v.position);
            // Whole lines before the one that holds the value. For position 20 this is 3 lines,
            // positions 0 to 17, so the value is the first thing sought that may be missing; a
            // fourth line reaches 23.
            const int lines = position / 6;
            // Cut before the design number, the search finds no section of
            // the wanted design.
            const int design = layout.FoundDesignPosition(v.section);
            // With a design number at position 0, a value at 4 leaves no lines and the search
            // fails, so it is not found. A value at 8 leaves one line, which holds the design
            // number, so the section is found and only the value is not held.
            const int expected = design >= 0 && design >= lines * 6 ? READQUIB_VALUE_NOT_FOUND : READQUIB_VALUE_NOT_HELD;
            for (bool fileEnds : {false, true}) {
                SCOPED_TRACE(v.name + (fileEnds ? ", the file ends" : ", the section ends"));
                TempFile file(layout.Text(v.section, lines, fileEnds));
                CResult c(file.Path(), KindNumber(kind));
                EXPECT_EQ(c.State(v.name), expected) << kRemake;
                // Only the state is checked for these: letters have no zero to read, a section not
                // found gives another state than the calls below expect, and a computed value has
                // no single token of its own.
                if (v.type == "LETTERS" || expected != READQUIB_VALUE_NOT_HELD || v.position == "COMPUTED") {
                    continue;
                }
                // The lacking token reads as an empty one: 0.
                const Handed handed = ReadWithCpp(kind, file);
                if (v.type == "INTEGER") {
                    int value = -1;
                    EXPECT_EQ(readquib_get_int(c.r, v.name.c_str(), &value), READQUIB_NOT_HELD);
                    EXPECT_EQ(value, 0);
                    EXPECT_EQ(handed.integers.at(v.name), 0);
                } else {
                    double value = -1.0;
                    char unit[8] = {};
                    EXPECT_EQ(readquib_get_double(c.r, v.name.c_str(), &value, unit, sizeof unit), READQUIB_NOT_HELD);
                    EXPECT_EQ(value, 0.0);
                    EXPECT_EQ(handed.reals.at(v.name).first, 0.0);
                }
                // One line more holds it.
                TempFile whole(layout.Text(v.section, lines + 1, fileEnds));
                // Together with the cut above this pins the position to one line of six: a row
                // that moved the value to another line would fail one of the two.
                CResult held(whole.Path(), KindNumber(kind));
                EXPECT_EQ(held.State(v.name), ReadState(v)) << kRemake;
            }
        }
    }
}

}  // namespace
