// The threads behind the parallel calls: started for one call and joined
// before it returns, or kept by a crew for the calls of one stream, one
// call after another.
//
// A job runs once on each of `workers` workers, numbered from 0 (the
// calling thread). Workers share their work through counters of their own,
// so a job must be done right by however many of them run: a thread that
// cannot be started is simply missing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace curvehash {

// job(worker) for one worker; a plain pointer pair, so that handing a job
// over allocates nothing.
struct WorkerJob {
    void (*call)(const void* context, unsigned worker);
    const void* context;

    template <class Job>
    static WorkerJob of(const Job& job) {
        return {[](const void* context, unsigned worker) { (*static_cast<const Job*>(context))(worker); }, &job};
    }
    void operator()(unsigned worker) const { call(context, worker); }
};

// Run job on the calling thread (worker 0) and on threads started for
// workers 1 to workers - 1, all joined before returning. Thread 1 starts the
// others: a new thread may take the processor of the thread that starts it
// for a scheduler tick (4 ms seen here), and so holds up one thread once
// instead of every thread started after it.
void runOnNewThreads(unsigned workers, WorkerJob job);

// Threads kept from one job to the next. Not to be used by several threads
// at once.
class ThreadCrew {
public:
    ThreadCrew() = default;
    ~ThreadCrew();  // stops the threads and joins them
    ThreadCrew(const ThreadCrew&) = delete;
    ThreadCrew& operator=(const ThreadCrew&) = delete;

    // Run job on the calling thread (worker 0) and on kept threads for
    // workers 1 to workers - 1, starting threads now where fewer are kept;
    // returns when every worker is done.
    void run(unsigned workers, WorkerJob job);

private:
    // Worker `worker` of every job after round `seen`, until stopping.
    void serve(unsigned worker, std::uint64_t seen);

    std::mutex mutex_;
    std::condition_variable wake_;      // a new job, or stopping
    std::condition_variable finished_;  // the last kept thread of a job is done
    std::vector<std::thread> threads_;  // threads_[i] is worker i + 1
    WorkerJob job_{};
    unsigned workers_ = 0;  // workers of the current job
    unsigned running_ = 0;  // kept threads still on it
    std::uint64_t round_ = 0;
    bool stopping_ = false;
};

}  // namespace curvehash
