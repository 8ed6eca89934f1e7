#include "common/LabelFields.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "common/Check_Csv.h"
#include "common/LabelPlan.h"

namespace LabelFields {

bool refuses(const QLineEdit* box, const QKeyEvent* key, bool mmBox, int limit) {
    short code = KeyAsciiOf(key);
    if (code == 0) return false;  // keys that type nothing (arrows, Delete)
    if (mmBox) {
        const bool ok = (code >= '0' && code <= '9') || code == '-' || code == '.' || code == 8 ||
                        code == 3 || code == 13;
        if (!ok) return true;
    } else if (KeyChkNum(code) == 0) {
        return true;
    }
    return code != 8 && !box->hasSelectedText() && box->text().size() >= limit;
}

void paintFocus(QWidget* widget, bool in, const QColor& out) {
    const bool box = qobject_cast<QLineEdit*>(widget) != nullptr;
    QPalette p = widget->palette();
    const QColor c = in ? QColor(0, 255, 255) : out;
    p.setColor(box ? QPalette::Base : QPalette::Window, c);
    if (qobject_cast<QPushButton*>(widget)) p.setColor(QPalette::Button, c);
    widget->setPalette(p);
    widget->setAutoFillBackground(!box);
}

int storedPich(const QString& text) {
    const auto p = LabelPlan::whole(text);
    return p && *p >= 1 && *p <= 20 ? static_cast<int>(*p) : 3;
}

}  // namespace LabelFields
