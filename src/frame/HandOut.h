// The one shape every getter shares: store the field, write the unit text.
#ifndef READQUIB_FRAME_HANDOUT_H
#define READQUIB_FRAME_HANDOUT_H

#include <stddef.h>
#include <string.h>

namespace readquib {

inline bool HandOut(int field, int& value)
{
    value = field;
    return true;
}

// Writes the unit text with its terminating zero and no byte more.
template <size_t N>
bool HandOut(double field, double& value, char* unit, const char (&unitText)[N])
{
    value = field;
    memcpy(unit, unitText, N);
    return true;
}

}  // namespace readquib

#endif
