#include "main/VoucherHandoff.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include "common/HandoffCsv.h"
#include "common/HandoffLockCause.h"
#include "common/HeldWrite.h"
#include "common/ProgramStart.h"
#include "common/RunBoxes.h"
#include "common/frm_ShortWait.h"
#include "main/HandoffPair.h"
#include "main/HandoffWatch.h"
#include "main/ListMessages.h"
#include "platform/Cp932Text.h"
#include "platform/FilePlace.h"
#include "platform/FolderLock.h"
#include "platform/KeptFileReplace.h"
#include "platform/MsgBox.h"
#include "platform/WinPaths.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/WhereCode.h"

namespace {

// Shipping-list columns of the eight fields.
int s_lockWaitMs = VoucherHandoff::kLockWaitMs;

constexpr int CodeCol = 8, NameCol = 2, PriceCol = 4, QtyCol = 5, UnitCol = 12, DiscountCol = 6,
              AmountCol = 7, RemarksCol = 13, GoodReturnCol = 10, BadReturnCol = 11;

QString field(const GridRowData& row, int col) {
    const auto& v = row.number(col);
    return v ? v->toText() : row.text(col);
}

QString netQuantity(const GridRowData& row) {
    const auto& q = row.number(QtyCol);
    if (!q) return row.text(QtyCol);
    DecimalQty net = *q;
    for (int c : {GoodReturnCol, BadReturnCol})
        if (const auto& r = row.number(c)) net = net - *r;
    return net.toText();
}

}  // namespace

QList<QStringList> VoucherHandoff::lines(const std::vector<GridRowData>& rows,
                                         const QStringList& titles) {
    QList<QStringList> out;
    out.reserve(static_cast<qsizetype>(rows.size()) + 1);
    out.append({titles.value(CodeCol), titles.value(NameCol), titles.value(PriceCol),
                titles.value(QtyCol), titles.value(UnitCol), titles.value(DiscountCol),
                QStringLiteral("合計(税込)"), titles.value(RemarksCol)});
    for (const GridRowData& row : rows)
        out.append({row.text(CodeCol), row.text(NameCol), field(row, PriceCol), netQuantity(row),
                    row.text(UnitCol), field(row, DiscountCol), field(row, AmountCol),
                    row.text(RemarksCol)});
    return out;
}

std::optional<HandoffCustomer> VoucherHandoff::customerBlock(DBCtl& db, const QString& code,
                                                             const QString& staff, int* error) {
    TBKokyaku& t = db.TblKokyaku_w();
    // Read without the data store's own box: a row that cannot be read is told by the caller,
    // in words that name the cause, and stops the hand-off.
    const bool shown = db.DBErrorMsgFlg();
    db.setDBErrorMsgFlg(false);
    const DBResult n = t.SelectTB(whereCode(code));
    db.setDBErrorMsgFlg(shown);
    if (n < 0) {
        if (error) *error = db.DBErrorNo().toInt();
        t.DataClear();
        return std::nullopt;
    }
    const bool found = n > 0;
    HandoffCustomer c{code,
                      found ? t.rec_Name(n) : QString(),
                      found ? t.rec_Zip(n) : QString(),
                      found ? t.rec_Address(n) : QString(),
                      found ? t.rec_Tel(n) : QString(),
                      found ? t.rec_Fax(n) : QString(),
                      staff};
    t.DataClear();
    return c;
}

void VoucherHandoff::customerUnread(const DBCtl& db, const QString& code, int error) {
    const QString crlf = QStringLiteral("\r\n");
    const QString customer = QStringLiteral("得意先 「 ") + code + QStringLiteral(" 」 を ");
    const QString nothing = QStringLiteral(" 伝票 に 何も 渡していません。");
    if (HeldWrite::causeOf(db, error) == HeldWrite::Cause::InUse) {
        // The line before already gives the cause: this one reads on from it.
        MsgBox(HeldWrite::inUseLine() + crlf + customer + QStringLiteral("読めず、") + nothing +
                   QStringLiteral("　　　") + crlf + crlf +
                   QStringLiteral("　しばらくしてから、 再度、印刷して下さい。"),
               vbOKOnly | vbExclamation, Title());
        return;
    }
    MsgBox(customer + QStringLiteral("読めなかったため、") + nothing + QStringLiteral("　　　") +
               crlf + crlf + QStringLiteral("　") + db.DBErrorText(),
           vbOKOnly | vbCritical, Title());
}

