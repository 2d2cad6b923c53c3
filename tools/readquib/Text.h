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

// Appends a CSV field, quoted when it holds a comma, a quote, a CR or a LF.
void AppendCsvField(std::string& out, const std::string& text);

}  // namespace readquib_tool

#endif
