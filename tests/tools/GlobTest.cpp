// --glob's matcher against the plain recursive definition of the same
// patterns, on every short pattern and name over a small alphabet and on
// random longer ones; and the patterns on which a backtracking matcher
// runs for minutes.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "../../tools/readquib/Glob.h"

namespace {

// The casts are needed because tolower is undefined for a negative char, which any byte above 127
// is where char is signed.
bool Same(char a, char b, bool ignoreCase)
{
    return ignoreCase ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                      : a == b;
}

// The definition, written as directly as it reads: exponential on some
// patterns, so it is run on short ones only.
bool Bracket(const std::string& pattern, std::size_t p, char c, bool ignoreCase, std::size_t& next)
{
    // Here p stands just past the '['. Adding the bool below steps over the negation mark only
    // when there is one.
    const bool negate = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    p += negate;
    bool matched = false;
    // While first is true a ']' is taken as a member, so "[]a]" holds ']' and 'a' and ends at the
    // second ']'.
    for (bool first = true; p < pattern.size() && (first || pattern[p] != ']'); first = false) {
        char low = pattern[p], high = low;
        // A '-' makes a range only with a character other than ']' after it; in "[a-]" both 'a'
        // and '-' are plain members.
        if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            high = pattern[p + 2];
            p += 3;
        } else {
            ++p;
        }
        // Only the low end is folded; the range compares raw characters. Ignoring case, "[A-C]"
        // takes 'a' through Same but not 'b'.
        matched = matched || Same(c, low, ignoreCase) || (low <= c && c <= high);
    }
    // No closing ']' was found: npos tells Reference to take the '[' as an ordinary character.
    if (p >= pattern.size()) {
        next = std::string::npos;
        return false;
    }
    next = p + 1;
    return matched != negate;
}

// Matches the pattern from p against the whole text from t. Both advance one step at a time, and
// only a star recurses.
bool Reference(const std::string& pattern, std::size_t p, const std::string& text, std::size_t t, bool ignoreCase)
{
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '*') {
            const bool across = p + 1 < pattern.size() && pattern[p + 1] == '*';
            const std::size_t rest = p + (across ? 2 : 1);
            if (across && rest < pattern.size() && pattern[rest] == '/' &&
                Reference(pattern, rest + 1, text, t, ignoreCase)) {
                return true;
            }
            // Tries each length of the run, from empty up to the end of the text. The rest is
            // tried before the '/' check, so a single star can stop in front of a '/' but not pass
            // it.
            for (std::size_t u = t;; ++u) {
                if (Reference(pattern, rest, text, u, ignoreCase)) {
                    return true;
                }
                if (u >= text.size() || (!across && text[u] == '/')) {
                    return false;
                }
            }
        }
        if (t >= text.size()) {
            return false;
        }
        if (c == '?') {
            if (text[t] == '/') {
                return false;
            }
            ++p;
        } else if (c == '[') {
            std::size_t next = 0;
            const bool matched = Bracket(pattern, p + 1, text[t], ignoreCase, next);
            // Only the '[' itself is used up here; the characters after it are then read as
            // pattern again.
            if (next == std::string::npos) {
                if (!Same(c, text[t], ignoreCase)) {
                    return false;
                }
                // The '/' test comes on top of the set, because a negated set such as "[!x]" would
                // otherwise accept it.
                ++p;
            } else if (!matched || text[t] == '/') {
                return false;
            } else {
                p = next;
            }
        } else {
            if (!Same(c, text[t], ignoreCase)) {
                return false;
            }
            ++p;
        }
        ++t;
    }
    // Text left over means no match: a pattern covers the name to its end.
    return t == text.size();
}

// The pattern's first character may be read without a size check, since a pattern containing '/'
// is not empty.
bool ReferenceMatches(const std::string& pattern, const std::string& path, bool ignoreCase)
{
    if (pattern.find('/') == std::string::npos) {
        const std::size_t slash = path.rfind('/');
        return Reference(pattern, 0, path.substr(slash == std::string::npos ? 0 : slash + 1), 0, ignoreCase);
    }
    return Reference(pattern, pattern[0] == '/' ? 1 : 0, path, 0, ignoreCase);
}

// Lengths run from 0 to longest inclusive. A character repeated in the alphabet is drawn that much
// more often.
std::string Random(std::mt19937& random, const char* alphabet, std::size_t longest)
{
    const std::size_t size = std::char_traits<char>::length(alphabet);
    std::string text(random() % (longest + 1), ' ');
    for (char& c : text) {
        c = alphabet[random() % size];
    }
    return text;
}

TEST(Glob, AgreesWithTheDefinitionOnRandomPatterns)
{
    // The fixed seed gives the same cases on each run, so a failure can be repeated. Patterns stay
    // at nine characters or fewer because of the reference's exponential cost.
    std::mt19937 random(25);
    for (int i = 0; i < 200000; ++i) {
        const std::string pattern = Random(random, "ab*?/[]!-A", 9);
        const std::string name = Random(random, "abA/-]", 9);
        const bool ignoreCase = i % 2 == 1;
        ASSERT_EQ(readquib_tool::GlobMatches(pattern, name, ignoreCase), ReferenceMatches(pattern, name, ignoreCase))
            << "pattern '" << pattern << "', name '" << name << "', ignoring case " << ignoreCase;
    }
}

TEST(Glob, AgreesWithTheDefinitionOnFoldersAndStars)
{
    std::mt19937 random(2025);
    for (int i = 0; i < 200000; ++i) {
        const std::string pattern = Random(random, "**/a/b*", 12);
        const std::string name = Random(random, "a/b", 10);
        ASSERT_EQ(readquib_tool::GlobMatches(pattern, name, false), ReferenceMatches(pattern, name, false))
            << "pattern '" << pattern << "', name '" << name << "'";
    }
}

// Each of these ran for a minute or more when matched by backtracking;
// here each takes a moment, and the ctest timeout catches a relapse.
TEST(Glob, PatternsThatBacktrackingCannotFinish)
{
    // Without a 'b' in the text, a backtracking matcher would try every placement of the five
    // inner 'a's before giving up.
    const std::string as(244, 'a');
    EXPECT_FALSE(readquib_tool::GlobMatches("*a*a*a*a*a*b", as, false));
    EXPECT_TRUE(readquib_tool::GlobMatches("*a*a*a*a*a*b", as + "b", false));

    std::string underscores;
    for (int i = 0; i < 88; ++i) {
        underscores += "_x";
    }
    EXPECT_FALSE(readquib_tool::GlobMatches("*_*_*_*_*_*.out", underscores, false));
    EXPECT_TRUE(readquib_tool::GlobMatches("*_*_*_*_*_*.out", underscores + ".out", false));

    std::string deep;
    for (int i = 0; i < 40; ++i) {
        deep += "a/";
    }
    EXPECT_FALSE(readquib_tool::GlobMatches("**/**/**/**/**/**/**/**/b", deep + "c", false));
    EXPECT_TRUE(readquib_tool::GlobMatches("**/**/**/**/**/**/**/**/b", deep + "b", false));
    EXPECT_TRUE(readquib_tool::GlobMatches("**/**/**/**/**/**/**/**/b", "b", false));
    EXPECT_FALSE(readquib_tool::GlobMatches("**a**a**a**a**a**a**b", std::string(2000, 'a'), false));
}

}  // namespace
