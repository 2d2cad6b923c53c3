// Files that other programs damaged, cut short or never meant as INTOUT
// files, and paths that are no readable file: no crash, no hang, and exactly
// what the framing rules give for whatever can be read.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RobustnessSupport.h"
#include "support/UniqueFile.h"

#if !defined(_WIN32)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace readquib_test {
namespace {

namespace fs = std::filesystem;

const std::string kNoldRead = Read("DIAGNOSTICS") + Read("GEOM");

// The values of objects that no section reached: a path that does not exist.
std::vector<std::string> NoldUnread()
{
    return LoadNold((fs::temp_directory_path() / "readquib-no-such-file.intout").string()).values;
}

std::vector<std::string> PirkUnread()
{
    return LoadPirk((fs::temp_directory_path() / "readquib-no-such-file.intout").string()).values;
}

// `values` with the two DIAGNOSTICS counts replaced.
std::vector<std::string> WithCounts(std::vector<std::string> values, int warnings, int errors)
{
    values[0] = "diag_numofwarnings=" + std::to_string(warnings);
    values[1] = "diag_numoffatalerrors=" + std::to_string(errors);
    return values;
}

// A folder in the temporary folder, removed with what it holds.
class TempFolder {
public:
    TempFolder() : path_(CreateUniqueFolder(fs::temp_directory_path(), "readquib-folder")) {}
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

TEST(HostileInputs, EmptyFileReadsNothingAndPrintsNothing)
{
    const Loaded nold = LoadNoldBytes("");
    EXPECT_EQ(nold.output, "");
    EXPECT_EQ(nold.values, NoldUnread());
    const Loaded pirk = LoadPirkBytes("");
    EXPECT_EQ(pirk.output, "");
    EXPECT_EQ(pirk.values, PirkUnread());
    EXPECT_EQ(nold.values[0], "diag_numofwarnings=0");
    EXPECT_EQ(pirk.values[0], "cont_numoferrors=0");
}

// A megabyte of random bytes (NUL, CR, lone LF, very long lines, anything but
// a percent sign or 0x1A) holds no marker; the sections after it still read.
TEST(HostileInputs, RandomBytesHoldNoSectionAndDoNotHideTheSectionsAfterThem)
{
    std::mt19937 random(20261222);
    std::string garbage(1 << 20, '\0');
    for (char& byte : garbage) {
        byte = static_cast<char>(random() & 0xFF);
        if (byte == '%' || byte == '\x1A') {
            byte = '#';
        }
    }
    const Loaded nold = LoadNoldBytes(garbage);
    EXPECT_EQ(nold.output, "");
    EXPECT_EQ(nold.values, NoldUnread());
    const Loaded pirk = LoadPirkBytes(garbage);
    EXPECT_EQ(pirk.output, "");
    EXPECT_EQ(pirk.values, PirkUnread());

    const Loaded noldAfter = LoadNoldBytes(garbage + "\n" + NoldFile(4, 3, 1));
    EXPECT_EQ(noldAfter.output, kNoldRead);
    EXPECT_EQ(noldAfter.values, LoadNoldBytes(NoldFile(4, 3, 1)).values);
    const Loaded pirkAfter = LoadPirkBytes(garbage + "\n" + PirkFile(4, 2, 3));
    EXPECT_EQ(pirkAfter.output, Read("CONT") + Read("GEOX") + Read("ALTD") + Read("ALTD"));
    EXPECT_EQ(pirkAfter.values, LoadPirkBytes(PirkFile(4, 2, 3)).values);
}

// A zero byte ends the text of a line for the marker comparisons and the
// empty-line test, and ends the token of its column, but the later columns
// of the line are still cut from the characters read.
TEST(HostileInputs, NulBytesInsideLinesAndMarkers)
{
    using namespace std::string_literals;
    const std::string geom = SectionOf("GEOM", ValueRows(6, 10));
    const std::string counts = Row({"0", "3", "1"});
    struct NulCase {
        const char* name;
        std::string bytes;
        int warnings;
        int errors;
        bool geomRead;
    };
    const NulCase cases[] = {
        {"a line that starts with a zero byte is empty and not counted",
         " %%DIAGNOSTICS\n"s + "\0"s + Row({"0", "7", "8"}).substr(1) + counts + " %%END DIAGNOSTICS\n" + geom, 3, 1,
         true},
        {"a zero byte in the first column leaves the next columns",
         " %%DIAGNOSTICS\n"s + "  x\0         "s + counts.substr(13) + " %%END DIAGNOSTICS\n" + geom, 3, 1, true},
        {"a zero byte inside the start marker: no marker",
         " %%DI\0AGNOSTICS\n"s + Row({"0", "7", "8"}) + " %%DIAGNOSTICS\n" + counts + " %%END DIAGNOSTICS\n" + geom,
         3, 1, true},
        {"a zero byte after the compared characters of both markers",
         " %%DIAG\0NOSTICS\n"s + counts + " %%END DIAG\0NOSTICS\n"s + geom, 3, 1, true},
        {"a zero byte inside the end marker: a data line",
         " %%DIAGNOSTICS\n"s + " %%END\0      "s + "            6            2\n" + counts + " %%END DIAGNOSTICS\n" +
             geom,
         6, 2, true},
        {"a zero byte inside the GEOM start marker: GEOM is missed",
         " %%DIAGNOSTICS\n"s + counts + " %%END DIAGNOSTICS\n" + " %%GE\0OM\n"s + ValueRows(6, 10)[0] + " %%END GEOM\n",
         3, 1, false},
    };
    const std::vector<std::string> geomValues = LoadNoldBytes(NoldFile(6, 0, 0)).values;
    for (const NulCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadNoldBytes(c.bytes);
        EXPECT_EQ(loaded.values, WithCounts(c.geomRead ? geomValues : NoldUnread(), c.warnings, c.errors));
        EXPECT_EQ(loaded.output, c.geomRead ? kNoldRead : Read("DIAGNOSTICS"));
    }
}

std::string Piece(const std::string& text)
{
    return text + std::string(255 - text.size(), ' ');
}

// One line of 10 MB without any line end arrives in pieces of 255
// characters, each read like a line of its own: markers at the start of a
// piece count, one character off they do not.
TEST(HostileInputs, TenMegabyteLineWithoutLineEndIsReadIn255CharacterPieces)
{
    std::string sections = Piece(" %%DIAGNOSTICS") + Piece(Row({"0", "3", "1"}, "")) + Piece(" %%END DIAGNOSTICS") +
                           Piece(" %%GEOM");
    for (const std::string& row : ValueRows(8, 10, "")) {
        sections += Piece(row);
    }
    sections += Piece(" %%END GEOM");
    const std::string filler(255 * 41122, 'a');
    ASSERT_GE(filler.size(), 10u << 20);

    const Loaded aligned = LoadNoldBytes(filler + sections);
    EXPECT_EQ(aligned.output, kNoldRead);
    EXPECT_EQ(aligned.values, LoadNoldBytes(NoldFile(8, 3, 1)).values);

    const Loaded offByOne = LoadNoldBytes(filler + "a" + sections);
    EXPECT_EQ(offByOne.output, "");
    EXPECT_EQ(offByOne.values, NoldUnread());
}

// Without its end marker a section runs to the end of the file: its values
// are read, the sections behind it become its data lines, and only the first
// message is printed.
TEST(HostileInputs, SectionThatNeverEndsConsumesTheRestOfTheFile)
{
    std::string rows;
    const std::vector<std::string> many = ValueRows(9, 1000);
    for (int repeat = 0; repeat < 100; ++repeat) {
        for (const std::string& row : many) {
            rows += row;
        }
    }
    const Loaded nold = LoadNoldBytes(" %%DIAGNOSTICS\n" + Row({"0", "3", "1"}) + rows + SectionOf("GEOM", ValueRows(9, 10)));
    EXPECT_EQ(nold.output, Started("DIAGNOSTICS"));
    EXPECT_EQ(nold.values, WithCounts(NoldUnread(), 3, 1));

    std::string pirkFile = PirkFile(9, 2, 3);
    pirkFile = pirkFile.substr(0, pirkFile.find(" %%END CONT")) + rows + pirkFile.substr(pirkFile.find(" %%GEOX"));
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj pirk(TempFile(pirkFile).CPath());
    EXPECT_EQ(capture.Stop(), Started("CONT"));
    std::vector<std::string> expected = PirkUnread();
    expected[0] = "cont_numoferrors=9";
    expected[1] = "cont_numofwarnings=10";
    expected[2] = "cont_convdesignflags=1";
    expected[3] = "cont_bestdesignnumber=2";
    EXPECT_EQ(PirkValues(pirk), expected);
}

// The design search reads thousands of ALTD sections one after another and
// stops at the best design's, or reads them all and keeps the last.
TEST(HostileInputs, ThousandsOfAltdSections)
{
    struct SearchCase {
        int best;
        int sectionsRead;
    };
    for (const SearchCase c : {SearchCase{4000, 4000}, SearchCase{9999, 5000}}) {
        SCOPED_TRACE(c.best);
        StdoutCapture capture;
        CQUIBPIRKINTOUTObj pirk(TempFile(PirkFile(7, c.best, 5000)).CPath());
        std::string expectedOutput = Read("CONT") + Read("GEOX");
        for (int i = 0; i < c.sectionsRead; ++i) {
            expectedOutput += Read("ALTD");
        }
        EXPECT_EQ(capture.Stop(), expectedOutput);
        int design = 0;
        double weight = 0.0;
        char unit[4] = {};
        EXPECT_TRUE(pirk.altd.Get_altd_designnum(design));
        EXPECT_EQ(design, c.sectionsRead);
        EXPECT_TRUE(pirk.altd.Get_altd_ExchWt_empty(weight, unit));
        EXPECT_EQ(weight, 7000 + c.sectionsRead * 3 + 0.25);
        EXPECT_TRUE(pirk.altd.Get_altd_ExchWt_oper(weight, unit));
        EXPECT_EQ(weight, 7000 + c.sectionsRead * 3 + 2 + 0.25);
    }
}

// A folder is no file: it cannot be opened, as on Windows.
TEST(HostileInputs, DirectoryCannotBeOpened)
{
    TempFolder folder;
    const std::string message = "Unable to open input file : " + folder.Path();
    const Loaded nold = LoadNold(folder.Path());
    EXPECT_EQ(nold.output, message);
    EXPECT_EQ(nold.values, NoldUnread());

    std::string path = folder.Path();
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj pirk(&path[0]);
    EXPECT_FALSE(pirk.LoadQUIBPIRKData(&path[0]));
    EXPECT_EQ(capture.Stop(), message + message);
    EXPECT_EQ(PirkValues(pirk), PirkUnread());
}

#if !defined(_WIN32)

// Root reads every file, so as root the loads run in a child process that has
// given up root for the unprivileged "nobody" ids.
TEST(HostileInputs, FileWithoutReadPermissionCannotBeOpened)
{
    TempFile file(NoldFile(1, 3, 1));
    ASSERT_EQ(chmod(file.Path().c_str(), 0), 0);
    const std::string message = "Unable to open input file : " + file.Path();
    const std::vector<std::string> noldUnread = NoldUnread();
    const std::vector<std::string> pirkUnread = PirkUnread();
    auto failures = [&] {
        const Loaded nold = LoadNold(file.Path());
        const Loaded pirk = LoadPirk(file.Path());
        return (nold.output != message) + (nold.values != noldUnread) + (pirk.output != message) +
               (pirk.values != pirkUnread);
    };
    if (geteuid() != 0) {
        EXPECT_EQ(failures(), 0);
        return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr id_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(100);
        }
        _exit(failures());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed as an unprivileged user";
}

// Writes the bytes into a FIFO in small pieces with pauses, so that the
// reader often finds the pipe empty and a CR LF split between two writes. The
// reader may stop and close early (0x1A, the best design found): the writer
// then stops too.
void FeedFifo(const std::string& path, const std::string& bytes, std::atomic<bool>& opened)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
        fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (fd < 0) {
        return;
    }
    opened = true;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        const std::size_t length = bytes.size() - at < 7 ? bytes.size() - at : 7;
        if (write(fd, bytes.data() + at, length) < 0) {
            break;  // EPIPE: the reader has closed
        }
        if (at % 700 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    close(fd);
}

// A pipe cannot seek: its values and messages are those of a file with the
// same bytes.
TEST(HostileInputs, FifoWithAWriterReadsLikeTheFile)
{
    std::signal(SIGPIPE, SIG_IGN);
    TempFolder folder;
    const std::string fifo = folder.File("results.intout");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct FifoCase {
        const char* name;
        std::string bytes;
        bool plateFin;
    };
    const FifoCase cases[] = {
        {"shell-and-tube, CR LF", NoldFile(2, 3, 1, "\r\n"), false},
        {"shell-and-tube, 0x1A inside GEOM",
         NoldFile(2, 3, 1).substr(0, 400) + "\x1A" + NoldFile(2, 3, 1).substr(400) + std::string(100000, 'z'), false},
        {"plate-fin, best design before the end", PirkFile(3, 2, 40, "\r\n"), true},
    };
    for (const FifoCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> opened{false};
        std::thread writer(FeedFifo, fifo, c.bytes, std::ref(opened));
        const Loaded fromPipe = c.plateFin ? LoadPirk(fifo) : LoadNold(fifo);
        writer.join();
        EXPECT_TRUE(opened);
        const Loaded fromFile = c.plateFin ? LoadPirkBytes(c.bytes) : LoadNoldBytes(c.bytes);
        EXPECT_EQ(fromPipe.output, fromFile.output);
        EXPECT_EQ(fromPipe.values, fromFile.values);
    }
}

// Another program cuts the file short while the load reads it: the load sees
// the end of the file wherever the cut has put it, and still reads what came
// before. Where the cut lands is up to timing, so each outcome the framing
// rules allow is accepted, with the values that belong to it.
TEST(HostileInputs, FileTruncatedWhileItIsRead)
{
    std::string filler;
    for (const std::string& row : ValueRows(5, 500)) {
        filler += row;
    }
    std::string bytes = " %%DIAGNOSTICS\n" + Row({"0", "3", "1"});
    for (int repeat = 0; repeat < 200; ++repeat) {
        bytes += filler;
    }
    bytes += " %%END DIAGNOSTICS\n" + SectionOf("GEOM", ValueRows(5, 10));
    const std::vector<std::string> whole = LoadNoldBytes(bytes).values;
    const std::vector<std::string> cut = WithCounts(NoldUnread(), 3, 1);
    const off_t keep = 16384;

    int truncatedEarly = 0;
    for (int delayMicroseconds : {0, 200, 1000, 4000}) {
        SCOPED_TRACE(delayMicroseconds);
        TempFile file(bytes);
        std::thread cutter([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
            EXPECT_EQ(truncate(file.Path().c_str(), keep), 0);
        });
        const Loaded loaded = LoadNold(file.Path());
        cutter.join();
        if (loaded.output == Started("DIAGNOSTICS")) {
            ++truncatedEarly;
            EXPECT_EQ(loaded.values, cut);
        } else if (loaded.output == kNoldRead) {
            EXPECT_EQ(loaded.values, whole);
        } else {
            // The cut came while GEOM itself was being read.
            EXPECT_EQ(loaded.output.substr(0, Read("DIAGNOSTICS").size() + Started("GEOM").size()),
                      Read("DIAGNOSTICS") + Started("GEOM"));
            EXPECT_EQ(loaded.values[0], "diag_numofwarnings=3");
        }
        EXPECT_EQ(fs::file_size(file.Path()), static_cast<std::uintmax_t>(keep));
    }
    RecordProperty("truncated_before_the_end_marker", truncatedEarly);
}

#endif

}  // namespace
}  // namespace readquib_test