c_RptIniFileIO::Customer VoucherHandoff::asIniBlock(const HandoffCustomer& c) {
    return {c.code, c.company, c.zip, c.address, c.tel, c.fax, c.staff};
}

bool VoucherHandoff::storeCustomer(c_RptIniFileIO& ini, const HandoffCustomer& c) {
    const bool changed = ini.YouCode() != c.code;
    // One rewrite: a value the file cannot hold leaves the previous customer whole, never
    // the new code and address under the previous name.
    return ini.setCustomer(asIniBlock(c), changed);
}

bool VoucherHandoff::writeCustomer(DBCtl& db, c_RptIniFileIO& ini, const QString& code,
                                   const QString& staff, HandoffCustomer* handed) {
    const auto c = customerBlock(db, code, staff);
    if (!c) return false;
    if (handed) *handed = *c;
    return storeCustomer(ini, *c);
}

QString VoucherHandoff::notStoredReason(const c_RptIniFileIO& ini, const HandoffCustomer& c) {
    const QString file = WinPaths::nativePath(ini.fileName());
    const QString bad = ini.unstorableChar(c.fields());
    if (!bad.isEmpty())
        return QStringLiteral("「 %1 」 は 「%2」 に 書けない 文字 です。").arg(bad, file);
    if (const QString why = FilePlace::whyNotWritable(file); !why.isEmpty()) return why;
    // What only the write itself found out: a full disk, the size limit, a file in use.
    if (const QString why = IniFile::whyNotWritten(file); !why.isEmpty()) return why;
    return QStringLiteral("「") + file + QStringLiteral("」 に 書き込めませんでした。");
}

void VoucherHandoff::customerNotStored(const c_RptIniFileIO& ini, const HandoffCustomer& c) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("得意先 「 ") + c.code + QStringLiteral(" ") + c.company +
               QStringLiteral(" 」 を 印刷設定 に 保存できませんでした。　　　") + crlf + crlf +
               QStringLiteral("　") + notStoredReason(ini, c) + crlf + crlf +
               QStringLiteral("　伝票 には この 得意先 を 表示しますが、") + crlf +
               QStringLiteral("　書き込めるように なるまで 印刷 は できません。"),
           vbOKOnly | vbExclamation, Title());
}

void VoucherHandoff::customerNotHanded(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                                       const QString& badChar) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("得意先 「 ") + c.code + QStringLiteral(" ") + c.company +
               QStringLiteral(" 」 を 伝票 に 渡せませんでした。　　　") + crlf + crlf +
               QStringLiteral("　") + notStoredReason(ini, c) + crlf +
               QStringLiteral("　「 %1 」 は 出荷情報 の ファイル にも 書けない 文字 です。")
                   .arg(badChar) +
               crlf + crlf + QStringLiteral("　伝票 は 起動しません。"),
           vbOKOnly | vbCritical, Title());
}

void VoucherHandoff::customerLineBreak(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                                       const QString& key) {
    static const QMap<QString, QString> shown = {
        {QStringLiteral("YouCode"), QStringLiteral("コード")},
        {QStringLiteral("YouCompany"), QStringLiteral("名称")},
        {QStringLiteral("YouPos"), QStringLiteral("郵便番号")},
        {QStringLiteral("YouAddress"), QStringLiteral("住所")},
        {QStringLiteral("YouTel"), QStringLiteral("電話番号")},
        {QStringLiteral("YouFax"), QStringLiteral("ＦＡＸ番号")},
        {QStringLiteral("MyTan"), QStringLiteral("担当者")},
    };
    const QString crlf = QStringLiteral("\r\n");
    const QString file = WinPaths::nativePath(ini.fileName());
    MsgBox(QStringLiteral("得意先 「 ") + c.code + QStringLiteral(" ") + c.company +
               QStringLiteral(" 」 を 伝票 に 渡せませんでした。　　　") + crlf + crlf +
               QStringLiteral("　「") + shown.value(key, key) + QStringLiteral("」 （ ") + key +
               QStringLiteral(" ） に 改行 が あります。") + crlf +
               QStringLiteral("　印刷設定 「") + file +
               QStringLiteral("」 の 値 には 改行 を 書けません。") + crlf + crlf +
               QStringLiteral("　【基本情報 登録】 で 改行 の ない 値 に 直してから、") + crlf +
               QStringLiteral("　再度、印刷して下さい。 伝票 は 起動しません。"),
           vbOKOnly | vbCritical, Title());
}

