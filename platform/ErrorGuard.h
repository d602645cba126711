#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The general error report: a message box with the error's text, and the
// program goes on. Every handler boundary of ours (show and activate
// handlers, slots, hooks, timers, link events) runs its body through
// guarded(), because no exception may unwind through Qt's frames: Debian
// builds Qt Widgets and Gui without exception tables.

using GeneralErrorReport = std::function<void(const QString& text)>;

// Shows text as the general error report does (through the installed report).
void reportGeneralError(const QString& text);
// Replaces the general error report; returns the previous one.
GeneralErrorReport setGeneralErrorReport(GeneralErrorReport report);
// The text of an exception: what() as UTF-8, "Errore sconosciuto" for others.
QString errorText(const std::exception_ptr& error);

// Runs f; what it throws goes to the general error report and no further.
// True when f ended normally.
bool guarded(const std::function<void()>& f) noexcept;

// Wraps a handler so that it runs guarded: connect(b, &B::clicked, this, guard([this] { ... })).
// The handler takes all of the signal's arguments or none.
template <class F>
auto guard(F f)
{
    return [f = std::move(f)](auto&&... args) mutable {
        guarded([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

// Replaces the general error report for the current scope and keeps what it
// was given (tests).
class ScopedGeneralErrorReport {
public:
    ScopedGeneralErrorReport();
    ~ScopedGeneralErrorReport();
    ScopedGeneralErrorReport(const ScopedGeneralErrorReport&) = delete;
    ScopedGeneralErrorReport& operator=(const ScopedGeneralErrorReport&) = delete;

    QStringList reported;

private:
    GeneralErrorReport m_previous;
};
