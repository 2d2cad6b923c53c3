/*
 * Gives the tests temporary input files, captured standard output and section text laid out in
 * fixed columns. A test builds text with the row and section builders, puts it in a temporary file
 * and opens that for the loader, while a capture sends descriptor 1 to a second file and reads it
 * back on stopping. Both kinds of file are removed by their owner's destructor. Descriptor 1 is
 * shared by the whole process, so captures that overlap must end in reverse order.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/UniqueFile.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define open _open
#else
#include <unistd.h>
// POSIX has no text mode, so a zero flag lets the open call below stay the same on both platforms.
#define O_BINARY 0
#endif

#ifndef READQUIB_FIXTURE_DIR
#error "READQUIB_FIXTURE_DIR must name tests/fixtures"
#endif

namespace readquib_test {

namespace {

std::string NewTempPath(const char* stem)
{
    return CreateUniqueFile(std::filesystem::temp_directory_path(), std::string("readquib-") + stem);
}

}  // namespace

TempFile::TempFile(std::string_view bytes) : path_(NewTempPath("file"))
{
    // Binary mode keeps the line ends exactly as the test wrote them.
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path_);
    }
}

TempFile::~TempFile()
{
    std::remove(path_.c_str());
}

std::FILE* TempFile::OpenText() const
{
    // The caller closes the stream, and should do so before this object goes, since Windows does
    // not remove an open file.
    return std::fopen(path_.c_str(), "r");
}

StdoutCapture::StdoutCapture() : path_(NewTempPath("stdout"))
{
    // Text still buffered from before the capture must go to the real output, not into the file.
    std::fflush(stdout);
    savedDescriptor_ = dup(1);
    const int file = open(path_.c_str(), O_WRONLY | O_TRUNC | O_BINARY);
    if (savedDescriptor_ < 0 || file < 0) {
        throw std::runtime_error("cannot capture standard output");
    }
    dup2(file, 1);
    // Descriptor 1 now refers to the file by itself, so the extra descriptor is not needed.
    close(file);
}

std::string StdoutCapture::Stop()
{
    if (!stopped_) {
        // Flushing must come before the switch back, or the last captured text would land on the
        // real output.
        std::fflush(stdout);
        dup2(savedDescriptor_, 1);
        close(savedDescriptor_);
        stopped_ = true;
    }
    return ReadBinary(path_);
}

StdoutCapture::~StdoutCapture()
{
    Stop();
    std::remove(path_.c_str());
}

std::string Row(std::initializer_list<std::string_view> values, std::string_view lineEnd)
{
    std::string line;
    for (std::string_view value : values) {
        // Values are right-aligned in 13 columns, so 7 becomes twelve spaces and a 7; a longer
        // value is kept whole and shifts the cells after it.
        if (value.size() < 13) {
            line.append(13 - value.size(), ' ');
        }
        line.append(value);
    }
    line.append(lineEnd);
    return line;
}

std::string Section(std::string_view code, std::initializer_list<std::string> lines,
                    std::string_view lineEnd)
{
    std::string text = " %%" + std::string(code) + std::string(lineEnd);
    for (const std::string& line : lines) {
        text += line;
    }
    text += " %%END " + std::string(code) + std::string(lineEnd);
    return text;
}

std::string SectionOfCells(std::string_view code, const std::map<int, std::string>& cells, int lines)
{
    std::string text = " %%" + std::string(code) + "\n";
    for (int line = 0; line < lines; ++line) {
        std::string_view c[6];
        for (int column = 0; column < 6; ++column) {
            // Position 14 is 6 * 2 + 2, the third cell of the third line; positions past the last
            // line are ignored.
            auto found = cells.find(6 * line + column);
            if (found != cells.end()) {
                c[column] = found->second;
            }
        }
        text += Row({c[0], c[1], c[2], c[3], c[4], c[5]});
    }
    return text + " %%END " + std::string(code) + "\n";
}

std::string FixturePath(std::string_view name)
{
    return std::string(READQUIB_FIXTURE_DIR) + "/" + std::string(name);
}

std::string ReadBinary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace readquib_test
