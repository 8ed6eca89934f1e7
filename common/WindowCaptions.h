#pragma once

#include <QString>

// The main-window captions by which Main and Master find each other; byte for byte the same
// in both programs, since each refuses to start while the other's window exists.
namespace WindowCaptions {
const QString& Main();
const QString& Master();
}  // namespace WindowCaptions
