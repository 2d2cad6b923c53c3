// Standard output as readquib writes it: in large pieces, and a failed
// write remembered with its reason, so that it is reported once, by name.
#ifndef READQUIB_TOOL_OUTPUT_H
#define READQUIB_TOOL_OUTPUT_H

#include <cstdio>
#include <string>

namespace readquib_tool {

class Output {
public:
    explicit Output(std::FILE* stream);

    void Put(const std::string& text);
    // Writes what is buffered; false once any write has failed.
    bool Flush();
    bool Failed() const { return error_ != 0; }
    // The errno of the first failed write.
    int Error() const { return error_; }

private:
    std::FILE* stream_;
    int error_ = 0;
};

}  // namespace readquib_tool

#endif
