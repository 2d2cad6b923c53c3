// The inputs a command line names: files, folders walked in name order,
// lists of names (--files-from), standard input, and on Windows wildcards.
#ifndef READQUIB_TOOL_INPUTS_H
#define READQUIB_TOOL_INPUTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "Glob.h"
#include "Record.h"

namespace readquib_tool {

// Why `pattern` is no glob ("'[' without its ']'"), or "" when it is one;
// the brackets are read as GlobMatches reads them.
std::string GlobError(const std::string& pattern);

class InputList {
public:
    explicit InputList(std::vector<std::string> globs) : globs_(std::move(globs)) {}

    // One file argument: "-" is standard input, a folder is walked, and on
    // Windows a name with wildcards stands for the files that match (with
    // `**`, across folders, as --glob matches).
    void AddArgument(const std::string& argument);

    // The names in a list, one per line (CR LF or LF) or NUL-separated;
    // "-" reads them from standard input. A list of lines may be UTF-8
    // with or without a byte-order mark or UTF-16 (LE or BE) with one; a
    // name that is not of its encoding (not UTF-8 on Windows or after a
    // UTF-8 mark) is an input with an error that gives its line. False,
    // with `error`, when the list cannot be read.
    bool AddList(const std::string& listPath, bool nulSeparated, std::string& error);

    std::vector<Input>& Inputs() { return inputs_; }

    // Entries of walked folders that are neither folders nor regular files
    // (links to folders, devices, sockets), and those --glob left out.
    std::size_t OtherEntries() const { return otherEntries_; }
    std::size_t LeftOutByGlob() const { return leftOutByGlob_; }

private:
    // A folder argument walked: each input found knows the folder's length.
    void WalkArgument(const std::string& folder);
    void Walk(const std::string& folder, const std::string& relative);
    // D:\study\**\*.intout on Windows: the folder before the first part
    // with a wildcard, walked, its files matched by the rest as by --glob.
    void AddRecursivePattern(const std::string& argument);
    // Whether the walk takes the file; `byName` tells that a positive
    // --glob matched it.
    bool Wanted(const std::string& relative, bool& byName) const;

    std::vector<std::string> globs_;
    std::string pattern_;  // the walk's own pattern (AddRecursivePattern), or ""
    std::vector<Input> inputs_;
    std::size_t otherEntries_ = 0;
    std::size_t leftOutByGlob_ = 0;
};

}  // namespace readquib_tool

#endif
