/*
 * Each caption is built once, on the first call, and handed out by reference for the rest of the
 * program.
 */
#include "common/WindowCaptions.h"

namespace WindowCaptions {

const QString& Main() {
    static const QString caption =
        QStringLiteral(" ミルカＱＺ　　【 入出荷在庫管理 】　　Orvane System Co.,Ltd.");
    return caption;
}

const QString& Master() {
    static const QString caption =
        QStringLiteral(" 基本情報 登録  　【 マスタ管理 】　　Orvane System Co.,Ltd.");
    return caption;
}

}  // namespace WindowCaptions
