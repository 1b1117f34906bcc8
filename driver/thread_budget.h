// The threads that one run of the KAT programs may keep busy (--jobs, or
// the processors of the affinity mask), shared between the generator on the
// calling thread and the work that runs beside it.
#pragma once

#include <algorithm>
#include <atomic>

namespace kat {

class ThreadBudget {
public:
    explicit ThreadBudget(unsigned total) : total_(std::max(total, 1u)) {}

    ThreadBudget(const ThreadBudget&) = delete;
    ThreadBudget& operator=(const ThreadBudget&) = delete;

    unsigned total() const { return total_; }

    // Threads for the calling thread's own parallel work at this moment:
    // the total less those lent out, and always at least the calling one.
    unsigned available() const {
        const unsigned lent = lent_.load(std::memory_order_relaxed);
        return lent < total_ ? total_ - lent : 1;
    }

    // A thread that works beside the generators holds a Loan while it is
    // busy.
    class Loan {
    public:
        explicit Loan(ThreadBudget& budget) : budget_(budget) { budget_.lent_.fetch_add(1, std::memory_order_relaxed); }
        ~Loan() { budget_.lent_.fetch_sub(1, std::memory_order_relaxed); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

    private:
        ThreadBudget& budget_;
    };

private:
    unsigned total_;
    std::atomic<unsigned> lent_{0};
};

}  // namespace kat
