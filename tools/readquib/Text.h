// The texts every output form is made of: numbers that read back as the
// same double, JSON strings, CSV fields, and names that are not UTF-8.
#ifndef READQUIB_TOOL_TEXT_H
#define READQUIB_TOOL_TEXT_H

#include <string>

namespace readquib_tool {

// The shortest decimal text that reads back as the same double ("0.889",
// "1e+16", "-0"); "inf", "-inf", "nan" and "-nan" (a NaN with its sign bit
// set) for the values without digits.
std::string FormatReal(double value);

// A double as a JSON value: always with a point or an exponent, so that
// readers take it as a floating-point number (and -0.0 keeps its sign); the
// non-finite ones, which JSON lacks, as the strings "inf", "-inf", "nan",
// "-nan".
std::string JsonReal(double value);

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text);

// A JSON string literal of valid UTF-8 text; any invalid byte becomes U+FFFD.
std::string JsonString(const std::string& text);

// A file name as a JSON value: a string when it is UTF-8, otherwise
// {"bytes": "BASE64"} with its bytes, so that no name is lost.
std::string JsonName(const std::string& name);

// The text with each invalid UTF-8 byte replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

// Text as the terminal is to show it: the control characters, which a
// terminal would act on (ESC sequences that set its title or clear it),
// written as \x1b (C0 and DEL) or \u009b (C1), as is any byte that is not
// part of a UTF-8 character, so that the text is UTF-8. For the table and
// the messages; CSV, JSON and workbooks keep the exact text.
std::string TerminalText(const std::string& text);

// A file name as CSV, the table and workbooks write it, always UTF-8: as it
// is when it is UTF-8 (on Windows always); a name of bytes that is not, or
// that holds \x and two lower-case hexadecimal digits, with every byte that is not
// part of a UTF-8 character, and every '\', as \xhh (lower-case
// hexadecimal). Each \xhh read as the byte hh gives the name back.
std::string NameText(const std::string& name);

// A text field of CSV as a spreadsheet is to open it: a text that begins
// with =, +, -, @, a tab or a CR, which a spreadsheet would run as a
// formula, gets a ' before it, as do texts that begin with one or more '
// and then one of those, so that the rule can be undone: a field that
// begins with ' and then such a text loses its first '. Other texts, and
// "-" (standard input), are as they are.
std::string SpreadsheetText(const std::string& text);

// A file name as a CSV field: NameText, then SpreadsheetText, so that it is
// UTF-8 and never run as a formula.
std::string CsvName(const std::string& name);

// Appends a CSV field, quoted when it holds a comma, a quote, a CR or a LF.
void AppendCsvField(std::string& out, const std::string& text);

}  // namespace readquib_tool

#endif
