// Reads the inputs on worker threads and hands the records over in the
// order of the inputs, with at most a bounded number read ahead.
#ifndef READQUIB_TOOL_READER_H
#define READQUIB_TOOL_READER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Record.h"

namespace readquib_tool {

class Reader {
public:
    // `progress(done, count)` is called now and then on the taking thread
    // while it waits, once the work has taken longer than a second.
    Reader(const std::vector<Input>& inputs, int kind, bool capture, unsigned jobs,
           std::function<void(std::size_t, std::size_t)> progress);
    ~Reader();

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The record of input `index`, waiting for it; indices in order from 0.
    Record Take(std::size_t index);

    // No further inputs are read (the output has failed).
    void Stop();

private:
    void Work();

    const std::vector<Input>& inputs_;
    const int kind_;
    const bool capture_;
    std::function<void(std::size_t, std::size_t)> progress_;
    std::vector<Record> records_;
    std::vector<char> ready_;
    std::size_t run_ = 1;
    std::atomic<std::size_t> next_{0};
    std::size_t done_ = 0;
    std::size_t taken_ = 0;
    bool stopped_ = false;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::condition_variable slotFreed_;
    std::vector<std::thread> workers_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace readquib_tool

#endif
