// The rules of --glob as docs/outputs.md states them, one case a line:
// pattern, path (relative to the walked folder), whether it matches.
#include <gtest/gtest.h>

#include <string>

#include "../../tools/readquib/Glob.h"

namespace {

struct GlobCase {
    const char* pattern;
    const char* path;
    bool matches;
};

const GlobCase kCases[] = {
    // A pattern without '/' is matched against the file's name alone, at
    // any depth.
    {"*.intout", "a.intout", true},
    {"*.intout", "run1/deep/a.intout", true},
    {"*.intout", "a.intout.bak", false},
    {"a.intout", "x/a.intout", true},
    {"a.intout", "xa.intout", false},
    // '*' is any run of characters within one part, the empty run too.
    {"a*", "a", true},
    {"*", "", true},
    {"a*b", "ab", true},
    {"a*b", "axxb", true},
    {"a*b", "axxbc", false},
    {"run*/a.intout", "run1/a.intout", true},
    {"run*/a.intout", "run1/x/a.intout", false},
    {"*/a.intout", "a.intout", false},
    // '?' is one character, never '/', never none.
    {"?.intout", "a.intout", true},
    {"?.intout", ".intout", false},
    {"??.intout", "a.intout", false},
    {"a?b", "a/b", false},
    // Brackets: one character of a set, a range, or (after ! or ^) not of
    // it; never '/'. ']' first in the set is one of its members.
    {"[ab].intout", "b.intout", true},
    {"[ab].intout", "c.intout", false},
    {"n[0-2].intout", "n2.intout", true},
    {"n[0-2].intout", "n3.intout", false},
    {"n[!0-2].intout", "n3.intout", true},
    {"n[!0-2].intout", "n1.intout", false},
    {"n[^0-2].intout", "n3.intout", true},
    {"[]a]", "]", true},
    {"[!]a]", "]", false},
    {"[!]a]", "b", true},
    {"a[/]b", "a/b", false},
    {"a[!x]b", "a/b", false},
    {"[a-]", "-", true},
    // An unclosed '[' is an ordinary character.
    {"a[b", "a[b", true},
    {"a[b", "ab", false},
    // '**' crosses folders; '**/' also matches no folder at all.
    {"b/**", "b/p2.out", true},
    {"b/**", "b/deep/n1.intout", true},
    {"b/**", "c/n3.intout", false},
    {"b/*", "b/deep/n1.intout", false},
    {"**/n1.intout", "n1.intout", true},
    {"**/n1.intout", "b/deep/n1.intout", true},
    {"b/**/n1.intout", "b/n1.intout", true},
    {"b/**/n1.intout", "b/deep/er/n1.intout", true},
    {"b/**/n1.intout", "bx/n1.intout", false},
    {"**/**/n1.intout", "n1.intout", true},
    {"**/**/n1.intout", "b/n1.intout", true},
    {"b/d**", "b/deep/x/y", true},
    // Without '/' even '**' sees the name alone.
    {"b**", "b/deep/x", false},
    {"**.intout", "b/deep/n1.intout", true},
    // A leading '/' anchors at the walked folder, as any pattern with '/'.
    {"/a.intout", "a.intout", true},
    {"/a.intout", "b/a.intout", false},
    {"b/p2.out", "b/p2.out", true},
    {"b/p2.out", "x/b/p2.out", false},
    // Other characters stand for themselves, in case.
    {"A.intout", "a.intout", false},
    {"a.intout", "a_intout", false},
    {"W\xc3\xa4rme*", "W\xc3\xa4rme 1.intout", true},
};

TEST(GlobRules, TableOfCases)
{
    for (const GlobCase& c : kCases) {
        EXPECT_EQ(readquib_tool::GlobMatches(c.pattern, c.path, false), c.matches)
            << "pattern '" << c.pattern << "', path '" << c.path << "'";
    }
}

// Where names ignore case (Windows), letters match either case; ranges
// still compare the characters as they are.
TEST(GlobRules, IgnoringCase)
{
    EXPECT_TRUE(readquib_tool::GlobMatches("A.INTOUT", "a.intout", true));
    EXPECT_TRUE(readquib_tool::GlobMatches("*.INTOUT", "sub/Run.intout", true));
    EXPECT_TRUE(readquib_tool::GlobMatches("[A]x", "ax", true));
    EXPECT_TRUE(readquib_tool::GlobMatches("[!A]x", "bx", true));
    EXPECT_FALSE(readquib_tool::GlobMatches("[!A]x", "ax", true));
    EXPECT_FALSE(readquib_tool::GlobMatches("A.INTOUT", "a.intout", false));
}

}  // namespace
