/*
 * Turns one input into a Record by way of the C interface of ReadQUIB. ReadInput opens the data,
 * settles the kind, and then fills in status, problems, messages, values and sections from the
 * same open result. The kind has to be known first, because it decides which columns and sections
 * are asked for and in what order they are stored. An input that cannot be opened or is not wanted
 * leaves early with its reason in `problems` and the other fields at their defaults.
 */
#include "Record.h"

#include <memory>

#include <ReadQUIBUtilC.h>

#include "Catalogue.h"
#include "Platform.h"

namespace readquib_tool {

namespace {

// Lets unique_ptr close the result on each way out of ReadInput; unique_ptr does not call it for a
// null pointer.
struct CloseResult {
    void operator()(readquib_result* result) const { readquib_close(result); }
};
using ResultHandle = std::unique_ptr<readquib_result, CloseResult>;

// Empty lines are dropped, and a last line without a line end is kept: "a\n\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

// A text the C interface hands out through a sized buffer.
template <typename Getter>
std::string SizedText(const readquib_result* result, Getter getter)
{
    std::size_t length = 0;
    // The first call has no buffer and asks for the length alone, so a status other than OK means
    // failure here only when no length came back with it.
    if (getter(result, nullptr, 0, &length) != READQUIB_OK && length == 0) {
        return std::string();
    }
    std::string text(length + 1, '\0');
    getter(result, text.data(), text.size(), &length);
    text.resize(length);
    return text;
}

// Needs record.kind to be set. The getters' return codes are not looked at: the state stored
// beside each value tells whether it counts.
void ReadValues(const readquib_result* result, Record& record)
{
    const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
    record.values.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const char* name = columns[i].name.c_str();
        Value& value = record.values[i];
        readquib_value_state(result, name, &value.state);
        switch (columns[i].type) {
        case READQUIB_TYPE_INTEGER: readquib_get_int(result, name, &value.integer); break;
        case READQUIB_TYPE_REAL: readquib_get_double(result, name, &value.real, nullptr, 0); break;
        case READQUIB_TYPE_LETTERS: {
            char letters[8] = {};
            int known = 0;
            readquib_get_letters(result, name, letters, sizeof letters, &known);
            value.letters = letters;
            value.known = known != 0;
            break;
        }
        default: break;
        }
    }
    const std::vector<std::string>& sections = SectionsOf(record.kind);
    // A section whose state is not filled in below stays "not read".
    record.sections.resize(sections.size(), READQUIB_SECTION_NOT_READ);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        readquib_section_state(result, sections[i].c_str(), &record.sections[i]);
    }
}

// A list keeps every character of a line: a name that cannot be opened and
// has blanks around it (a list typed by hand, or cut from a table) is
// shown in quotes, and told whether it names a file without them.
std::string BlanksHint(const std::string& name)
{
    const char* const kBlanks = " \t";
    const std::size_t first = name.find_first_not_of(kBlanks);
    // No hint for a name that is empty, all blanks, or without blanks at its ends. For " a.txt",
    // `first` is 1 and the last character is at 5, so 5 characters are kept: "a.txt".
    if (first == std::string::npos || (first == 0 && name.find_last_not_of(kBlanks) == name.size() - 1)) {
        return std::string();
    }
    const std::string trimmed = name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
    return " (the list names \"" + name + "\", with blanks around it, which are part of the name; " +
           (SameFile(trimmed, trimmed) ? "without them it names a file: take them out of the list"
                                      : "without them it names no file either") +
           ")";
}

}  // namespace

Record ReadInput(const Input& input, int kind, bool capture)
{
    Record record;
    record.path = input.path;
    record.folder = input.folder;
    // The reason was known before reading, so nothing is opened.
    if (!input.error.empty()) {
        record.problems.push_back(input.error);
        return record;
    }
    const bool walked = input.origin == Input::Origin::Walked;
    const int messages = capture ? READQUIB_MESSAGES_CAPTURE : READQUIB_MESSAGES_SILENT;
    // A walked file is read as it tells, and kept only when that is the kind asked for.
    const int readAs = walked ? READQUIB_KIND_AUTO : kind;
    readquib_result* opened = nullptr;
    const int status = input.origin == Input::Origin::Stdin
                           ? readquib_open_stdin(readAs, messages, &opened)
                           : readquib_open(input.path.c_str(), readAs, messages, &opened);
    ResultHandle result(opened);
    if (status != READQUIB_OK || result == nullptr) {
        const char* reason = readquib_error_text();
        // A walked file that tells no kind is passed over, unless its name had chosen it: then it
        // stays an error.
        record.skipped = walked && !input.byName && status == READQUIB_ERROR_KIND;
        record.problems.push_back(reason != nullptr && *reason != '\0' ? reason : readquib_status_text(status));
        if (input.origin == Input::Origin::Listed && status == READQUIB_ERROR_OPEN) {
            record.problems.back() += BlanksHint(input.path);
        }
        return record;
    }
    readquib_kind(result.get(), &record.kind);
    // A walked file was opened as AUTO, so the kind asked for is compared only now. This skips
    // files chosen by their name too.
    if (walked && kind != READQUIB_KIND_AUTO && record.kind != kind) {
        record.skipped = true;
        record.problems.push_back("a file of another kind");
        return record;
    }
    readquib_file_status(result.get(), &record.status);
    record.problems = Lines(SizedText(result.get(), readquib_problems));
    if (capture) {
        record.messages = SizedText(result.get(), readquib_messages);
    }
    ReadValues(result.get(), record);
    return record;
}

}  // namespace readquib_tool
