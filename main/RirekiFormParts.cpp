#include "main/RirekiFormParts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "common/FormStyle.h"

namespace RirekiFormParts {

QLabel* Label(QWidget* form, const QString& name, const QString& text) {
    auto* l = new QLabel(text, form);
    l->setObjectName(name);
    return l;
}

QLabel* TitleBand(QWidget* form, QBoxLayout* lay, const QString& text) {
    QLabel* title = Label(form, QStringLiteral("lblTitle"), text);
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
    auto* name = new QHBoxLayout;
    auto* digits = new QHBoxLayout;  // the form of the two dates, under the name
    digits->addStretch();
    for (int i = 0; i < count && i < 5; ++i) {
        parts[i] = Label(form, QStringLiteral("lblFileName_%1").arg(i), texts[i]);
        if (i < 2) name->addWidget(parts[i]);
        if (i == 2 || i == 3) digits->addWidget(parts[i]);
        if (i == 4) parts[i]->hide();  // the extension shows in lblFileNameExt
    }
    QLabel* ext = Label(form, QStringLiteral("lblFileNameExt"), QStringLiteral("拡張子"));
    name->addWidget(ext);
    name->addStretch();
    digits->addStretch();
    lay->addLayout(name);
    lay->addLayout(digits);
    return ext;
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
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*end);
    lay->addLayout(row);
}

}  // namespace RirekiFormParts