const QString& VoucherHandoff::Title() {
    static const QString s = QStringLiteral(" 「伝票」 印刷");
    return s;
}

VoucherHandoff::Outcome VoucherHandoff::refusal(bool emptyList, const QString& customer,
                                                const QString& customerTitle) {
    if (emptyList) {
        ListMessages::NothingToPrint(Title());
        return Outcome::EmptyList;
    }
    if (!customer.isEmpty()) return Outcome::Started;
    const QString t = customerTitle;
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("「 ") + t + QStringLiteral(" 」 が 指定されていません。") + crlf + crlf +
               QStringLiteral("　「伝票」 印刷 の場合は、 \"（すべて）\" ではなく") + crlf +
               QStringLiteral("　特定の 「 ") + t + QStringLiteral(" 」 を 指定して下さい。") +
               crlf + crlf + QStringLiteral("　特定の 「 ") + t +
               QStringLiteral(" 」 を 指定して、検索（表示）した後に　　　") + crlf +
               QStringLiteral("　再度、印刷して下さい。"),
           vbOKOnly | vbCritical, Title());
    return Outcome::NoCustomer;
}

// The file's first line holds the titles, so line n + 1 is the grid row n the user sees.
QString VoucherHandoff::shownRow(int fileLine) {
    return fileLine > 1 ? QStringLiteral("%1 行目の").arg(fileLine - 1)
                        : QStringLiteral("見出し の");
}

void VoucherHandoff::notWritten(const QString& path, const HandoffCsv::WriteResult& w) {
    const QString crlf = QStringLiteral("\r\n");
    // A disk that refused the write (full, a quota, a size limit, an I/O error) opens the box
    // with its cause, and the box ends with what to do before printing again.
    if (const HeldWrite::Cause cause = HeldWrite::causeOfSystemError(w.error, w.sizeLimited);
        w.status == HandoffCsv::WriteStatus::WriteFailed && cause != HeldWrite::Cause::None) {
        MsgBox(HeldWrite::causeLine(cause, QFileInfo(path).absolutePath(), w.error,
                                    QStringLiteral("ファイル")) +
                   crlf + QStringLiteral("「") + path +
                   QStringLiteral("」 を 書き込めませんでした。") + crlf + crlf +
                   QStringLiteral("　") + HeldWrite::remedy(cause) +
                   QStringLiteral("再度、印刷して下さい。"),
               vbOKOnly | vbCritical, Title());
        return;
    }
    const QString text = w.status == HandoffCsv::WriteStatus::Unencodable
                             ? shownRow(w.line) + QStringLiteral(" 「 ") + w.detail +
                                   QStringLiteral(" 」 は 伝票 に 渡せない 文字 です。")
                             : QStringLiteral("「") + path +
                                   QStringLiteral("」 を 書き込めませんでした。") + crlf + w.detail;
    MsgBox(text, vbOKOnly | vbCritical, Title());
}

// The file that cannot be read is named, not the hand-off file, which may well be written.
void VoucherHandoff::earlierUnread(const QString& why) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(why + crlf + crlf +
               QStringLiteral("　前回 の 出荷情報 を 読めないため、 伝票 に 何も 渡していません。"),
           vbOKOnly | vbCritical, Title());
}

// Empty when the hand-off file may be written, else why not; asked before anything is stored.
QString VoucherHandoff::unwritable(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const bool folderWritable = QFileInfo(folder).isDir() && FilePlace::mayWrite(folder);
    // A read-only file is named as such; a folder that takes no file, missing or read-only,
    // keeps the hand-off's own words.
    if (folderWritable || FilePlace::isReadOnly(path)) return FilePlace::whyNotWritable(path);
    return QStringLiteral("「") + folder + QStringLiteral("」 フォルダ に 書き込めません。");
}

