#pragma once
// Pushes a file's written data to the disk about once a second from a thread of its own, so
// the writer's loop never waits for the disk. A power loss then costs at most the last
// second or so of a recording.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CDataSync {
public:
    CDataSync() = default;
    ~CDataSync() { Stop(); }
    CDataSync(const CDataSync&) = delete;
    CDataSync& operator=(const CDataSync&) = delete;

    // Syncs nFd every period until Stop; the descriptor must stay open until then.
    // False when the thread cannot be started (the file then goes unsynced until its end).
    bool Start(int nFd, std::chrono::milliseconds period = std::chrono::seconds(1));
    // Request, then join. Returns the system's error of a failed sync (0 none): the kernel
    // reports a failed write-back once, so it must not be lost here.
    int Stop();

    int Syncs() const { return m_nSyncs.load(std::memory_order_relaxed); }

private:
    void Run();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bStop = false;  // guarded by m_mutex
    int m_nFd = -1;
    std::chrono::milliseconds m_period{1000};
    std::atomic<int> m_nError{0};
    std::atomic<int> m_nSyncs{0};
};
