#pragma once

#include <atomic>
#include <memory>

// Our waits process events, and a handler run inside one may free the object
// whose member function is waiting (a screen frees its link, a link its
// driver). Such a function takes a LifetimeGuard on the object's Lifetime
// before its first call that can process events, and after every such call
// returns at once, touching no member, when the guard says the object is gone.
class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // The owner is going away (its destructor has begun): every guard sees it.
    void end() { *m_alive = false; }

private:
    friend class LifetimeGuard;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

class LifetimeGuard {
public:
    explicit LifetimeGuard(const Lifetime& of) : m_alive(of.m_alive) {}

    // False once the owner has begun to go away.
    bool alive() const { return *m_alive; }
    explicit operator bool() const { return alive(); }

private:
    std::shared_ptr<const std::atomic<bool>> m_alive;
};