VoucherHandoff::Outcome VoucherHandoff::handOff(DBCtl& db, c_RptIniFileIO& ini,
                                                const QString& orvPath,
                                                const std::vector<GridRowData>& rows,
                                                const QStringList& titles, const QString& customer,
                                                const QString& staff) {
    const QString path = WinPaths::nativePath(orvPath + QStringLiteral("\\Ini\\FileCsv.csv"));
    QList<QStringList> fileLines = lines(rows, titles);
    // Every line must reach the voucher as it is, or nothing is stored at all.
    if (const auto w = HandoffCsv::encodeLines(fileLines); !w.ok()) {
        notWritten(path, w);
        return Outcome::NotWritten;
    }
    if (const QString why = unwritable(path); !why.isEmpty()) {
        notWritten(path, {HandoffCsv::WriteStatus::WriteFailed, 0, why});
        return Outcome::NotWritten;
    }
    // An Invoxa that may not start would leave a hand-off nobody reads in place of the earlier.
    if (!ProgramStart::MayStart(QStringLiteral("Invoxa"), Title())) return Outcome::NotStarted;
    // The customer is read before anything is written: a row that cannot be read (another
    // program holds the data file past the wait) leaves the earlier hand-off whole.
    int error = 0;
    const auto read = customerBlock(db, customer, staff, &error);
    if (!read) {
        customerUnread(db, customer, error);
        return Outcome::NotRead;
    }
    const HandoffCustomer& handed = *read;
    // A line break (stored by another program) fits no ini value, and the file would carry it
    // as a blank: the value is refused whole, never changed.
    if (const QString key = c_RptIniFileIO::lineBreakKey(asIniBlock(handed)); !key.isEmpty()) {
        customerLineBreak(ini, handed, key);
        return Outcome::NotWritten;
    }
    // No box may wait for the user while the lock is held: another station's hand-off would
    // wait for it. They show once it is let go.
    RunBoxes boxes;
    const Outcome outcome = writeAndStart(ini, handed, path, fileLines);
    boxes.committed();
    return outcome;
}

// Puts the earlier pair back after a failed hand-off; one that cannot be put back is told.
void VoucherHandoff::putBack(const QString& path, const QString& iniPath,
                             const HandoffPair& earlier) {
    QString why;
    if (HandoffPair::putBack(path, iniPath, earlier, nullptr, &why)) return;
    MsgBox(QStringLiteral("前回 の 出荷情報 に 戻せませんでした。") + QStringLiteral("\r\n") + why,
           vbOKOnly | vbCritical, Title());
}

void VoucherHandoff::setLockWaitMs(int ms) { s_lockWaitMs = ms < 0 ? kLockWaitMs : ms; }

void VoucherHandoff::inUse(const QString& cause) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(cause + QStringLiteral("　　　") + crlf + QStringLiteral("伝票 に 渡せませんでした。") +
               crlf + crlf + QStringLiteral("　何も 書き込んでいません。 しばらくしてから、") +
               crlf + QStringLiteral("　再度、印刷して下さい。"),
           vbOKOnly | vbExclamation, Title());
}

