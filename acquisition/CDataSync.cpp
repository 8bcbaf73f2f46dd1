/*
 * Calls fdatasync on one descriptor at a fixed period from a thread of its own. Start first stops
 * any earlier thread. Stop wakes the thread through the condition variable, so it ends without
 * waiting out the period. Only the first sync error is kept, for Stop to return.
 */
#include "acquisition/CDataSync.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

bool CDataSync::Start(int nFd, std::chrono::milliseconds period)
{
    Stop();
    m_nFd = nFd;
    m_period = period;
    m_bStop = false;
    m_nError = 0;
    try {
        m_thread = std::thread(&CDataSync::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

int CDataSync::Stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }
    return m_nError.load();
}

void CDataSync::Run()
{
    std::unique_lock lock(m_mutex);
    // wait_for returns true once m_bStop is set, which ends the loop; a timeout means a sync is
    // due.
    while (!m_cond.wait_for(lock, m_period, [this] { return m_bStop; })) {
        // Unlocked during the sync so Stop can raise the flag without waiting for the disk.
        lock.unlock();
        // EINVAL: a descriptor that cannot be synced (a device); there is nothing to keep.
        if (::fdatasync(m_nFd) != 0 && errno != EINVAL && errno != EINTR) {
            int nNone = 0;
            // The compare-exchange from zero keeps only the first error; later ones are dropped.
            m_nError.compare_exchange_strong(nNone, errno);
        }
        m_nSyncs.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
    }
}
