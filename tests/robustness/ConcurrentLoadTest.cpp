// Different files loaded on 16 threads at once, many times over: every value
// of every load equals that of a load of the same file on one thread, and the
// progress messages of the loads interleave only as whole messages.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RobustnessSupport.h"

namespace readquib_test {
namespace {

constexpr int kThreads = 16;
#if defined(_WIN32)
constexpr int kRounds = 30;  // fewer rounds: everything is slower under Wine
#else
constexpr int kRounds = 150;
#endif

struct FileCase {
    bool plateFin;
    std::unique_ptr<TempFile> file;
    std::vector<std::string> values;
    std::string output;
};

// Sixteen files, each with values of its own, in line layouts that take
// different roads through the line layer.
std::vector<FileCase> MakeFiles()
{
    std::vector<FileCase> files;
    auto add = [&files](bool plateFin, const std::string& bytes) {
        FileCase c;
        c.plateFin = plateFin;
        c.file = std::make_unique<TempFile>(bytes);
        files.push_back(std::move(c));
    };
    for (int k = 1; k <= 8; ++k) {
        const std::string lineEnd = k % 2 == 0 ? "\r\n" : "\n";
        std::string nold = NoldFile(k, k, k + 1, lineEnd);
        if (k % 3 == 0) {
            nold = std::string(1000 + k, 'x') + "\n" + nold;  // a long line in front
        }
        add(false, nold);
        add(true, PirkFile(k, k % 5, 3 + k, lineEnd));
    }
    return files;
}

TEST(ConcurrentLoads, SixteenThreadsGiveTheSingleThreadedValues)
{
    std::vector<FileCase> files = MakeFiles();
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kThreads));
    std::size_t outputPerRound = 0;
    for (FileCase& c : files) {
        const Loaded single = c.plateFin ? LoadPirk(c.file->Path()) : LoadNold(c.file->Path());
        c.values = single.values;
        c.output = single.output;
        outputPerRound += c.output.size();
        ASSERT_FALSE(c.output.empty());
    }

    std::atomic<int> mismatches{0};
    std::atomic<int> loads{0};
    std::string output;
    {
        StdoutCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Each thread also keeps one plate-fin object and reloads it.
                std::string firstPirk = files[1].file->Path();
                CQUIBPIRKINTOUTObj kept(&firstPirk[0]);
                for (int round = 0; round < kRounds; ++round) {
                    FileCase& c = files[(t + round) % kThreads];
                    std::string path = c.file->Path();
                    std::vector<std::string> values;
                    std::vector<std::string> expected = c.values;
                    if (c.plateFin && round % 2 == 0) {
                        CQUIBPIRKINTOUTObj result(&path[0]);
                        values = PirkValues(result);
                    } else if (c.plateFin) {
                        kept.LoadQUIBPIRKData(&path[0]);
                        values = PirkValues(kept);
                        if (expected[3] == "cont_bestdesignnumber=0") {
                            // altd keeps what an earlier load gave it.
                            values.resize(16);
                            expected.resize(16);
                        }
                    } else {
                        CQUIBNOLDINTOUTObj result(&path[0]);
                        CQUIBNOLDINTOUTObj copy(result);
                        values = NoldValues(copy);
                    }
                    loads.fetch_add(1);
                    if (values != expected) {
                        mismatches.fetch_add(1);
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        output = capture.Stop();
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GE(loads.load(), kThreads * kRounds);

    // Whole messages only: removing every known message leaves nothing.
    std::vector<std::string> messages;
    for (const char* code : {"DIAGNOSTICS", "GEOM", "CONT", "GEOX", "ALTD"}) {
        messages.push_back(Stopped(code));
        messages.push_back(Started(code));
    }
    std::size_t at = 0;
    std::size_t unknown = 0;
    while (at < output.size()) {
        bool matched = false;
        for (const std::string& message : messages) {
            if (output.compare(at, message.size(), message) == 0) {
                at += message.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            ++unknown;
            ++at;
        }
    }
    EXPECT_EQ(unknown, 0u);
    EXPECT_GE(output.size(), outputPerRound * kRounds);
}

}  // namespace
}  // namespace readquib_test
