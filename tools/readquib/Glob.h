// Glob patterns as --glob takes them, matched in time proportional to the
// name's length times the pattern's, whatever the pattern.
#ifndef READQUIB_TOOL_GLOB_H
#define READQUIB_TOOL_GLOB_H

#include <string>

namespace readquib_tool {

// Whether `path` (relative to a walked folder, '/' between its parts)
// matches the glob `pattern`: `*` and `?` within one part, `**` across
// parts (`**/` also matches no folder at all), `[abc]`, `[a-z]` and
// `[!a-z]`; an unclosed `[` is an ordinary character. A pattern without
// '/' is matched against the file's name alone; a leading '/' anchors
// nothing more than no '/' would.
bool GlobMatches(const std::string& pattern, const std::string& path, bool ignoreCase);

}  // namespace readquib_tool

#endif
