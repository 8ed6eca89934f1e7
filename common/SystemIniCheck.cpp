/*
 * Turns the fault c_IniFileIO reports for the system ini into the start-up box. cause gives the
 * sentence tail for the fault's kind, remedy gives the step to take before starting again, and
 * Failure joins them around the file name. OrvPathOrTell asks the ini for the installation folder
 * and shows that box only when the folder comes back empty.
 */
#include "common/SystemIniCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "platform/MsgBox.h"

namespace SystemIniCheck {

namespace {

using Kind = c_IniFileIO::OrvPathFault::Kind;

const QString CrLf = QStringLiteral("\r\n");

QString whatItIs(unsigned type) {
    // Type 0 gets a fixed text naming pipes and devices; any other type is named by
    // FilePlace::kindName.
    if (type == 0) return QStringLiteral("名前付きパイプやデバイスなど");
    return FilePlace::kindName(type) + QStringLiteral("です");
}

QString whyUnreadable(int sysErrno) {
    if (sysErrno == EACCES || sysErrno == EPERM)
        return QStringLiteral("読み取りの権限がありません");
    // An errno of 0 is shown with EIO's text, so the box never shows the text for no error at all.
    return QString::fromLocal8Bit(std::strerror(sysErrno ? sysErrno : EIO));
}

QString cause(const c_IniFileIO::OrvPathFault& f) {
    switch (f.kind) {
        case Kind::Missing:
            return QStringLiteral("が見つかりません。");
        case Kind::NotRegular:
            return QStringLiteral("は通常のファイルではありません（") + whatItIs(f.type) +
                   QStringLiteral("）。");
        case Kind::Unreadable:
            return QStringLiteral("を読めません（") + whyUnreadable(f.sysErrno) +
                   QStringLiteral("）。");
        case Kind::NoKey:
            return QStringLiteral("のセクション［FileName］に キー ORVPATH がありません。");
        case Kind::EmptyValue:
            return QStringLiteral("のセクション［FileName］の キー ORVPATH が空です。");
        case Kind::LinkRefused:
            return QStringLiteral("を読み込みませんでした。") + CrLf + f.refusal;
    }
    // Reached only for a value outside the enumerators; the sentence then has no cause.
    return {};
}

QString remedy(Kind kind) {
    const QString write =
        QStringLiteral("セクション［FileName］に ORVPATH=インストールフォルダ を");
    switch (kind) {
        case Kind::Missing:
            return write + QStringLiteral("書いたファイルを置いてから、");
        case Kind::NotRegular:
            return QStringLiteral("それを移動するか削除して、") + write +
                   QStringLiteral("書いたファイルを置いてから、");
        case Kind::Unreadable:
            return QStringLiteral("読めるようにしてから、");
        case Kind::LinkRefused:
            return QStringLiteral("リンクを削除して、") + write +
                   QStringLiteral("書いたファイルを置いてから、");
        case Kind::NoKey:
        case Kind::EmptyValue:
            break;
    }
    // NoKey and EmptyValue end up here: the file is there and readable, so only the key needs
    // writing.
    return write + QStringLiteral("書いてから、");
}

}  // namespace

Message Failure(const c_IniFileIO::OrvPathFault& fault) {
    // Backslashes become slashes only in this copy for display; fault.file itself is not changed.
    const QString file = QString(fault.file).replace(u'\\', u'/');
    return {QStringLiteral("インストールフォルダが分かりません"),
            QStringLiteral("システム設定ファイル｢") + file + QStringLiteral("｣") + cause(fault) +
                CrLf +
                QStringLiteral("インストールフォルダ（データファイルのある所）が分かりません。") +
                CrLf + CrLf + remedy(fault.kind) + QStringLiteral("もう一度起動して下さい。")};
}

QString OrvPathOrTell(c_IniFileIO& ini) {
    const QString orvPath = ini.OrvPath();
    if (!orvPath.isEmpty()) return orvPath;
    const Message m = Failure(ini.orvPathFault());
    MsgBox(m.text, vbCritical | vbOKOnly, m.title);
    return {};
}

}  // namespace SystemIniCheck
