#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QAbstractEventDispatcher;
class TCONNECTAPPA;

// The link is gone: the worker's calls are refused.
struct SearchAbandoned : std::exception {
    const char* what() const noexcept override { return "port search abandoned"; }
};

// Hands the calls of a search worker to the user-interface thread, one at a
// time, and waits for each. Shared by the link and its worker, so that
// either may go first.
class SearchSync {
public:
    explicit SearchSync(QAbstractEventDispatcher* uiDispatcher) : m_dispatcher(uiDispatcher) {}

    // Worker: runs f on the user-interface thread and waits for it; what f
    // throws comes back here. Throws SearchAbandoned once the link is gone.
    void call(const std::function<void()>& f);
    // Worker: its body has ended.
    void finish();
    // User-interface thread: runs the call that waits, if any.
    void runPending();
    bool finished() const;
    // The link is being freed: refuses every call from now on.
    void abandon();

private:
    struct Call {
        const std::function<void()>* f = nullptr;
        bool done = false;
        std::exception_ptr error;
    };
    void wakeUi();

    QAbstractEventDispatcher* m_dispatcher;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    Call* m_call = nullptr;
    bool m_finished = false;
    bool m_abandoned = false;
};

// The worker of a port search. It reaches the link, its port and the screens
// only through its SearchSync.
class tthreadRicercaSeriale {
public:
    // Created suspended; start() runs Execute on a new thread.
    static tthreadRicercaSeriale* CreateThread(TCONNECTAPPA* aowner, std::shared_ptr<SearchSync> sync);
    ~tthreadRicercaSeriale();   // waits for the body to end
    tthreadRicercaSeriale(const tthreadRicercaSeriale&) = delete;
    tthreadRicercaSeriale& operator=(const tthreadRicercaSeriale&) = delete;

    void start();
    void wait();

    bool StopRicerca = false;   // nothing reads it: the search stops on the link's own flag

    // The sync of the search the calling thread works for; null off a worker.
    static SearchSync* current();

protected:
    void Execute();   // the thread's body

private:
    tthreadRicercaSeriale(TCONNECTAPPA* aowner, std::shared_ptr<SearchSync> sync);
    TCONNECTAPPA* fowner;
    std::shared_ptr<SearchSync> m_sync;
    std::thread m_thread;
};