// Waits for the folder's lock, the wait box showing while another holds it.
FolderLock::Result VoucherHandoff::takeTurn(FolderLock& lock, const QString& folder) {
    const FolderLock::Result first = lock.take(folder, FolderLock::Mode::Exclusive, 0);
    if (first != FolderLock::Result::Busy || s_lockWaitMs <= 0) return first;
    const bool shown = frm_ShortWait::Loaded() == nullptr;
    if (shown) {
        frm_ShortWait::Show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const FolderLock::Result result = lock.take(folder, FolderLock::Mode::Exclusive, s_lockWaitMs);
    if (shown) frm_ShortWait::Unload();
    return result;
}

VoucherHandoff::Outcome VoucherHandoff::writeAndStart(c_RptIniFileIO& ini,
                                                      const HandoffCustomer& handed,
                                                      const QString& path,
                                                      QList<QStringList>& fileLines) {
    const QString folder = QFileInfo(path).absolutePath();
    FolderLock lock;
    switch (takeTurn(lock, folder)) {
        case FolderLock::Result::Taken:
            break;
        case FolderLock::Result::Busy:
            // Named while it still holds: the box shows once this hand-off has let go.
            inUse(HandoffLockCause::now(folder));
            return Outcome::InUse;
        case FolderLock::Result::Quit:  // on the way out: nothing written, nothing to tell
            return Outcome::NotWritten;
        case FolderLock::Result::NoFolder:
            notWritten(path, {HandoffCsv::WriteStatus::WriteFailed, 0, unwritable(path)});
            return Outcome::NotWritten;
        case FolderLock::Result::Failed:
            notWritten(path, {HandoffCsv::WriteStatus::WriteFailed, 0, lock.errorText()});
            return Outcome::NotWritten;
    }
    // The program may have gone while this waited (for the data file, for the lock): nothing
    // is written for one that cannot start.
    if (!ProgramStart::MayStart(QStringLiteral("Invoxa"), Title())) return Outcome::NotStarted;
    const QString iniPath = WinPaths::nativePath(ini.fileName());
    // The pair this one replaces, put back whenever no Invoxa reads the new one.
    QString unread;
    const HandoffPair earlier = HandoffPair::read(path, iniPath, &unread);
    // An earlier file that cannot be read could not be put back: nothing is written.
    if (!unread.isEmpty()) {
        earlierUnread(unread);
        return Outcome::NotWritten;
    }
    bool stored = false;
    if (!writePair(ini, handed, path, fileLines, &stored)) {
        putBack(path, iniPath, earlier);
        return Outcome::NotWritten;
    }
    if (!stored) customerNotStored(ini, handed);
    const HandoffPair written = HandoffPair::read(path, iniPath);
    // The started Invoxa inherits the hold and lets it go once it has read the pair; one that
    // fails to start, or ends before reading, lets it go with its end.
    const int inherited = lock.inheritable();
    if (inherited < 0) {
        putBack(path, iniPath, earlier);
        notWritten(path, {HandoffCsv::WriteStatus::WriteFailed, 0,
                          QStringLiteral("「%1」 フォルダ の ロック を 渡せません。").arg(folder)});
        return Outcome::NotStarted;
    }
    // A start that fails puts the earlier pair back and lets the hold go before its box.
    auto launch =
        ProgramStart::Launch(QStringLiteral("Invoxa"), Title(),
                             {{FolderLock::environmentName(), QByteArray::number(inherited)}}, [&] {
                                 ::close(inherited);
                                 putBack(path, iniPath, earlier);
                                 lock.release();
                             });
    if (!launch) return Outcome::NotStarted;
    ::close(inherited);
    lock.leave();
    // Watched without holding the window, until it has read the pair or ended.
    HandoffWatch::watch(std::move(launch), ProgramStart::PathOf(QStringLiteral("Invoxa")), path,
                        iniPath, earlier, written, Title());
    return Outcome::Started;
}

bool VoucherHandoff::writePair(c_RptIniFileIO& ini, const HandoffCustomer& handed,
                               const QString& path, QList<QStringList>& fileLines, bool* stored) {
    // A customer the ini will not take travels in the file.
    *stored = iniTakes(ini, handed);
    if (!*stored && !carry(ini, handed, fileLines)) return false;
    // The new lines are written whole beside the file first: lines that cannot be written
    // leave both files as they were.
    KeptFileReplace newLines;
    if (!stage(newLines, path, fileLines)) return false;
    // Then one file at a time, so that a kill at any step never leaves one hand-off's lines
    // beside another's customer: the old lines go (an empty file: nothing to print), then the
    // customer, then the new lines.
    if (const auto w = HandoffCsv::write(path, {}); !w.ok()) {
        notWritten(path, w);
        return false;
    }
    if (*stored && !storeCustomer(ini, handed)) {
        // Refused for a reason not seen beforehand: the lines carry the customer, or Invoxa
        // would show the previous one.
        *stored = false;
        if (!carry(ini, handed, fileLines) || !stage(newLines, path, fileLines)) return false;
    }
    if (const auto w = HandoffCsv::commit(newLines); !w.ok()) {
        notWritten(path, w);
        return false;
    }
    return true;
}

bool VoucherHandoff::stage(KeptFileReplace& replace, const QString& path,
                           const QList<QStringList>& fileLines) {
    const auto w = HandoffCsv::stage(replace, path, fileLines);
    if (!w.ok()) notWritten(path, w);
    return w.ok();
}

bool VoucherHandoff::iniTakes(const c_RptIniFileIO& ini, const HandoffCustomer& c) {
    const QString file = WinPaths::nativePath(ini.fileName());
    const QString folder = QFileInfo(file).absolutePath();
    return ini.unstorableChar(c.fields()).isEmpty() && FilePlace::whyNotWritable(file).isEmpty() &&
           QFileInfo(folder).isDir();
}

bool VoucherHandoff::carry(const c_RptIniFileIO& ini, const HandoffCustomer& c,
                           QList<QStringList>& fileLines) {
    // Invoxa takes the customer from the file then; without it, it would show the last one.
    QString bad;
    if (!Cp932Text::encode(HandoffCsv::joinLine(c.fields()), &bad)) {
        customerNotHanded(ini, c, bad);
        return false;
    }
    fileLines.append(c.fields());
    return true;
}
