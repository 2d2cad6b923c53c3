#include "Inputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Glob.h"
#include "Platform.h"

namespace fs = std::filesystem;

namespace readquib_tool {

namespace {

bool IsFolder(const std::string& name)
{
    std::error_code ec;
    return fs::is_directory(NativePath(name), ec);
}

}  // namespace

void InputList::AddArgument(const std::string& argument)
{
    if (argument == "-") {
        inputs_.push_back({argument, Input::Origin::Stdin, ""});
        return;
    }
    std::vector<std::string> names;
    if (ExpandWildcards(argument, names)) {
        if (names.empty()) {
            inputs_.push_back({argument, Input::Origin::Named, "no file matches"});
        }
        for (const std::string& name : names) {
            if (IsFolder(name)) {
                Walk(name, "");
            } else {
                inputs_.push_back({name, Input::Origin::Named, ""});
            }
        }
        return;
    }
    if (IsFolder(argument)) {
        Walk(argument, "");
        return;
    }
    inputs_.push_back({argument, Input::Origin::Named, ""});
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

void InputList::Walk(const std::string& folder, const std::string& relative)
{
    std::error_code ec;
    fs::directory_iterator it(NativePath(folder), ec);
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
    const bool endsWithSlash = !folder.empty() && (folder.back() == '/' || (NamesIgnoreCase() && folder.back() == '\\'));
    for (const Entry& entry : entries) {
        const std::string path = folder + (endsWithSlash ? "" : "/") + entry.name;
        const std::string inside = relative.empty() ? entry.name : relative + "/" + entry.name;
        if (!entry.error.empty()) {
            inputs_.push_back({path, Input::Origin::Named, entry.error});
        } else if (entry.type == fs::file_type::directory) {
            Walk(path, inside);
        } else if (entry.type != fs::file_type::regular) {
            ++otherEntries_;
        } else if (bool byName = false; !Wanted(inside, byName)) {
            ++leftOutByGlob_;
        } else {
            inputs_.push_back({path, Input::Origin::Walked, "", byName || NamedAsIntout(entry.name)});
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
    const char separator = nulSeparated ? '\0' : '\n';
    std::string name;
    auto add = [&] {
        if (!nulSeparated && !name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        if (!name.empty()) {
            inputs_.push_back({name, Input::Origin::Listed, ""});
        }
        name.clear();
    };
    char block[1 << 14];
    std::size_t length;
    // A name holds no NUL: one in a list of lines means the list is
    // NUL-separated (find -print0), and read as lines it would give one
    // name made of many.
    bool nul = false;
    while (!nul && (length = std::fread(block, 1, sizeof block, list)) > 0) {
        for (std::size_t i = 0; i < length; ++i) {
            if (block[i] == separator) {
                add();
            } else if (block[i] == '\0') {
                nul = true;
                break;
            } else {
                name += block[i];
            }
        }
    }
    const bool failed = !nul && std::ferror(list) != 0;
    const int readError = errno;
    if (!fromStdin) {
        std::fclose(list);
    }
    if (nul) {
        error = "it holds NUL bytes: names ending with NUL (find -print0) are read with -0";
        return false;
    }
    add();
    if (failed) {
        error = ErrorText(readError);
        return false;
    }
    return true;
}

}  // namespace readquib_tool
