// Where the input ends for the section reader: at a 0x1A wherever it stands,
// and at a read that fails, which also leaves every later read empty.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "intout/LoadBlockArray.h"
#include "intout/TextLine.h"
#include "intout/TokenArray.h"
#include "support/TestSupport.h"

using readquib::LoadBlockArray;
using readquib::OwnedInput;
using readquib::StreamReadError;
using readquib::TokenArray;
using readquib_test::TempFile;

namespace {

const std::string kDiagnostics = " %%DIAGNOSTICS\r\n            3            2\r\n %%END DIAGNOSTICS\r\n";
const std::string kGeom = " %%GEOM\r\n            1            0\r\n %%END GEOM\r\n";

// Reads DIAGNOSTICS, then GEOM, from `stream`; whether GEOM was found.
bool GeomFoundAfterDiagnostics(std::FILE* stream)
{
    TokenArray diagnostics;
    EXPECT_TRUE(LoadBlockArray(stream, "DIAGNOSTICS", diagnostics));
    EXPECT_EQ(6u, diagnostics.Count());
    TokenArray geom;
    return LoadBlockArray(stream, "GEOM", geom);
}

}  // namespace

// The 0x1A at the start of the line after a section's end line: on the
// library's own buffer (of every size that splits the bytes around it) and
// on a host's stream alike.
TEST(InputEnd, EndOfTextAfterASectionEndsTheInput)
{
    const std::string cases[] = {
        kDiagnostics + "\x1A" + kGeom,
        kDiagnostics + "\x1A\r\n" + kGeom,
        kDiagnostics + " \x1A" + kGeom,
        kDiagnostics + "text\x1A" + kGeom,
    };
    for (const std::string& bytes : cases) {
        TempFile file(bytes);
        for (size_t size = 2; size <= bytes.size() + 1; ++size) {
            std::FILE* stream = std::fopen(file.Path().c_str(), "rb");
            ASSERT_NE(nullptr, stream);
            OwnedInput input;
            ASSERT_TRUE(input.Attach(stream, size));
            EXPECT_FALSE(GeomFoundAfterDiagnostics(stream)) << "buffer of " << size << ": " << bytes;
            input.Detach();
            std::fclose(stream);
        }
        std::FILE* host = file.OpenText();
        EXPECT_FALSE(GeomFoundAfterDiagnostics(host)) << bytes;
        std::fclose(host);
    }
}

#if defined(__GLIBC__)

namespace {

// A stream of `bytes` whose reads fail with EIO once `failAfter` bytes are
// delivered; with `resumes`, the read after the failing one goes on, as a
// share that comes back would.
struct FailingSource {
    std::string bytes;
    size_t failAfter;
    bool resumes;
    size_t at = 0;
    bool failed = false;
};

ssize_t ReadFailing(void* cookie, char* buffer, size_t size)
{
    FailingSource& source = *static_cast<FailingSource*>(cookie);
    if (source.at >= source.failAfter && !(source.failed && source.resumes)) {
        source.failed = true;
        errno = EIO;
        return -1;
    }
    const size_t limit = source.failed ? source.bytes.size() : source.failAfter;
    const size_t count = std::min(size, limit - std::min(limit, source.at));
    std::memcpy(buffer, source.bytes.data() + source.at, count);
    source.at += count;
    return static_cast<ssize_t>(count);
}

std::FILE* OpenFailing(FailingSource& source)
{
    cookie_io_functions_t functions = {};
    functions.read = &ReadFailing;
    return fopencookie(&source, "r", functions);
}

}  // namespace

// A read that fails inside DIAGNOSTICS, between the sections or inside GEOM:
// the reader stops there and says why, and no later read goes on past the
// lost bytes, on the library's buffer and on a host's stream.
TEST(InputEnd, AReadThatFailsEndsTheInputWithItsReason)
{
    const std::string bytes = kDiagnostics + kGeom;
    for (size_t failAfter : {size_t(0), size_t(20), kDiagnostics.size(), kDiagnostics.size() + 12}) {
        for (bool owned : {true, false}) {
            SCOPED_TRACE(std::to_string(failAfter) + (owned ? " bytes, own buffer" : " bytes, host stream"));
            FailingSource source{bytes, failAfter, true};
            std::FILE* stream = OpenFailing(source);
            ASSERT_NE(nullptr, stream);
            OwnedInput input;
            if (owned) {
                ASSERT_TRUE(input.Attach(stream, 4096));
            }
            EXPECT_EQ(0, StreamReadError(stream));
            TokenArray diagnostics, geom;
            LoadBlockArray(stream, "DIAGNOSTICS", diagnostics);
            // What came before the failure is read as it came.
            const bool geomStartRead = failAfter >= kDiagnostics.size() + 9;
            EXPECT_EQ(geomStartRead, LoadBlockArray(stream, "GEOM", geom));
            EXPECT_EQ(EIO, StreamReadError(stream));
            readquib::LineBuffer line;
            EXPECT_FALSE(readquib::ReadTextLine(stream, line));
            input.Detach();
            std::fclose(stream);
        }
    }
}

#endif
