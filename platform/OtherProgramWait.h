#pragma once

#include <functional>

// A step that may wait on another program (the data file, a shared folder, the reader's device
// held by someone else) waits through here, so the program decides what its windows do meanwhile.
// The waiting code knows no window: it opens a Scope around the step and pauses through it. The
// pauses go to the Shower the program installed (which keeps its windows painted and takes the
// user's input in for later), or the thread sleeps where none is installed (tools, tests).
//
// Nested scopes are one wait: the shower begins at the first pause of the outermost scope and ends
// when that scope closes. While a pause runs, nothing may reach the store: pausing() says so, and
// work that would (a queued call) is held back with afterWait().
class OtherProgramWait {
public:
    class Shower {
    public:
        virtual ~Shower() = default;
        // The first pause of a wait; `longestMs` is the longest the waiting step may wait.
        virtual void begin(int longestMs) = 0;
        // Lets `ms` pass; returns at its end, never much later.
        virtual void pause(int ms) = 0;
        // The wait is over (the step goes on, done or failed).
        virtual void end() = 0;
    };

    // The program's shower, or nullptr for none (the thread sleeps). Not owned.
    static void install(Shower* shower);
    static Shower* installed();

    // One step that may wait, for at most `longestMs` in all.
    class Scope {
    public:
        explicit Scope(int longestMs);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Lets `ms` pass inside the innermost scope (a scope of `ms` is opened where none is).
    static void pause(int ms);

    // Whether a wait has begun (its first pause) and its scope is still open.
    static bool waiting();
    // Whether a pause is running on this thread now: work started from it would enter the store
    // while the step that waits is inside it.
    static bool pausing();

    // Runs `work` now where no wait has begun; else once the wait is over (from the event loop).
    // Returns whether it was held back.
    static bool afterWait(std::function<void()> work);
};
