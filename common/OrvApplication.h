#pragma once

#include <functional>

#include "common/DesktopApplication.h"

// The application object of Main and Master. An error that no handler caught stops at the event
// dispatch instead of ending the program: it is shown with its number and text in a critical
// box, the busy lock is released, and the event loop goes on. It also counts its event
// dispatch for the scan dispatcher (a scan reaches a window only from that window's loop).
class OrvApplication : public DesktopApplication {
public:
    OrvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `dispatch` and returns its result; an error escaping it is reported as above and
    // gives false (the event counts as not handled).
    static bool guarded(const std::function<bool()>& dispatch);
};
