#pragma once

#include <QString>

// The reader's port number in the system settings (CommPortNo, "1" to "4"): what the file
// holds now, and storing a choice with the reason when the file would not take it.
namespace PortChoice {

// The port number stored in the settings file ("" when none): as read, or as last stored.
QString Stored();

// Stores port `port` (1 to 4). "" when the file holds it afterwards, else why it does not, as
// a line for the user.
QString Store(int port);

// Why the settings file `path` could not be written, as a line for the user.
QString WhyNotWritten(const QString& path);

}  // namespace PortChoice
