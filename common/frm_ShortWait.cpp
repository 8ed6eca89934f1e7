/*
 * Keeps one short wait box per program in a guarded pointer that WaitBox's helpers load, show,
 * unload and flag, so every static call acts on that same box.
 */
#include "common/frm_ShortWait.h"

namespace {
// A function-local static, so the pointer exists before first use and reads null again once the
// box is deleted.
QPointer<WaitBox>& loadedBox() {
    static QPointer<WaitBox> box;
    return box;
}
}  // namespace

frm_ShortWait::frm_ShortWait() : WaitBox(QStringLiteral("frm_ShortWait"), 100, loadedBox()) {}

frm_ShortWait* frm_ShortWait::Show() {
    return showLoaded<frm_ShortWait>(loadedBox(), [] { return new frm_ShortWait(); });
}

frm_ShortWait* frm_ShortWait::Loaded() { return static_cast<frm_ShortWait*>(loadedBox().data()); }

void frm_ShortWait::Unload() { unloadLoaded(loadedBox()); }

void frm_ShortWait::SetWaiteEnd() { setWaiteEndOf(loadedBox()); }
