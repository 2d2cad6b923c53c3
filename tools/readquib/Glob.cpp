#include "Glob.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace readquib_tool {

namespace {

bool SameCharacter(char a, char b, bool ignoreCase)
{
    if (ignoreCase) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    }
    return a == b;
}

// Matches a bracket expression at pattern[p] (just past '['); sets `next`
// past its ']', or to npos when the '[' is never closed.
bool MatchBracket(const std::string& pattern, std::size_t p, char c, bool ignoreCase, std::size_t& next)
{
    bool negate = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    if (negate) {
        ++p;
    }
    bool matched = false;
    bool first = true;
    for (; p < pattern.size() && (first || pattern[p] != ']'); first = false) {
        char low = pattern[p];
        char high = low;
        if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            high = pattern[p + 2];
            p += 3;
        } else {
            ++p;
        }
        if (SameCharacter(c, low, ignoreCase) || (low <= c && c <= high)) {
            matched = true;
        }
    }
    if (p >= pattern.size()) {
        next = std::string::npos;
        return false;
    }
    next = p + 1;
    return matched != negate;
}

// One step of a pattern. "**/" is a Folders step before its `**` and its
// '/': it matches nothing and leads to both, or past both, which is how
// "**/" also matches no folder at all.
struct Step {
    enum Kind { Literal, AnyOne, Bracket, Star, Across, Folders } kind;
    char c = 0;                // Literal
    std::size_t start = 0;     // Bracket: just past its '['
};

// Whether pattern[p] begins a run of exactly two stars.
bool TwoStars(const std::string& pattern, std::size_t p)
{
    return pattern.compare(p, 2, "**") == 0 && (p == 0 || pattern[p - 1] != '*') &&
           (p + 2 >= pattern.size() || pattern[p + 2] != '*');
}

// "**/**/" matches what "**/" matches, and "**/**" at the end what "**"
// does: runs of them are one.
std::string Collapsed(const std::string& pattern)
{
    std::string out;
    for (std::size_t p = 0; p < pattern.size();) {
        if (TwoStars(pattern, p) && p + 2 < pattern.size() && pattern[p + 2] == '/' && TwoStars(pattern, p + 3) &&
            (p + 5 == pattern.size() || pattern[p + 5] == '/')) {
            p += 3;
            continue;
        }
        out += pattern[p++];
    }
    return out;
}

std::vector<Step> Compile(const std::string& pattern)
{
    std::vector<Step> steps;
    std::size_t p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        if (c == '*') {
            std::size_t stars = 0;
            while (p < pattern.size() && pattern[p] == '*') {
                ++stars;
                ++p;
            }
            // Stars pair off as `**`, each across folders; a last `**`
            // before '/' also matches no folder; an odd star adds nothing
            // once a `**` is there.
            if (stars == 1) {
                steps.push_back({Step::Star});
            } else if (stars % 2 == 0 && p < pattern.size() && pattern[p] == '/') {
                if (stars > 2) {
                    steps.push_back({Step::Across});
                }
                steps.push_back({Step::Folders});
                steps.push_back({Step::Across});
            } else {
                steps.push_back({Step::Across});
            }
            continue;
        }
        if (c == '?') {
            steps.push_back({Step::AnyOne});
            ++p;
            continue;
        }
        if (c == '[') {
            std::size_t next = 0;
            MatchBracket(pattern, p + 1, 'a', false, next);
            if (next != std::string::npos) {
                Step bracket{Step::Bracket};
                bracket.start = p + 1;
                steps.push_back(bracket);
                p = next;
                continue;
            }
        }
        Step literal{Step::Literal};
        literal.c = c;
        steps.push_back(literal);
        ++p;
    }
    return steps;
}

// The pattern as a set of steps that may be reached, carried along the
// text one character at a time.
bool Match(const std::string& pattern, const std::string& text, bool ignoreCase)
{
    const std::vector<Step> steps = Compile(pattern);
    const std::size_t count = steps.size();
    std::vector<char> now(count + 1, 0), next(count + 1, 0);
    // Steps that match nothing are passed over; they only lead forward.
    auto close = [&](std::vector<char>& set) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!set[i]) {
                continue;
            }
            const Step::Kind kind = steps[i].kind;
            if (kind == Step::Star || kind == Step::Across || kind == Step::Folders) {
                set[i + 1] = 1;
            }
            if (kind == Step::Folders) {
                set[i + 3] = 1;
            }
        }
    };
    now[0] = 1;
    close(now);
    for (const char c : text) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!now[i]) {
                continue;
            }
            const Step& step = steps[i];
            switch (step.kind) {
            case Step::Literal:
                if (SameCharacter(step.c, c, ignoreCase)) {
                    next[i + 1] = 1;
                }
                break;
            case Step::AnyOne:
                if (c != '/') {
                    next[i + 1] = 1;
                }
                break;
            case Step::Bracket: {
                std::size_t end = 0;
                if (c != '/' && MatchBracket(pattern, step.start, c, ignoreCase, end)) {
                    next[i + 1] = 1;
                }
                break;
            }
            case Step::Star:
                if (c != '/') {
                    next[i] = 1;
                }
                break;
            case Step::Across: next[i] = 1; break;
            case Step::Folders: break;
            }
            any = any || next[i] || next[i + 1];
        }
        if (!any) {
            return false;
        }
        close(next);
        now.swap(next);
    }
    return now[count] != 0;
}

}  // namespace

bool GlobMatches(const std::string& pattern, const std::string& path, bool ignoreCase)
{
    if (pattern.find('/') == std::string::npos) {
        const std::size_t slash = path.rfind('/');
        return Match(Collapsed(pattern), path.substr(slash == std::string::npos ? 0 : slash + 1), ignoreCase);
    }
    return Match(Collapsed(pattern.substr(pattern[0] == '/' ? 1 : 0)), path, ignoreCase);
}

}  // namespace readquib_tool
