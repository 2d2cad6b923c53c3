// A load closes what it opens: the process has as many files open after the
// load of a top-level object as before it, whatever the path holds. The open
// files are counted in /proc/self/fd, so this runs on Linux only.
#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

namespace readquib_test {
namespace {

#if defined(__linux__)

// The iterator itself holds a descriptor on the folder while it walks, so each result includes
// that one too. It cancels out as long as only results of this function are compared with each
// other.
std::size_t OpenFiles()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(OpenFiles, NoLoadLeavesAFileOpen)
{
    TempFile empty("");
    // CONT starts here but has no end marker, so the load meets the end of the file inside the
    // section.
    TempFile pirkCut(" %%CONT\n" + Row({"0", "0", "1", "2"}));
    const struct {
        const char* what;
        std::string nold;
        std::string pirk;
    } cases[] = {
        {"whole files", FixturePath("nold/full.intout"), FixturePath("pirk/full.intout")},
        {"missing files", FixturePath("nold/no such file.intout"), FixturePath("pirk/no such file.intout")},
        {"directories", FixturePath("nold"), FixturePath("pirk")},
        {"first section missing", FixturePath("nold/no_diagnostics.intout"),
         FixturePath("pirk/cont_after_geox.intout")},
        {"later sections missing", FixturePath("nold/geom_before_diagnostics.intout"),
         FixturePath("pirk/no_altd.intout")},
        {"sections cut short", FixturePath("nold/diagnostics_unterminated.intout"), pirkCut.Path()},
        {"empty files", empty.Path(), empty.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructors take a pointer to non-const characters, so each round works on writable
        // copies of the const table's paths.
        std::string nold = c.nold;
        std::string pirk = c.pirk;
        // Taken anew for each case, with both temporary files already made, so only what this
        // round opens can change the count.
        const std::size_t before = OpenFiles();
        {
            StdoutCapture quiet;
            CQUIBNOLDINTOUTObj noldResult(&nold[0]);
            CQUIBPIRKINTOUTObj pirkResult(&pirk[0]);
            quiet.Stop();
            // The objects still live here, so a file held until their destructors run would show.
            // Equality also fails if a load closes a descriptor it did not open.
            EXPECT_EQ(OpenFiles(), before) << "after the constructors";
            StdoutCapture again;
            CQUIBNOLDINTOUTObj secondNold(&nold[0]);
            pirkResult.LoadQUIBPIRKData(&pirk[0]);
            again.Stop();
            EXPECT_EQ(OpenFiles(), before) << "after a second object and a reload";
        }
        EXPECT_EQ(OpenFiles(), before) << "after the objects are gone";
    }
}

#else

TEST(OpenFiles, NoLoadLeavesAFileOpen)
{
    // The same test name exists on every platform, reported as skipped here instead of passing
    // unchecked.
    GTEST_SKIP() << "open files are counted in /proc/self/fd";
}

#endif

}  // namespace
}  // namespace readquib_test
