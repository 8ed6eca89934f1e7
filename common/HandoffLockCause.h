#pragma once

#include <QString>
#include <optional>

#include "platform/LockHolder.h"

// Why the Ini folder's lock (the voucher hand-off's) was not had within the wait, as a box's
// opening words: a hand-off of this suite (Main or Invoxa) on another station or from this one
// earlier, or another program, named with its process number where it can be seen.
namespace HandoffLockCause {

// The words for `holder` (nullopt: no holder listed any more) of the lock on `folder`.
QString of(const std::optional<LockHolder::Holder>& holder, const QString& folder);
// The same for whoever holds the lock on `folder` now.
QString now(const QString& folder);

}  // namespace HandoffLockCause
