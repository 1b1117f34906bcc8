// Starting, keeping and stopping the threads of the parallel calls.
#include "hash/parallel_crew.h"

#include <new>
#include <system_error>

namespace curvehash {

void runOnNewThreads(unsigned workers, WorkerJob job) {
    auto startOthersThenWork = [workers, job] {
        std::vector<std::thread> others;
        try {
            others.reserve(workers - 2);
            for (unsigned t = 2; t < workers; ++t) others.emplace_back(job, t);
        } catch (const std::system_error&) {
            // The threads that did start, and these two, do the job.
        } catch (const std::bad_alloc&) {
            // Likewise: a thread's own record could not be had.
        }
        job(1);
        for (std::thread& other : others) other.join();
    };
    std::thread first;
    if (workers > 1) {
        try {
            first = std::thread(startOthersThenWork);
        } catch (const std::system_error&) {
            // No thread to spare: this one does the job alone.
        } catch (const std::bad_alloc&) {
        }
    }
    job(0);
    if (first.joinable()) first.join();
}

ThreadCrew::~ThreadCrew() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ThreadCrew::run(unsigned workers, WorkerJob job) {
    // The threads that are missing, started while none is busy.
    try {
        if (workers > 1 && threads_.size() < workers - 1) threads_.reserve(workers - 1);
        while (threads_.size() + 1 < workers) {
            // Only this thread changes round_: the new thread waits for the next one.
            const unsigned worker = static_cast<unsigned>(threads_.size()) + 1;
            threads_.emplace_back([this, worker, seen = round_] { serve(worker, seen); });
        }
    } catch (const std::system_error&) {
        // The kept threads and this one do the job.
    } catch (const std::bad_alloc&) {
    }
    unsigned kept = static_cast<unsigned>(threads_.size());
    if (workers > 0 && kept > workers - 1) kept = workers - 1;
    {
        const std::lock_guard lock(mutex_);
        job_ = job;
        workers_ = kept + 1;
        running_ = kept;
        ++round_;
    }
    if (kept > 0) wake_.notify_all();
    job(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
}

void ThreadCrew::serve(unsigned worker, std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        if (worker >= workers_) continue;  // not needed for this job
        const WorkerJob job = job_;
        lock.unlock();
        job(worker);
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

}  // namespace curvehash
