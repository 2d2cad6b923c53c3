/*
 * Gives the rest of the program one set of functions for arguments, file names, standard streams
 * and file replacement, written once for Windows and once for POSIX, with a few shared ones at the
 * end. On Windows names are held as UTF-8 and turned into UTF-16 at the system calls; elsewhere
 * their bytes pass unchanged. The workbook functions fit together in order: MakeTemporaryBeside
 * creates the file, InFolderOf runs the work that opens it by its NarrowName, and ReplaceFile puts
 * it in place or RemoveFile drops it.
 */
#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
// windows.h names a function of its own ReplaceFile (a macro for
// ReplaceFileW), which would rename ours here and not where it is called.
#undef ReplaceFile
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace readquib_tool {

#if defined(_WIN32)

namespace {

// Asks for the length first, then converts into a string of that size. Empty text returns early
// because the system call treats a length of 0 as an error. Passing the size keeps a terminating
// NUL out of the result.
std::wstring Wide(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty()) {
        return std::string();
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

}  // namespace

// Ignores argv, which comes in the process's narrow code page and may have lost characters, and
// splits the UTF-16 command line instead. The program's name is skipped; if the split fails, the
// result is empty.
std::vector<std::string> Arguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

// Goes through UTF-16 because a path built from a narrow string would be read in the system's code
// page, not as UTF-8.
std::filesystem::path NativePath(const std::string& name)
{
    return std::filesystem::path(Wide(name));
}

std::string NameOf(const std::filesystem::path& path)
{
    return Utf8(path.wstring());
}

std::FILE* OpenFile(const std::string& name, bool write)
{
    return _wfopen(Wide(name).c_str(), write ? L"wb" : L"rb");
}

namespace {
// Global because an atexit handler takes no arguments.
UINT consoleCodePage = 0;
void RestoreConsoleCodePage() { SetConsoleOutputCP(consoleCodePage); }
}  // namespace

void PrepareStandardStreams()
{
    // A program started without a standard stream has none at all.
    const auto missing = [](std::FILE* stream) {
        // The descriptor is tested first, so that a negative one is not passed on to
        // _get_osfhandle.
        return _fileno(stream) < 0 || _get_osfhandle(_fileno(stream)) < 0;
    };
    if (missing(stdin)) {
        std::freopen("NUL", "r", stdin);
    }
    if (missing(stdout)) {
        std::freopen("NUL", "w", stdout);
    }
    if (missing(stderr)) {
        std::freopen("NUL", "w", stderr);
    }
    // In text mode every LF would go out as CR LF, which would also damage a workbook written to
    // standard output.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The console shows UTF-8 while readquib runs, and its own code page after.
    consoleCodePage = GetConsoleOutputCP();
    // The code page is 0 when there is no console. The restoring handler is registered only once
    // the change has succeeded.
    if (consoleCodePage != 0 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreConsoleCodePage);
    }
}

// False means that the last part of the name has no wildcard and `names` is untouched; true with
// nothing added means that no file matched. For "D:\a\*.txt" `last` is 5, and the folder "D:\a\"
// is put before each name, since the search returns bare names.
bool ExpandWildcards(const std::string& pattern, std::vector<std::string>& names)
{
    const std::size_t slash = pattern.find_last_of("/\\");
    const std::size_t last = slash == std::string::npos ? 0 : slash + 1;
    if (pattern.find_first_of("*?", last) == std::string::npos) {
        return false;
    }
    const std::string folder = pattern.substr(0, last);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = Utf8(found.cFileName);
            if (name != "." && name != "..") {
                names.push_back(folder + name);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The order of a search depends on the file system; sorting makes it the same everywhere.
    std::sort(names.begin(), names.end());
    return true;
}

bool NamesIgnoreCase() { return true; }

std::string CaseFolded(const std::string& name)
{
    // As the file system compares names: every letter in upper case (the
    // invariant mapping, as kernel32 gives it).
    const std::wstring wide = Wide(name);
    if (wide.empty()) {
        return name;
    }
    std::wstring upper(wide.size(), L'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                     upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    // If the mapping fails, the name is used as it is, and then only an exact match counts.
    if (length <= 0) {
        return name;
    }
    upper.resize(static_cast<std::size_t>(length));
    return Utf8(upper);
}

bool NamesAreUtf8() { return true; }

std::string NativeSeparators(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

namespace {
// The folder part of a name, with its last separator ("" for a bare name).
std::string FolderOf(const std::string& name)
{
    // The colon counts as an end too: for "D:book.xlsx" the folder is "D:".
    const std::size_t end = name.find_last_of("/\\:");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}
}  // namespace

bool MakeTemporaryBeside(const std::string& path, std::string& temporary, std::string& error)
{
    // An ASCII name in the folder of `path`, whatever `path` is named:
    // libxlsxwriter opens it by its narrow name (see InFolderOf).
    const std::string folder = FolderOf(path);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "readquib-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) +
                    ".xlsx.tmp";
        // _O_EXCL makes creation fail if the name exists, so no file is overwritten. A taken name
        // leads to the next attempt; any other error ends the loop, as another name would not
        // help.
        const int fd = _wopen(Wide(temporary).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, 0666);
        if (fd >= 0) {
            _close(fd);
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = ErrorText(errno);
    return false;
}

std::string NarrowName(const std::string& temporary)
{
    return temporary.substr(FolderOf(temporary).size());
}

// The current directory belongs to the whole process: while `work` runs, relative names in every
// thread are resolved from the workbook's folder.
bool InFolderOf(const std::string& temporary, const std::function<bool()>& work, std::string& error)
{
    const std::string folder = FolderOf(temporary);
    if (folder.empty()) {
        return work();
    }
    // The first call counts the terminating NUL and the second does not, so for "C:\a" the sizes
    // are 5 and then 4, and the resize drops the NUL.
    std::wstring saved(GetCurrentDirectoryW(0, nullptr), L'\0');
    saved.resize(GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), saved.data()));
    if (saved.empty() || !SetCurrentDirectoryW(Wide(folder).c_str())) {
        error = "cannot enter the workbook's folder: " +
                std::system_category().message(static_cast<int>(GetLastError()));
        return false;
    }
    const bool done = work();
    SetCurrentDirectoryW(saved.c_str());
    return done;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    // The message is built before the temporary file is removed, since the removal may change the
    // last error.
    error = "cannot put the workbook in place: " + std::system_category().message(static_cast<int>(GetLastError()));
    _wremove(Wide(from).c_str());
    return false;
}

void RemoveFile(const std::string& name) { _wremove(Wide(name).c_str()); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

#else

std::vector<std::string> Arguments(int argc, char** argv)
{
    // With an argc of 0 the range is empty instead of starting past its end.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::filesystem::path NativePath(const std::string& name) { return std::filesystem::path(name); }

std::string NameOf(const std::filesystem::path& path) { return path.native(); }

std::FILE* OpenFile(const std::string& name, bool write) { return std::fopen(name.c_str(), write ? "wb" : "rb"); }

void PrepareStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() takes the lowest free number: this one. Opened for
            // reading only, so that standard input is empty and a write to
            // standard output still fails (EBADF) as it did, and is told.
            const int opened = open("/dev/null", O_RDONLY);
            if (opened != fd && opened >= 0) {
                close(opened);
            }
        }
    }
    // By default this signal ends the program when a file outgrows the size limit; ignored, the
    // write fails with an error that can be reported.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool MakeTemporaryBeside(const std::string& path, std::string& temporary, std::string& error)
{
    // mkstemp writes the name it chose over the six X's. The file lies in the folder of `path`, so
    // the later rename stays within one file system.
    std::string pattern = path + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    // The mode a file made by fopen would have.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. mkstemp creates files
    // with mode 0600; with a mask of 022 the next line makes that 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary = pattern;
    return true;
}

std::string NarrowName(const std::string& temporary) { return temporary; }

bool InFolderOf(const std::string&, const std::function<bool()>& work, std::string&) { return work(); }

bool ReplaceFile(const std::string& from, const std::string& to, std::string& error)
{
    // rename replaces an existing file in one step, so `to` is either the old file or the whole
    // new one.
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    error = "cannot put the workbook in place: " + ErrorText(errno);
    std::remove(from.c_str());
    return false;
}

void RemoveFile(const std::string& name) { std::remove(name.c_str()); }

bool ExpandWildcards(const std::string&, std::vector<std::string>&) { return false; }

bool NamesIgnoreCase() { return false; }

std::string CaseFolded(const std::string& name) { return name; }

bool NamesAreUtf8() { return false; }

std::string NativeSeparators(std::string name) { return name; }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

#endif

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // Compares the files and not their names, so "a" and "./a" are the same. If the comparison
    // fails, as when neither file exists, the answer is false.
    return std::filesystem::equivalent(NativePath(a), NativePath(b), ec) && !ec;
}

unsigned UsableProcessors()
{
#if defined(__linux__)
    cpu_set_t set;
    // Counts the processors this process may run on: bound to 2 of 16, it gives 2. If the call
    // fails, the general count below is used, which may itself be 0 when unknown.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

std::string ErrorText(int error)
{
    // Takes errno values; Windows codes from GetLastError need system_category instead.
    return std::error_code(error, std::generic_category()).message();
}

// Redirects descriptor 2 itself, so output from libraries is silenced too, for all threads. `work`
// runs in either case; if the redirection cannot be set up, its messages are simply seen.
void WithoutStandardError(const std::function<void()>& work)
{
#if defined(_WIN32)
    const auto duplicate = _dup;
    const auto duplicateTo = _dup2;
    const auto closeDescriptor = _close;
    const int null = _open("NUL", _O_WRONLY);
#else
    const auto duplicate = dup;
    const auto duplicateTo = dup2;
    const auto closeDescriptor = close;
    const int null = open("/dev/null", O_WRONLY);
#endif
    // Sends out earlier text before the switch. The flush after `work` does the reverse, so that
    // its buffered messages do not appear once the stream is restored.
    std::fflush(stderr);
    const int saved = duplicate(2);
    if (saved < 0 || null < 0 || duplicateTo(null, 2) < 0) {
        if (null >= 0) {
            closeDescriptor(null);
        }
        if (saved >= 0) {
            closeDescriptor(saved);
        }
        work();
        return;
    }
    closeDescriptor(null);
    work();
    std::fflush(stderr);
    duplicateTo(saved, 2);
    closeDescriptor(saved);
}

}  // namespace readquib_tool
