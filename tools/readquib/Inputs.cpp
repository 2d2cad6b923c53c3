#include "Inputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Glob.h"
#include "Platform.h"
#include "Text.h"

namespace fs = std::filesystem;

namespace readquib_tool {

namespace {

enum class ListEncoding { Bytes, Utf8, Utf16Le, Utf16Be };

// The encoding a byte-order mark tells, and where the names begin after it.
ListEncoding ListEncodingOf(const std::string& bytes, std::size_t& start, ListEncoding unmarked)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
        return ListEncoding::Utf8;
    }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        start = 2;
        return ListEncoding::Utf16Le;
    }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        start = 2;
        return ListEncoding::Utf16Be;
    }
    start = 0;
    return unmarked;
}

// Whether the list holds a NUL character after `scanned`, which moves on to
// where the scan may go on once more bytes have come.
bool HoldsNul(const std::string& bytes, std::size_t& scanned, ListEncoding encoding)
{
    if (encoding == ListEncoding::Utf16Le || encoding == ListEncoding::Utf16Be) {
        for (; scanned + 1 < bytes.size(); scanned += 2) {
            if (bytes[scanned] == '\0' && bytes[scanned + 1] == '\0') {
                return true;
            }
        }
        return false;
    }
    const bool found = bytes.find('\0', scanned) != std::string::npos;
    scanned = bytes.size();
    return found;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 as UTF-8; false when a surrogate stands alone (it becomes U+FFFD).
bool Utf16ToUtf8(const std::u16string& units, std::string& out)
{
    bool valid = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(out, 0xFFFD);
            valid = false;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return valid;
}

bool IsFolder(const std::string& name)
{
    std::error_code ec;
    return fs::is_directory(NativePath(name), ec);
}

}  // namespace

void InputList::AddArgument(const std::string& given)
{
    if (given == "-") {
        inputs_.push_back({given, Input::Origin::Stdin, ""});
        return;
    }
    // Every path printed has the system's separator, however it was typed.
    const std::string argument = NativeSeparators(given);
    if (kProgramExpandsWildcards && argument.find("**") != std::string::npos) {
        AddRecursivePattern(argument);
        return;
    }
    std::vector<std::string> names;
    if (ExpandWildcards(argument, names)) {
        if (names.empty()) {
            inputs_.push_back({argument, Input::Origin::Named, "no file matches"});
        }
        for (const std::string& name : names) {
            if (IsFolder(name)) {
                WalkArgument(name);
            } else {
                inputs_.push_back({name, Input::Origin::Named, ""});
            }
        }
        return;
    }
    if (IsFolder(argument)) {
        WalkArgument(argument);
        return;
    }
    inputs_.push_back({argument, Input::Origin::Named, ""});
}

void InputList::AddRecursivePattern(const std::string& argument)
{
    // The parts before the first with a wildcard name the folder walked.
    std::size_t root = 0;
    for (std::size_t start = 0; start < argument.size();) {
        std::size_t end = argument.find(kSeparator, start);
        end = end == std::string::npos ? argument.size() : end;
        if (argument.find_first_of("*?", start) < end) {
            break;
        }
        start = root = end + 1;
    }
    root = std::min(root, argument.size());
    std::string pattern = argument.substr(root);
    std::replace(pattern.begin(), pattern.end(), kSeparator, '/');
    const std::string folder = argument.substr(0, root);
    const std::size_t before = inputs_.size();
    if (folder.empty() || IsFolder(folder)) {
        pattern_ = pattern;
        Walk(folder, "");
        pattern_.clear();
    }
    if (inputs_.size() == before) {
        inputs_.push_back({argument, Input::Origin::Named, "no file matches"});
    }
}

