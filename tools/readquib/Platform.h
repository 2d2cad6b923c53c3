// What differs between Windows and the POSIX systems: arguments and names
// (UTF-16 from Windows, UTF-8 inside; bytes elsewhere), wildcards, files
// opened by their wide name, the standard streams, and the processors.
#ifndef READQUIB_TOOL_PLATFORM_H
#define READQUIB_TOOL_PLATFORM_H

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace readquib_tool {

// The program's arguments after its name, as UTF-8 on Windows (taken from
// the system's UTF-16 command line) and as their bytes elsewhere.
std::vector<std::string> Arguments(int argc, char** argv);

// A name of ours as the system's path, and back.
std::filesystem::path NativePath(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

// Opens a file by its name for reading or (binary) writing.
std::FILE* OpenFile(const std::string& name, bool write);

// Standard output and error written as they are given (UTF-8 bytes, LF
// line ends), and a console told so. Standard input keeps the runtime's
// text mode, in which the library reads INTOUT data everywhere. A standard
// stream that was closed when the program started is opened on the null
// device first, so that no file opened later takes its number and gets
// another stream's output (on POSIX systems for reading only: a write to a
// closed standard output still fails and is told). A write past the file size limit fails with
// EFBIG instead of ending the program, so that it is told and cleaned up.
void PrepareStandardStreams();

// Creates an empty file of a new name beside `path` (in its folder), for
// writing and later ReplaceFile; false with `error` when it cannot be made.
bool MakeTemporaryBeside(const std::string& path, std::string& temporary, std::string& error);

// libxlsxwriter opens its file by a narrow name, which Windows takes in the
// ANSI code page: a folder such as "Wärmetauscher Δτ" cannot be named so.
// On Windows the temporary's name is ASCII (MakeTemporaryBeside makes it
// so), and NarrowName is that name alone, opened while InFolderOf runs
// `work` with the temporary's folder, entered by its wide name, as the
// current folder (no other thread may use relative names meanwhile).
// Elsewhere the temporary's whole name, and `work` run as it is.
std::string NarrowName(const std::string& temporary);
bool InFolderOf(const std::string& temporary, const std::function<bool()>& work, std::string& error);

// Runs `work` with standard error sent to the null device: for a library
// that writes its own messages there about failures readquib reports
// itself, once, with their reason.
void WithoutStandardError(const std::function<void()>& work);

// Puts `from` in the place of `to` in one step; false with `error`.
bool ReplaceFile(const std::string& from, const std::string& to, std::string& error);

void RemoveFile(const std::string& name);

// Whether both names are of one existing file (links and all).
bool SameFile(const std::string& a, const std::string& b);

// Windows shells leave wildcards to the program: the names that match the
// `*` and `?` of the last part of `pattern`, sorted; elsewhere, and for an
// argument without wildcards, false.
bool ExpandWildcards(const std::string& pattern, std::vector<std::string>& names);

// Whether file names compare without regard to case (Windows).
bool NamesIgnoreCase();

// A name as the system compares names: in one case where case does not
// count (Windows, every letter, not only ASCII), else as it is.
std::string CaseFolded(const std::string& name);

// Whether every name is UTF-8 (Windows, whose names are UTF-16), rather than
// bytes of any kind.
bool NamesAreUtf8();

// The separator between a path's folders that readquib prints: a backslash on
// Windows, '/' elsewhere; and a name with every '/' turned into it.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
std::string NativeSeparators(std::string name);

// Whether the program expands the wildcards of its arguments itself
// (Windows, whose shells leave them to it).
// And whether its arguments come from a Windows command line, parted by
// CommandLineToArgvW's rules, in which a '\' before a quote escapes it.
#if defined(_WIN32)
constexpr bool kProgramExpandsWildcards = true;
constexpr bool kWindowsCommandLine = true;
#else
constexpr bool kProgramExpandsWildcards = false;
constexpr bool kWindowsCommandLine = false;
#endif

// The processors this process may run on (at least 1).
unsigned UsableProcessors();

bool IsTerminal(std::FILE* stream);

// The system's text for an errno value.
std::string ErrorText(int error);

}  // namespace readquib_tool

#endif
