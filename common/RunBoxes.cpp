#include "common/RunBoxes.h"

#include <exception>

namespace {
RunBoxes* s_current = nullptr;
}

RunBoxes::RunBoxes() : m_outerRun(s_current) {
    m_outer = MsgBoxSetKeeper([this](const QString& prompt, int buttons, const QString& title) {
        // A question needs its answer now; no run asks one. It goes on as it would have.
        if ((buttons & 7) != vbOKOnly) return m_outer && m_outer(prompt, buttons, title);
        keep(prompt, buttons, title, false);
        return true;
    });
    s_current = this;
}

RunBoxes::~RunBoxes() {
    if (m_ended) return;
    // No box in the middle of an exception: the boxes go with the run.
    if (std::uncaught_exceptions() > 0) m_boxes.clear();
    end(false);
}

void RunBoxes::warn(const QString& prompt, int buttons, const QString& title) {
    if (s_current)
        s_current->keep(prompt, buttons, title, true);
    else
        MsgBox(prompt, buttons, title);
}

void RunBoxes::keep(const QString& prompt, int buttons, const QString& title, bool warning) {
    m_boxes.push_back({prompt, buttons, title, warning});
}

void RunBoxes::committed() { end(true); }

void RunBoxes::rolledBack() { end(false); }

void RunBoxes::rolledBackUntold() {
    m_boxes.clear();
    end(false);
}

void RunBoxes::end(bool showWarnings) {
    if (m_ended) return;
    m_ended = true;
    MsgBoxSetKeeper(std::move(m_outer));
    s_current = m_outerRun;
    std::vector<Box> boxes = std::move(m_boxes);
    m_boxes.clear();
    for (const Box& b : boxes)
        if (showWarnings || !b.warning) MsgBox(b.prompt, b.buttons, b.title);
}
