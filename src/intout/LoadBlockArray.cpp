#include "intout/LoadBlockArray.h"

#include <cstring>
#include <string>

#include "intout/TextLine.h"

namespace readquib {

namespace {

constexpr std::size_t kStartMarkerCompared = 7;
constexpr std::size_t kEndMarkerCompared = 11;

}  // namespace

bool LoadBlockArray(std::FILE* stream, const char* blockCode, TokenArray& tokens)
{
    std::string startMarker = " %%";
    std::string endMarker = " %%END ";
    if (blockCode == nullptr || *blockCode == '\0') {
        std::printf("invalid input block code");
    } else {
        startMarker += blockCode;
        endMarker += blockCode;
    }

    LineBuffer line;
    if (!ReadLineStartingWith(stream, startMarker.c_str(), kStartMarkerCompared, line)) {
        return false;
    }
    std::printf("%s section found", startMarker.c_str());

    while (ReadTextLine(stream, line)) {
        if (std::strncmp(line, endMarker.c_str(), kEndMarkerCompared) == 0) {
            std::printf(" %s section found.  Stop loading of data into array", endMarker.c_str());
            return true;
        }
        if (line[0] != '\0') {
            tokens.AppendLine(line);
        }
    }
    return true;
}

}  // namespace readquib
