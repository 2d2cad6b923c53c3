// Small helpers shared by the tests: fixture files on disk and the capture of
// what the library prints on standard output.
#ifndef READQUIB_TESTS_TESTSUPPORT_H
#define READQUIB_TESTS_TESTSUPPORT_H

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace readquib_test {

// Writes the bytes, unchanged, to a new file of its own in the temporary
// folder and removes it again on destruction.
class TempFile {
public:
    explicit TempFile(std::string_view bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    // The path as the library's constructors take it.
    char* CPath() { return &path_[0]; }
    // Opens the file for reading in text mode, as the library's loads do.
    std::FILE* OpenText() const;

private:
    std::string path_;
};

// Collects everything written to standard output between construction and
// Stop(), at the level of the file descriptor, so the library's own runtime
// output is caught too.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string Stop();

private:
    int savedDescriptor_ = -1;
    std::string path_;
    bool stopped_ = false;
};

// A data line of 13-character columns, each value right-aligned in its
// column, ended by `lineEnd`: Row({"0", "3", "1"}) gives 39 characters and LF.
std::string Row(std::initializer_list<std::string_view> values, std::string_view lineEnd = "\n");

// A whole section: " %%CODE", the lines as given, " %%END CODE", each ended
// by `lineEnd`.
std::string Section(std::string_view code, std::initializer_list<std::string> lines,
                    std::string_view lineEnd = "\n");

// A section of `lines` data lines of six right-aligned 13-character columns;
// `cells` maps a token position to its text, every other cell is blank.
std::string SectionOfCells(std::string_view code, const std::map<int, std::string>& cells, int lines);

// The path of a fixture file under tests/fixtures.
std::string FixturePath(std::string_view name);

// The bytes of a file, read in binary mode.
std::string ReadBinary(const std::string& path);

}  // namespace readquib_test

#endif
