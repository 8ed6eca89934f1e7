#include "common/DesktopApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/DesktopKeys.h"
#include "common/FormFonts.h"
#include "common/WindowWaitShower.h"
#include "platform/BoxClosingKeys.h"
#include "platform/LockedInput.h"

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {
    m_keys = new DesktopKeys(this);
    BoxClosingKeys::routeThroughApplication();
    loadQtTranslation();
    setFont(FormFonts::Default());
    // A wait on another program keeps the windows painted and takes input in for later.
    WindowWaitShower::installForProgram();
}

bool DesktopApplication::notify(QObject* receiver, QEvent* event) {
    // Input held for a locked window comes back this way, and is watched then.
    if (LockedInput::takes(receiver, event)) return true;
    if (BoxClosingKeys::drops(receiver, event)) return true;
    if (!m_keys) return QApplication::notify(receiver, event);
    return m_keys->notify(receiver, event);
}

// Whatever the system's language, the programs are Japanese. Without the translation files
// (package qt6-translations-l10n) Qt's dialogs stay English and nothing else changes.
void DesktopApplication::loadQtTranslation() {
    auto* qt = new QTranslator(this);
    if (qt->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
}
