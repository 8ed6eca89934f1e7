#pragma once

#include <QApplication>

class DesktopKeys;

// The application object of every program of the suite: it looks and answers like the
// Japanese desktop the forms were drawn for. Qt's own dialogs (print, file, font) speak
// Japanese; a control that sets no font draws in the forms' default font (FormFonts::Default);
// Enter presses the focused button and text boxes select their text on entry (DesktopKeys);
// the key that closes a dialog closes only it, and a key held down acts once, where it went
// down (BoxClosingKeys); a click or a key made while the busy lock holds the main window acts
// once it is free, in the order made (LockedInput).
class DesktopApplication : public QApplication {
public:
    DesktopApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void loadQtTranslation();

    DesktopKeys* m_keys = nullptr;  // events sent while it is made take Qt's own way
};
