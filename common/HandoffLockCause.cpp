#include "common/HandoffLockCause.h"

#include <unistd.h>

namespace HandoffLockCause {

QString of(const std::optional<LockHolder::Holder>& holder, const QString& folder) {
    // A hold Main handed to the Invoxa it started stays listed under that Main: this program
    // waits for its own earlier hand-off.
    if (holder && holder->pid == ::getpid())
        return QStringLiteral("この 端末 の 前回 の 「伝票」 の 受け渡し が 終わっていないため、");
    if (holder && (holder->program == u"Main" || holder->program == u"Invoxa"))
        return QStringLiteral("他の 端末 の 「伝票」 の 受け渡し が 終わっていないため、");
    // A holder that cannot be seen (an ended Main's hold, now with the Invoxa it started, is
    // listed under no process) may be a hand-off as well as another program.
    if (!holder || (holder->pid <= 0 && holder->program.isEmpty()))
        return QStringLiteral(
                   "他の 端末 の 「伝票」 の 受け渡し か 他の プログラム が 「%1」 フォルダ を "
                   "ロック しているため、")
            .arg(folder);
    QString who = QStringLiteral("他の プログラム");
    if (!holder->program.isEmpty())
        who += QStringLiteral(" 「%1」 （プロセス番号 %2）").arg(holder->program).arg(holder->pid);
    else
        who += QStringLiteral(" （プロセス番号 %1）").arg(holder->pid);
    return who + QStringLiteral(" が 「%1」 フォルダ を ロック しているため、").arg(folder);
}

QString now(const QString& folder) { return of(LockHolder::ofPath(folder), folder); }

}  // namespace HandoffLockCause
