#include "common/OrvApplication.h"

#include <new>

#include "common/FormLock.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/ScanDispatcher.h"

namespace {

void report(int number, const QString& description) {
    // The window is unlocked first, so the box is not left over a disabled, busy window.
    FormUnlockQuietly();
    MsgBox(QStringLiteral("Error number: ") + QString::number(number) + QLatin1Char('\r') +
               description,
           vbOKOnly | vbCritical, QCoreApplication::applicationName());
}

}  // namespace

OrvApplication::OrvApplication(int& argc, char** argv) : DesktopApplication(argc, argv) {}

bool OrvApplication::notify(QObject* receiver, QEvent* event) {
    // Counted, so that scans reach a window only from its own event loop.
    const ScanDispatcher::EventScope scope;
    return guarded([&] { return DesktopApplication::notify(receiver, event); });
}

bool OrvApplication::guarded(const std::function<bool()>& dispatch) {
    try {
        return dispatch();
    } catch (const OrvError& e) {
        report(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        report(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        report(0, QString::fromUtf8(e.what()));
    }
    return false;
}
