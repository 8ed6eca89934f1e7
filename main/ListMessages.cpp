/*
 * Shows the fixed Japanese message boxes shared by the list pages, each built from CR LF–joined
 * lines with the caller's code, caption, count or title spliced in.
 */
#include "main/ListMessages.h"

#include "platform/MsgBox.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

namespace ListMessages {

void NotRegistered(const QString& products, const QString& code) {
    // The box title is the products caption followed by the not-registered suffix, so it changes
    // with the product page's caption.
    MsgBox(QStringLiteral("入力された コード 「 ") + code + QStringLiteral(" 」 は") + CrLf +
               QStringLiteral("「") + products + QStringLiteral("」 に登録されていません。") +
               CrLf + CrLf + QStringLiteral("登録されているコードを入力して下さい。　　　"),
           vbOKOnly | vbCritical, products + QStringLiteral(" 未登録エラー"));
}

void NotApplicable(const QString& code) {
    MsgBox(QStringLiteral("入力された コード 「 ") + code + QStringLiteral(" 」 は") + CrLf +
               QStringLiteral("表示条件の") + CrLf +
               QStringLiteral("「最低在庫数未満のみ表示」 「在庫数０も表示」 に　　　") + CrLf +
               QStringLiteral("該当しませんでした。") + CrLf + CrLf +
               QStringLiteral("　 表示条件をかえて、再度、検索して下さい。　　"),
           vbOKOnly | vbExclamation, QStringLiteral(" 在庫数 非該当"));
}

int AskManyRows(int count) {
    // The answer comes back as MsgBox returned it, so callers compare it with vbYes; the count is
    // printed as given.
    return MsgBox(QStringLiteral("検索結果のデータが多いため") + CrLf +
                      QStringLiteral("表示に時間が掛かる可能性があります。　　　") + CrLf + CrLf +
                      QStringLiteral("　　　（検索結果： ") + QString::number(count) +
                      QStringLiteral(" 件）") + CrLf + CrLf +
                      QStringLiteral("表示を行っても、よろしいですか？"),
                  vbYesNo | vbQuestion, QStringLiteral("表示の確認"));
}

void NothingToPrint(const QString& title) {
    // The title names the command, e.g. the list print or the voucher hand-off.
    MsgBox(QStringLiteral("印刷する情報がありません。") + CrLf + CrLf +
               QStringLiteral("対象の情報を 検索（表示）した後に　　") + CrLf +
               QStringLiteral("再度、印刷して下さい。"),
           vbOKOnly | vbCritical, title);
}

}  // namespace ListMessages
