// The TEMA letters of the three GEOM type codes and the designation that
// joins them. Codes are set by loading small GEOM sections.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NOLDTestValues.h"
#include "ReadQUIBUtil.h"

using nold_test::GeomSection;
using nold_test::LoadGeometry;

namespace {

constexpr char kSentinel = '#';

using LetterGetter = bool (CQUIBNOLDINTOUTObj_GEOX::*)(char*);

// One type code as written in the file, and what its getter gives.
struct Code {
    const char* text;
    char letter;
    bool known;
};

// The codes with no letter, and the table's default.
std::vector<Code> Unlisted(char defaultLetter, const char* firstTooLarge)
{
    return {{"0", defaultLetter, false},           {"", defaultLetter, false},
            {"-1", defaultLetter, false},          {"-2147483648", defaultLetter, false},
            {firstTooLarge, defaultLetter, false}, {"2147483647", defaultLetter, false}};
}

std::vector<Code> Listed(const char* letters)
{
    std::vector<Code> codes;
    for (int i = 0; letters[i] != '\0'; ++i) {
        codes.push_back({nullptr, letters[i], true});
    }
    return codes;
}

// Loads the three codes at positions 6, 7 and 8 of a GEOM section.
CQUIBNOLDINTOUTObj_GEOX WithCodes(const std::string& frontEnd, const std::string& shell,
                                  const std::string& rearEnd)
{
    CQUIBNOLDINTOUTObj_GEOX geox;
    EXPECT_TRUE(LoadGeometry(geox, GeomSection({{6, frontEnd}, {7, shell}, {8, rearEnd}}, 2)));
    return geox;
}

// Calls a letter getter on a buffer full of sentinels; returns the buffer.
std::string Letter(CQUIBNOLDINTOUTObj_GEOX& geox, LetterGetter getter, bool& result)
{
    char buffer[6];
    std::memset(buffer, kSentinel, sizeof buffer);
    result = (geox.*getter)(buffer);
    return std::string(buffer, sizeof buffer);
}

std::string Bytes(const char* written, std::size_t buffer = 6)
{
    std::string bytes(written, std::strlen(written) + 1);
    return bytes + std::string(buffer - bytes.size(), kSentinel);
}

}  // namespace

// Every code of each table, and codes outside it; the other two codes are 1.
TEST(TemaLetters, EveryCodeOfEachTableAndTheDefaults)
{
    const struct {
        const char* part;
        LetterGetter getter;
        int place;  // 0 front-end head, 1 shell, 2 rear-end head
        std::vector<Code> codes;
    } tables[] = {
        {"front-end head", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_frontendhead, 0, Listed("ABCNV")},
        {"shell", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_shell, 1, Listed("EJIFGKXHDM")},
        {"rear-end head", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_rearendhead, 2, Listed("LMNPUSTWV")},
    };
    const std::vector<Code> unlisted[] = {Unlisted('A', "6"), Unlisted('E', "11"), Unlisted('L', "10")};
    const char defaults[] = "AEL";

    for (const auto& table : tables) {
        std::vector<Code> codes = table.codes;
        codes.insert(codes.end(), unlisted[table.place].begin(), unlisted[table.place].end());
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::string text = codes[i].text != nullptr ? codes[i].text : std::to_string(i + 1);
            SCOPED_TRACE(std::string(table.part) + " code '" + text + "'");
            std::string written[3] = {"1", "1", "1"};
            written[table.place] = text;
            CQUIBNOLDINTOUTObj_GEOX geox = WithCodes(written[0], written[1], written[2]);

            bool result = false;
            const char letter[2] = {codes[i].letter, '\0'};
            EXPECT_EQ(Letter(geox, table.getter, result), Bytes(letter));
            EXPECT_EQ(result, codes[i].known);

            char designation[3 + 1] = {defaults[0], defaults[1], defaults[2], '\0'};
            designation[table.place] = codes[i].letter;
            EXPECT_EQ(Letter(geox, &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_TEMA, result),
                      Bytes(designation));
            EXPECT_EQ(result, codes[i].known);
        }
    }
}

TEST(TemaLetters, DesignationIsWrittenInFullWhateverItsResult)
{
    const struct {
        const char* frontEnd;
        const char* shell;
        const char* rearEnd;
        const char* designation;
        bool known;
    } cases[] = {
        {"1", "1", "6", "AES", true},
        {"5", "10", "9", "VMV", true},
        {"2", "0", "5", "BEU", false},
        {"3", "4", "10", "CFL", false},
        {"6", "11", "-7", "AEL", false},
        {"4", "2", "", "NJL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frontEnd) + " " + c.shell + " " + c.rearEnd);
        CQUIBNOLDINTOUTObj_GEOX geox = WithCodes(c.frontEnd, c.shell, c.rearEnd);
        bool result = false;
        EXPECT_EQ(Letter(geox, &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_TEMA, result), Bytes(c.designation));
        EXPECT_EQ(result, c.known);
        // The integer forms still hand out the codes as stored.
        int code = -1;
        EXPECT_TRUE(geox.Get_geox_Shell_type_rearendhead(code));
        EXPECT_EQ(code, std::atoi(c.rearEnd));
    }
}
