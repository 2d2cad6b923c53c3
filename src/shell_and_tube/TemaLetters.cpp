// TEMA designation letters of the front-end head, shell and rear-end head
// type codes. An unlisted code gives the letter of code 1 and false.
#include <string.h>

#include "ReadQUIBUtil.h"

namespace {

// Letters of codes 1, 2, ...; the codes do not follow the alphabet.
constexpr char kFrontEndHeadLetters[] = "ABCNV";
constexpr char kShellLetters[] = "EJIFGKXHDM";
constexpr char kRearEndHeadLetters[] = "LMNPUSTWV";

template <size_t N>
bool WriteLetter(int code, const char (&letters)[N], char* out)
{
    constexpr int kCodes = static_cast<int>(N) - 1;
    const bool known = code >= 1 && code <= kCodes;
    out[0] = letters[known ? code - 1 : 0];
    out[1] = '\0';
    return known;
}

}  // namespace

bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_frontendhead(char* letter)
{
    return WriteLetter(Shell_type_frontendhead, kFrontEndHeadLetters, letter);
}

bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_shell(char* letter)
{
    return WriteLetter(Shell_type_shell, kShellLetters, letter);
}

bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_rearendhead(char* letter)
{
    return WriteLetter(Shell_type_rearendhead, kRearEndHeadLetters, letter);
}

bool CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_TEMA(char* designation)
{
    char frontEnd[2];
    char shell[2];
    char rearEnd[2];
    const bool frontEndKnown = Get_geox_Shell_type_frontendhead(frontEnd);
    const bool shellKnown = Get_geox_Shell_type_shell(shell);
    const bool rearEndKnown = Get_geox_Shell_type_rearendhead(rearEnd);
    designation[0] = frontEnd[0];
    designation[1] = shell[0];
    designation[2] = rearEnd[0];
    designation[3] = '\0';
    return frontEndKnown && shellKnown && rearEndKnown;
}
