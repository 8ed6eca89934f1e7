#pragma once

// Windows open centred on the available area of their screen, wholly on it. The placing lives
// with the platform's services, which place their boxes the same way.
#include "platform/WindowPlace.h"

namespace ScreenPlace = WindowPlace;
