#pragma once

// Reading a recorded list page back: the texts of one line, as a reader sees them.

#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

#include "platform/RecordingPrintDevice.h"

namespace listprint {

// The texts whose top is at y, left to right, as one text (a half-width caption prints
// character by character; this puts it together again).
inline QString lineAt(const QList<RecordingPrintDevice::Item>& page, int y) {
    QList<std::pair<int, QString>> parts;
    for (const RecordingPrintDevice::Item& i : page)
        if (i.op == RecordingPrintDevice::Op::Text && i.rect.top() == y)
            parts.append({i.rect.left(), i.text});
    std::sort(parts.begin(), parts.end());
    QString out;
    for (const auto& p : parts) out += p.second;
    return out;
}

}  // namespace listprint