std::string GlobError(const std::string& pattern)
{
    const std::size_t start = !pattern.empty() && pattern[0] == '!' ? 1 : 0;
    if (pattern.size() == start) {
        return "an empty pattern";
    }
    for (std::size_t p = start; p < pattern.size(); ++p) {
        if (pattern[p] != '[') {
            continue;
        }
        // As the matcher reads it: an optional '!' or '^', then a first
        // character that may be ']', then up to the closing ']'.
        std::size_t q = p + 1;
        if (q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^')) {
            ++q;
        }
        if (q < pattern.size()) {
            ++q;
        }
        while (q < pattern.size() && pattern[q] != ']') {
            ++q;
        }
        if (q >= pattern.size()) {
            return "'[' without its ']'";
        }
        p = q;
    }
    return std::string();
}

namespace {

// *.intout, in any case: the walk takes such a file by its name.
bool NamedAsIntout(const std::string& name)
{
    static const char kSuffix[] = ".intout";
    const std::size_t length = sizeof kSuffix - 1;
    if (name.size() <= length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != kSuffix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool InputList::Wanted(const std::string& relative, bool& byName) const
{
    byName = false;
    bool positive = false, taken = false;
    for (const std::string& glob : globs_) {
        const bool negated = !glob.empty() && glob[0] == '!';
        const std::string pattern = negated ? glob.substr(1) : glob;
        const bool matches = GlobMatches(pattern, relative, NamesIgnoreCase());
        if (negated && matches) {
            return false;
        }
        if (!negated) {
            positive = true;
            taken = taken || matches;
        }
    }
    byName = taken;
    return !positive || taken;
}

void InputList::WalkArgument(const std::string& folder)
{
    const std::size_t first = inputs_.size();
    Walk(folder, "");
    for (std::size_t i = first; i < inputs_.size(); ++i) {
        inputs_[i].folder = folder.size();
    }
}

void InputList::Walk(const std::string& folder, const std::string& relative)
{
    std::error_code ec;
    // "" is the current folder, whose files are named as they are.
    fs::directory_iterator it(NativePath(folder.empty() ? "." : folder), ec);
    if (ec) {
        inputs_.push_back({folder, Input::Origin::Named, "cannot read the folder: " + ec.message()});
        return;
    }
    struct Entry {
        std::string name;
        fs::file_type type;
        std::string error;  // why the entry could not be examined
    };
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        fs::file_type type = entry.symlink_status(statusError).type();
        if (statusError) {
            // Listed but not examined (a folder that may be read but not
            // entered, a path longer than the system takes): what it holds
            // is not known, so it is not passed over in silence.
            entries.push_back({NameOf(entry.path().filename()), fs::file_type::unknown,
                               "cannot examine the entry: " + statusError.message()});
            continue;
        }
        if (type == fs::file_type::symlink) {
            // A link to a file is read; a link to a folder is not followed,
            // so that no walk runs in a circle. A link to nothing is no file.
            const fs::file_type target = entry.status(statusError).type();
            if (statusError && target != fs::file_type::not_found) {
                entries.push_back({NameOf(entry.path().filename()), fs::file_type::unknown,
                                   "cannot examine the link's target: " + statusError.message()});
                continue;
            }
            type = target == fs::file_type::regular ? target : fs::file_type::symlink;
        }
        entries.push_back({NameOf(entry.path().filename()), type, ""});
    }
    if (ec) {
        inputs_.push_back({folder, Input::Origin::Named, "cannot read the folder: " + ec.message()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const bool endsWithSeparator = folder.empty() || folder.back() == kSeparator;
    for (const Entry& entry : entries) {
        const std::string path = folder + (endsWithSeparator ? "" : std::string(1, kSeparator)) + entry.name;
        const std::string inside = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (!entry.error.empty()) {
            inputs_.push_back({path, Input::Origin::Named, entry.error});
        } else if (entry.type == fs::file_type::directory) {
            Walk(path, inside);
        } else if (entry.type != fs::file_type::regular) {
            ++otherEntries_;
        } else if (!pattern_.empty() && !GlobMatches(pattern_, inside, NamesIgnoreCase())) {
            // Not named by the argument's pattern: no input at all.
        } else if (bool byName = false; !Wanted(inside, byName)) {
            ++leftOutByGlob_;
        } else {
            inputs_.push_back(
                {path, Input::Origin::Walked, "", byName || !pattern_.empty() || NamedAsIntout(entry.name)});
        }
    }
}

bool InputList::AddList(const std::string& listPath, bool nulSeparated, std::string& error)
{
    const bool fromStdin = listPath == "-";
    std::FILE* list = fromStdin ? stdin : OpenFile(listPath, false);
    if (list == nullptr) {
        error = ErrorText(errno);
        return false;
    }
    // A list of lines is UTF-8, with or without a byte-order mark (Notepad
    // writes one), or UTF-16 with its mark (PowerShell's > and Out-File);
    // without a mark, a POSIX name is its bytes. find -print0 writes no mark.
    ListEncoding encoding = NamesAreUtf8() ? ListEncoding::Utf8 : ListEncoding::Bytes;
    bool told = nulSeparated;
    std::size_t start = 0;
    std::size_t scanned = 0;
    // A name holds no NUL: one in a list of lines means the list is
    // NUL-separated (find -print0), and read as lines it would give one
    // name made of many. The list is read no further (it may be endless).
    bool nul = false;
    std::string bytes;
    auto look = [&](bool atEnd) {
        if (!told && (bytes.size() >= 3 || atEnd)) {
            encoding = ListEncodingOf(bytes, start, encoding);
            scanned = start;
            told = true;
        }
        if (told && !nulSeparated) {
            nul = HoldsNul(bytes, scanned, encoding);
        }
    };
    char block[1 << 14];
    std::size_t length;
    while (!nul && (length = std::fread(block, 1, sizeof block, list)) > 0) {
        bytes.append(block, length);
        look(false);
    }
    const bool failed = !nul && std::ferror(list) != 0;
    const int readError = errno;
    if (!fromStdin) {
        std::fclose(list);
    }
    if (!nul) {
        look(true);
    }
    if (nul) {
        error = "it holds NUL bytes: names ending with NUL (find -print0) are read with -0";
        return false;
    }
    if (failed) {
        error = ErrorText(readError);
        return false;
    }

    const std::string listName = fromStdin ? "the list on standard input" : listPath;
    std::size_t line = 0;
    auto add = [&](std::string name, bool decoded, const char* encodingName) {
        ++line;
        if (!nulSeparated && !name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        if (!decoded) {
            // Shown as far as it can be: on Windows, where names are UTF-8,
            // with U+FFFD for what is not; elsewhere as its bytes.
            if (NamesAreUtf8()) {
                name = ValidUtf8(name);
            }
            inputs_.push_back({NativeSeparators(name), Input::Origin::Listed,
                               "line " + std::to_string(line) + " of " + listName + ": the name is not " +
                                   encodingName});
        } else if (!name.empty()) {
            inputs_.push_back({NativeSeparators(name), Input::Origin::Listed, ""});
        }
    };
    if (encoding == ListEncoding::Utf16Le || encoding == ListEncoding::Utf16Be) {
        const bool little = encoding == ListEncoding::Utf16Le;
        std::u16string units;
        std::size_t i = start;
        for (; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            const auto unit = static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
            if (unit == u'\n') {
                std::string name;
                const bool decoded = Utf16ToUtf8(units, name);
                add(name, decoded, "UTF-16");
                units.clear();
            } else {
                units += unit;
            }
        }
        // An odd byte at the end: the list was cut inside its last character.
        const bool whole = i == bytes.size();
        if (!units.empty() || !whole) {
            std::string name;
            const bool decoded = Utf16ToUtf8(units, name) && whole;
            add(name, decoded, "UTF-16");
        }
        return true;
    }
    const char separator = nulSeparated ? '\0' : '\n';
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string name = bytes.substr(start, end - start);
        const bool decoded = encoding == ListEncoding::Bytes || IsUtf8(name);
        add(std::move(name), decoded, "UTF-8");
        start = end + 1;
    }
    return true;
}

}  // namespace readquib_tool
