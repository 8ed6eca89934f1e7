/*
 * Turns a DbSchemaCheck fault into one Japanese sentence chosen by its kind, quoting table and
 * object names in 「」. Column differences also name the aspect that differs and give both values,
 * this system's first and the file's second. Kinds that name no difference give an empty string.
 */
#include "common/SchemaFaultText.h"

namespace SchemaFaultText {

namespace {

using Fault = DbSchemaCheck::Fault;
using Kind = Fault::Kind;
using Aspect = Fault::Aspect;

QString quoted(const QString& name) { return u'「' + name + u'」'; }

// Key values are positions within the primary key, with "0" meaning the column is not part of it:
// "2" reads 主キーの2番目. Position values get 番目, and any other aspect shows the value itself, or なし
// when it is empty.
QString valueText(Aspect aspect, const QString& value) {
    switch (aspect) {
        case Aspect::Key:
            return value == u"0" ? QStringLiteral("主キーではない")
                                 : QStringLiteral("主キーの") + value + QStringLiteral("番目");
        case Aspect::Position:
            return value + QStringLiteral("番目");
        default:
            return value.isEmpty() ? QStringLiteral("なし") : value;
    }
}

// Aspect::None, like any value the switch does not list, falls through to the generic 定義.
QString aspectName(Aspect aspect) {
    switch (aspect) {
        case Aspect::Type:
            return QStringLiteral("型");
        case Aspect::Collation:
            return QStringLiteral("照合順序（大文字・小文字の区別）");
        case Aspect::NotNull:
            return QStringLiteral("NOT NULL 制約");
        case Aspect::Default:
            return QStringLiteral("既定値");
        case Aspect::Key:
            return QStringLiteral("主キー");
        case Aspect::Position:
            return QStringLiteral("位置");
        case Aspect::None:
            break;
    }
    return QStringLiteral("定義");
}

// Table 在庫, column 数量, aspect Type, expected INTEGER and found TEXT give
// 表「在庫」の列「数量」の型が違います（このシステム：INTEGER、ファイル：TEXT）。
QString columnDiffers(const Fault& f) {
    return QStringLiteral("表") + quoted(f.table) + QStringLiteral("の列") + quoted(f.name) +
           QStringLiteral("の") + aspectName(f.aspect) +
           QStringLiteral("が違います（このシステム：") + valueText(f.aspect, f.expected) +
           QStringLiteral("、ファイル：") + valueText(f.aspect, f.found) + QStringLiteral("）。");
}

QString extraObject(const Fault& f) {
    // objectType is compared exactly, so any other value, "table" included, is called 表.
    const QString kind = f.objectType == u"trigger" ? QStringLiteral("トリガ")
                         : f.objectType == u"view"  ? QStringLiteral("ビュー")
                         : f.objectType == u"index" ? QStringLiteral("索引")
                                                    : QStringLiteral("表");
    return QStringLiteral("このシステムにない") + kind + quoted(f.name) +
           QStringLiteral("があります。");
}

}  // namespace

QString cause(const Fault& f) {
    switch (f.kind) {
        case Kind::NotAFile:
            return QStringLiteral("通常のファイルではありません（名前付きパイプやデバイスなど）。");
        case Kind::MissingTable:
            return QStringLiteral("表") + quoted(f.table) + QStringLiteral("がありません。");
        case Kind::MissingColumn:
            return QStringLiteral("表") + quoted(f.table) + QStringLiteral("に列") +
                   quoted(f.name) + QStringLiteral("がありません。");
        case Kind::ExtraColumn:
            return QStringLiteral("表") + quoted(f.table) +
                   QStringLiteral("にこのシステムにない列") + quoted(f.name) +
                   QStringLiteral("があります。");
        case Kind::ColumnDiffers:
            return columnDiffers(f);
        case Kind::TableDiffers:
            return QStringLiteral("表") + quoted(f.table) +
                   QStringLiteral("の定義がこのシステムのものと違います。");
        case Kind::MissingIndex:
            return QStringLiteral("索引") + quoted(f.name) + QStringLiteral("がありません。");
        case Kind::IndexDiffers:
            return QStringLiteral("索引") + quoted(f.name) +
                   QStringLiteral("の定義がこのシステムのものと違います。");
        case Kind::ExtraObject:
            return extraObject(f);
        // These kinds leave the switch and give the empty result, as does any kind the switch does
        // not list.
        case Kind::None:
        case Kind::NotADatabase:
        case Kind::Unreadable:
            break;
    }
    return {};
}

}  // namespace SchemaFaultText
