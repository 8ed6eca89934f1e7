#pragma once

// Main and Master share their program-wide object holder.
#include "common/AutoNew.h"
