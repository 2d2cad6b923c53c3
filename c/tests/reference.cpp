// The values as the C++ result objects give them, through their own
// getters: the counterpart of the C interface's table of getters.
#include "reference.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"
#include "ReadQUIBUtilC.h"
#include "support/EveryValue.h"

namespace {

void AddInt(std::string& out, const char* name, int value)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s=%d\n", name, value);
    out += line;
}

void AddReal(std::string& out, const char* name, double value, const char* unit)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s=%.17g %s\n", name, value, unit);
    out += line;
}

void AddLetters(std::string& out, const char* name, const char* letters, bool known)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s=%s %d\n", name, letters, known ? 1 : 0);
    out += line;
}

// Each getter the catalogue names, called on the C++ object: the names come
// from the catalogue, the values from the C++ classes alone.
struct Dump {
    std::string out;
    void Integer(const char* name, bool, int value) { AddInt(out, name, value); }
    void Real(const char* name, bool, double value, const char* written, const char*)
    {
        AddReal(out, name, value, std::string(written, strnlen(written, readquib_test::kTextBufferSize)).c_str());
    }
    void Letters(const char* name, bool known, const char* written)
    {
        AddLetters(out, name, std::string(written, strnlen(written, readquib_test::kTextBufferSize)).c_str(), known);
    }
};

template <typename Result>
std::string DumpAll(char* path)
{
    Result r(path);
    Dump dump;
    readquib_test::ForEveryValue(r, dump);
    return dump.out;
}

}  // namespace

extern "C" int reference_dump(const char* path, int kind, char* out, size_t size)
{
    std::vector<char> writable(path, path + std::string(path).size() + 1);
    const std::string text = kind == READQUIB_KIND_NOLD ? DumpAll<CQUIBNOLDINTOUTObj>(writable.data())
                                                  : DumpAll<CQUIBPIRKINTOUTObj>(writable.data());
    if (text.size() + 1 > size) {
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return 1;
}
