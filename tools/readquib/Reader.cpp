#include "Reader.h"

#include <algorithm>

#include "Platform.h"

namespace readquib_tool {

namespace {
// Results read ahead of the output at most; bounds the memory when the
// output is taken more slowly than the files are read.
constexpr std::size_t kReadAhead = 4096;
// Files a worker reads in one run at most.
constexpr std::size_t kLongestRun = 64;
// Progress is shown only when the work takes longer than this...
constexpr auto kProgressAfter = std::chrono::seconds(1);
// ...and is redrawn at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
}  // namespace

Reader::Reader(const std::vector<Input>& inputs, int kind, bool capture, unsigned jobs,
               std::function<void(std::size_t, std::size_t)> progress)
    : inputs_(inputs), kind_(kind), capture_(capture), progress_(std::move(progress)),
      records_(inputs.size()), ready_(inputs.size(), 0)
{
    const std::size_t files = records_.size();
    std::size_t workers = jobs != 0 ? jobs : UsableProcessors();
    workers = std::max<std::size_t>(1, std::min<std::size_t>(workers, files));
    // Enough runs for every worker to stay busy to the end.
    run_ = std::max<std::size_t>(1, std::min<std::size_t>(kLongestRun, files / (workers * 16)));
    for (std::size_t i = 0; i < workers && files > 0; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

Reader::~Reader()
{
    Stop();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void Reader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    next_ = records_.size();
    slotFreed_.notify_all();
}

Record Reader::Take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ready_[index]) {
        readyChanged_.wait_for(lock, kProgressEvery);
        if (progress_ && std::chrono::steady_clock::now() - start_ > kProgressAfter) {
            const std::size_t done = done_;
            lock.unlock();
            progress_(done, records_.size());
            lock.lock();
        }
    }
    Record record = std::move(records_[index]);
    records_[index] = Record();
    taken_ = index + 1;
    const bool wake = taken_ % run_ == 0 || taken_ == records_.size();
    lock.unlock();
    if (wake) {
        slotFreed_.notify_all();
    }
    return record;
}

void Reader::Work()
{
    for (;;) {
        const std::size_t first = next_.fetch_add(run_);
        if (first >= records_.size()) {
            return;
        }
        const std::size_t end = std::min(records_.size(), first + run_);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            slotFreed_.wait(lock, [&] { return stopped_ || first < taken_ + kReadAhead; });
            if (stopped_) {
                return;
            }
        }
        // Each record is written by its worker alone, and read by the
        // taker only after its ready flag has been set under the lock.
        for (std::size_t i = first; i < end; ++i) {
            records_[i] = ReadInput(inputs_[i], kind_, capture_);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::fill(ready_.begin() + static_cast<std::ptrdiff_t>(first),
                      ready_.begin() + static_cast<std::ptrdiff_t>(end), 1);
            done_ += end - first;
        }
        readyChanged_.notify_one();
    }
}

}  // namespace readquib_tool
