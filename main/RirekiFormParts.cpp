/*
 * Builds the widgets that both history save dialogs share. Each function creates its widgets as
 * children of `form`, gives them object names, and appends them to the given layout, so the call
 * order is the order from top to bottom. FileNamePicture instead places its labels by exact pixel
 * positions, taken from font metrics, inside a child widget of fixed size.
 */
#include "main/RirekiFormParts.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "common/FormStyle.h"

namespace RirekiFormParts {

// The label is parented to `form`, so it is destroyed with the form; the object name lets others
// find it by name.
QLabel* Label(QWidget* form, const QString& name, const QString& text) {
    auto* l = new QLabel(text, form);
    l->setObjectName(name);
    return l;
}

QLabel* TitleBand(QWidget* form, QBoxLayout* lay, const QString& text) {
    QLabel* title = Label(form, QStringLiteral("lblTitle"), text);
    // Without autofill the Window colour of the palette would not be painted behind the text.
    title->setAutoFillBackground(true);
    FormStyle::Paint(title, QPalette::Window, QColor(255, 0, 255));
    lay->addWidget(title);
    return title;
}

void Explanation(QWidget* form, QBoxLayout* lay, std::array<QLabel*, 4>& labels) {
    const QString lines[4] = {
        QStringLiteral("【 ミルカＱＺ 】　の 入荷／出荷 情報 から"),
        QStringLiteral("指定された期間の情報 を抜き出して、履歴ファイル に保存します。"),
        QStringLiteral("※ 履歴に保存した情報は、現在使用している情報 から"),
        QStringLiteral("　　削除されます。　　（入荷／出荷 情報 の 最適化）")};
    for (int i = 0; i < 4; ++i) {
        labels[i] = Label(form, QStringLiteral("lblRirekiSetumei_%1").arg(i), lines[i]);
        lay->addWidget(labels[i]);
    }
}

QLabel* FileNamePicture(QWidget* form, QBoxLayout* lay, QLabel** parts, int count) {
    const QString texts[5] = {
        QStringLiteral("履歴ファイル名 ： "), QStringLiteral("RRK 開始年月日 - 終了年月日 ．"),
        QStringLiteral("YYYYMMDD"), QStringLiteral("YYYYMMDD"), QStringLiteral("拡張子")};
    const QString start = QStringLiteral("開始年月日"), end = QStringLiteral("終了年月日");
    // The hints of the second line stand under the parts of the name they give the form of:
    // each date's centred under its caption, in letters small enough to fit its width; the
    // extension's (when there is a fifth label) from the extension's first character.
    auto* picture = new QWidget(form);
    const QFontMetrics fm(form->font());
    QFont small = form->font();
    // Shrinks the hint font by half a point at a time, stopping at 6 points, until "YYYYMMDD" is
    // no wider than the caption "開始年月日". If 9 points is still too wide, it tries 8.5, then 8, and
    // so on.
    while (small.pointSizeF() > 6 &&
           QFontMetrics(small).horizontalAdvance(texts[2]) > fm.horizontalAdvance(start))
        small.setPointSizeF(small.pointSizeF() - 0.5);
    const QFontMetrics hint(small);
    const int name = fm.horizontalAdvance(texts[0]);
    const int ext = name + fm.horizontalAdvance(texts[1]);
    const int line = fm.height();
    // Indices 0 and 1 are unused. For 2 and 3, each centre is the middle of its date caption
    // inside the second label. For 4, centre minus half the hint width equals `ext`, so that hint
    // starts under the extension's first character.
    const int centres[5] = {
        0, 0, name + fm.horizontalAdvance(QStringLiteral("RRK ")) + fm.horizontalAdvance(start) / 2,
        name + fm.horizontalAdvance(QStringLiteral("RRK 開始年月日 - ")) +
            fm.horizontalAdvance(end) / 2,
        ext + hint.horizontalAdvance(texts[4]) / 2};
    // `count` limits how many entries of `parts` are written; entries past it stay as the caller
    // left them.
    for (int i = 0; i < count && i < 5; ++i) {
        parts[i] = Label(picture, QStringLiteral("lblFileName_%1").arg(i), texts[i]);
        if (i < 2) {
            // The two top labels share the first row in the form's font, the second starting where
            // the first ends.
            parts[i]->setGeometry(i == 0 ? 0 : name, 0, fm.horizontalAdvance(texts[i]), line);
            continue;
        }
        parts[i]->setFont(small);
        const int w = hint.horizontalAdvance(texts[i]);
        // Hints sit one pixel below the first row.
        parts[i]->setGeometry(centres[i] - w / 2, line + 1, w, hint.height());
    }
    QLabel* extension = Label(picture, QStringLiteral("lblFileNameExt"), QStringLiteral("拡張子"));
    // The width of five full-width W characters leaves room for an extension of up to five
    // characters.
    const int extWidth = fm.horizontalAdvance(QStringLiteral("ＷＷＷＷＷ"));  // five at most
    extension->setGeometry(ext, 0, extWidth, line);
    picture->setFixedSize(ext + extWidth, line + 1 + hint.height());
    // Left alignment keeps the layout from resizing the picture, which would break the fixed
    // geometries.
    lay->addWidget(picture, 0, Qt::AlignLeft);
    return extension;
}

void Buttons(QWidget* form, QBoxLayout* lay, const QString& okTip, QPushButton** ok,
             QPushButton** end) {
    auto* row = new QHBoxLayout;
    *ok = new QPushButton(QStringLiteral("決定"), form);
    (*ok)->setObjectName(QStringLiteral("CmdOK"));
    (*ok)->setToolTip(okTip);
    *end = new QPushButton(QStringLiteral("戻る"), form);
    (*end)->setObjectName(QStringLiteral("CmdEnd"));
    (*end)->setToolTip(QStringLiteral("決定せずに元の画面に戻ります"));
    // The stretch pushes both buttons to the right, with OK before Back.
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*end);
    lay->addLayout(row);
}

}  // namespace RirekiFormParts
