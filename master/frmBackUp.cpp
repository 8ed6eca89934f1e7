/*
 * A dialog that saves the live data file to an .orv backup, loads a backup in its place, or resets
 * it from the template file. CmdOK_Click picks the action from the checked option and, for a load
 * or reset, first asks whether to save; a yes runs saveStep before loadStep or initStep. Saving
 * and loading take their file from frm_DirFile, whose static fields carry the choice back.
 * closeDatabase rolls back, closes and releases the shared connection before any copy, and clears
 * g_Cancel. Failures go through errorPath with a reason from one of the *Reason helpers; a success
 * records the folder and name and closes the dialog with accept.
 */
#include "master/frmBackUp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cerrno>

#include "common/FolderRefusal.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "common/HeldWrite.h"
#include "common/SchemaFaultText.h"
#include "common/ScreenPlace.h"
#include "common/frm_DirFile.h"
#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/LockHolder.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/WinPaths.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbFileReplace.h"

namespace {

// Set into frm_DirFile::g_Syori before each chooser opens, for both saving and reading.
const QString kBackUp = QStringLiteral("バックアップ");
// The file panel's green: the radio buttons take it when idle and again on losing focus, so they
// blend into the panel drawn behind them.
const QColor kPanel(192, 255, 192);

// The label is parented to `parent`, which owns it; callers keep the pointer only when they change
// the label later.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at);
    return l;
}

void setBackground(QWidget* w, const QColor& colour) {
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
}

}  // namespace

// m_db is held by reference, so the reset in closeDatabase empties the caller's own holder, not a
// copy.
frmBackUp::frmBackUp(std::unique_ptr<DBCtl>& db, c_IniFileIO* sysIni, c_ListIniFileIO* listIni,
                     QWidget* parent)
    : QDialog(parent), m_db(db), m_sysIni(sysIni), m_listIni(listIni) {
    setObjectName(QStringLiteral("frmBackUp"));
    setFont(FormFonts::Default());
    setWindowTitle(QStringLiteral(" ファイル管理　（情報の保存・読込）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(602, 468);  // 9030 x 7020 twips
    buildControls();
    // Starts true on every construction; only closeDatabase and errorPath set it false, so a
    // dialog left by 戻る keeps it true.
    g_Cancel = true;
    // A blank or missing name shows the new-creation text; otherwise ".orv" is appended, e.g.
    // "data" shows as "data.orv".
    const QString last = m_listIni ? m_listIni->BackFileName() : QString();
    lblNowFileName->setText(last.trimmed().isEmpty() ? QStringLiteral("（ 新規作成 ）")
                                                     : last + QStringLiteral(".orv"));
    paintIdle();
    ScreenPlace::Centre(this);
}

void frmBackUp::buildControls() {
    auto* band = label(this, "lblTitle_Back", QString(), QRect(12, 10, 578, 40));
    band->setFrameShape(QFrame::Box);
    setBackground(band, QColor(255, 255, 128));
    lblTitle =
        label(this, "lblTitle", QStringLiteral("ファイル管理 （情報の保存・読込） を行います。"),
              QRect(60, 16, 520, 28));
    const QString explain[4] = {
        QStringLiteral("システムの全ての情報"),
        QStringLiteral("・ 【基本情報 登録】 の マスタ情報"),
        QStringLiteral("・ 【 ミルカＱＺ 】　の 入出荷／在庫 情報"),
        QStringLiteral("を ファイルに保存します。　又　保存したファイルの情報を読み込みます。")};
    for (int i = 0; i < 4; ++i) {
        lblSetumei[i] = new QLabel(explain[i], this);
        lblSetumei[i]->setObjectName(QStringLiteral("lblSetumei_%1").arg(i));
        lblSetumei[i]->setGeometry(i == 0 || i == 3 ? 24 : 48, 58 + i * 20, 550, 20);
    }
    // Created before the radio buttons, so as an earlier sibling it is stacked beneath them and
    // acts as their backdrop.
    lblFile = label(this, "lblFile", QString(), QRect(12, 142, 578, 220));
    lblFile->setFrameShape(QFrame::Panel);
    setBackground(lblFile, kPanel);
    optSave =
        new QRadioButton(QStringLiteral(" 現在使用している情報をファイルに保存します。"), this);
    optSave->setObjectName(QStringLiteral("optSave"));
    optSave->setGeometry(24, 150, 400, 26);
    label(this, "lblSave_Setumei", QStringLiteral("（ 情報の保存 ）"), QRect(430, 150, 150, 26));
    optRead =
        new QRadioButton(QStringLiteral(" 保存しているファイルから情報を読み込みます。"), this);
    optRead->setObjectName(QStringLiteral("optRead"));
    optRead->setGeometry(24, 190, 400, 26);
    label(this, "lblRead_Setumei_0", QStringLiteral("（ 情報の読込 ）"), QRect(430, 190, 150, 26));
    label(this, "lblRead_Setumei_1",
          QStringLiteral("現在使用している情報を、ファイルの情報に置き換えます。"),
          QRect(48, 216, 520, 20));
    label(this, "lblRead_Setumei_2",
          QStringLiteral(" ※ 読込の前に、現在使用している情報を ファイルに保存して下さい。"),
          QRect(48, 236, 520, 20));
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("fraFile2"));
    divider->setFrameShape(QFrame::HLine);
    divider->setGeometry(24, 266, 554, 4);
    optInit = new QRadioButton(QStringLiteral(" 情報の初期化 （クリア）"), this);
    optInit->setObjectName(QStringLiteral("optInit"));
    optInit->setGeometry(24, 280, 400, 26);
    label(this, "lblInit_Setumei_0", QStringLiteral("（ 新規作成 ）"), QRect(430, 280, 150, 26));
    label(this, "lblInit_Setumei_1",
          QStringLiteral("現在使用している情報を、すべて削除します。　　※ 注意して下さい。"),
          QRect(48, 308, 520, 20));
    // Save is the default, so pressing 決定 without a choice saves without any question.
    optSave->setChecked(true);
    lblNowFile =
        label(this, "lblNowFile", QStringLiteral("前回処理ファイル名 ："), QRect(24, 372, 160, 24));
    lblNowFileName = label(this, "lblNowFileName", QString(), QRect(190, 372, 390, 24));

    // Coloured plates 8 px wider and 6 px taller on each side than the buttons placed over them,
    // framing each button in its colour.
    auto* okPlate = label(this, "lblOK", QString(), QRect(150, 404, 140, 52));
    setBackground(okPlate, QColor(255, 255, 0));
    auto* endPlate = label(this, "lblEnd", QString(), QRect(312, 404, 140, 52));
    setBackground(endPlate, QColor(224, 224, 224));
    CmdOK = new QPushButton(QStringLiteral("決定"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setToolTip(QStringLiteral("選択された処理を実行します"));
    CmdOK->setGeometry(158, 410, 124, 40);
    CmdEnd = new QPushButton(QStringLiteral("戻る"), this);
    CmdEnd->setObjectName(QStringLiteral("CmdEnd"));
    CmdEnd->setToolTip(QStringLiteral("決定せずに元の画面に戻ります"));
    CmdEnd->setGeometry(320, 410, 124, 40);
    // The five focusable controls report to eventFilter, which swaps their background as focus
    // moves.
    for (QWidget* w : std::initializer_list<QWidget*>{optSave, optRead, optInit, CmdOK, CmdEnd})
        w->installEventFilter(this);
    setTabOrder(optSave, optRead);
    setTabOrder(optRead, optInit);
    setTabOrder(optInit, CmdOK);
    setTabOrder(CmdOK, CmdEnd);
    connect(CmdOK, &QPushButton::clicked, this, &frmBackUp::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frmBackUp::CmdEnd_Click);
}

void frmBackUp::paintIdle() {
    for (QRadioButton* o : {optSave, optRead, optInit}) setBackground(o, kPanel);
    for (QPushButton* b : {CmdOK, CmdEnd}) setBackground(b, palette().color(QPalette::Window));
}

// The base class result is returned, so no focus event is swallowed; only the colour changes. A
// radio button reverts to the panel green, a button to the window colour.
bool frmBackUp::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) setBackground(w, FormStyle::FocusColour());
    if (w && event->type() == QEvent::FocusOut)
        setBackground(w,
                      qobject_cast<QRadioButton*>(w) ? kPanel : palette().color(QPalette::Window));
    return QDialog::eventFilter(watched, event);
}

// Scans are taken from the moment the dialog shows, as backToIdle turns them on again later.
void frmBackUp::showEvent(QShowEvent* event) {
    setScanning(true);
    QDialog::showEvent(event);
}

// "P" and "T" press 決定 and 戻る through click(), so they run the same slots as the mouse; any other
// data is ignored.
void frmBackUp::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}

// The path is built with backslashes and handed to WinPaths::nativePath; with no system settings
// it starts from an empty root.
QString frmBackUp::liveFile() const {
    const QString orv = m_sysIni ? m_sysIni->OrvPath() : QString();
    return WinPaths::nativePath(orv + QStringLiteral("\\db\\orvsys.mdb"));
}

QString frmBackUp::templateFile() const {
    const QString orv = m_sysIni ? m_sysIni->OrvPath() : QString();
    return WinPaths::nativePath(orv + QStringLiteral("\\db\\orvorg.mdb"));
}

// 70, 75 and 76 share one text, so saveStep compares a hint against ErrorHint(70) to test for any
// of the three.
QString frmBackUp::ErrorHint(int number) {
    switch (number) {
        case 7:
            return QStringLiteral("　　　メモリ不足です。　他のアプリケーションを終了して下さい。");
        case 52:
            return QStringLiteral("　　　デバイス（ドライブ）の準備ができていません。");
        case 61:
            return QStringLiteral("　　　空き容量が不足しています。");
        case 70:
        case 75:
        case 76:
            return QStringLiteral("　　　書き込み禁止になっています。");
        default:
            return {};
    }
}

void frmBackUp::backToIdle() {
    CmdOK->setEnabled(true);
    CmdEnd->setEnabled(true);
    CmdOK->setFocus();
    setBackground(CmdOK, FormStyle::FocusColour());
    setScanning(true);
}

// Read takes precedence over Init, and with neither checked the word is Save. answer starts as
// vbYes, so a plain save skips the question and goes straight to saveStep.
void frmBackUp::CmdOK_Click() {
    const QString word = optRead->isChecked()   ? QStringLiteral("読込")
                         : optInit->isChecked() ? QStringLiteral("初期化")
                                                : QStringLiteral("保存");
    setBackground(CmdOK, palette().color(QPalette::Window));
    setScanning(false);
    int answer = vbYes;
    const QString lost = word == u"読込"
                             ? QStringLiteral(
                                   "　　読み込むと現在使用している情報は\r\n"
                                   "　　読み込んだ情報に置き換わり、元に戻せません。")
                             : QStringLiteral(
                                   "　　初期化（クリア）すると、現在使用している情報は\r\n"
                                   "　　すべて削除され、元に戻せません。");
    // For a load or reset: Yes saves first, No goes on to the action without saving, Cancel
    // returns to the idle state.
    if (word != u"保存")
        answer = MsgBox(
            QStringLiteral("現在使用している情報を ファイルに保存しましたか？　　　\r\n\r\n") +
                lost +
                QStringLiteral("\r\n\r\n\r\n　　保存しますか？　　　（ 戻る ： キャンセル ）"),
            vbYesNoCancel | vbQuestion, QStringLiteral("保存の確認"));
    if (answer == vbCancel) {
        CmdOK->setFocus();
        setBackground(CmdOK, FormStyle::FocusColour());
        setScanning(true);
        return;
    }
    // A save that stopped, whether by cancel, refused overwrite or error, ends the click, so a
    // load or reset never follows a save that did not complete.
    if (answer == vbYes) {
        const Step saved = saveStep();
        if (saved != Step::GoOn) return;
        if (word == u"保存") {
            accept();
            return;
        }
    }
    // Reached after No, or after a save that completed.
    if (word == u"読込")
        loadStep();
    else
        initStep();
}

// Both buttons stay disabled while the chooser is open; the chooser lives in its own block so it
// is gone before the database is closed.
frmBackUp::Step frmBackUp::saveStep() {
    CmdOK->setEnabled(false);
    CmdEnd->setEnabled(false);
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = true;
    bool chosen = false;
    {
        frm_DirFile chooser(m_sysIni, m_listIni, this);
        chooser.lblTitle->setText(QStringLiteral("保存場所とファイル名を入力して下さい。"));
        chooser.setPattern(QStringLiteral("*.orv"));
        chooser.txtFileName->setText(m_listIni ? m_listIni->BackFileName() : QString());
        chosen = chooser.choose();
    }
    // An empty file name counts as a cancel; the database is still open at this point.
    if (!chosen || frm_DirFile::g_FileName.isEmpty()) {
        // Disabling 決定 moved the focus on to the options: it goes back where the user was.
        backToIdle();
        return Step::Stopped;
    }
    const QString dir = frm_DirFile::g_DirName;
    // A slash is added only when the folder lacks one: "/home/a" and "x" give "/home/a/x.orv", and
    // "/home/a/" gives the same.
    const QString target = dir + (dir.endsWith(u'/') ? QString() : QStringLiteral("/")) +
                           frm_DirFile::g_FileName + QStringLiteral(".orv");
    // Asked only when a regular file is at the target, with No as the default; any answer but Yes
    // stops before the connection is touched.
    if (QFileInfo(target).isFile() &&
        MsgBox(QStringLiteral("同じファイル名のファイルが既に存在します。　　　\r\n\r\n　上書きしま"
                              "すか？\r\n\r\n「 ") +
                   target + QStringLiteral(" 」　　　"),
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("上書きの確認")) != vbYes) {
        backToIdle();
        return Step::Stopped;
    }
    closeDatabase();
    // One committed state, checked before it is called complete: other programs may go on
    // committing meanwhile.
    bool sizeLimited = false;
    // sizeLimited reports that a size limit, not an ordinary write failure, stopped the copy.
    const EngineError err = DbBackup::save(liveFile(), target, &sizeLimited);
    if (err.isSet()) {
        // The limit, not the disk: the disk may have all the room there is.
        const QString sticky = FolderRefusal::stickyEntry(target);
        // Order matters: the size limit first and without the hint, then an I/O error, then a
        // sticky-folder refusal where the hint would say write-protected, else saveReason. E.g.
        // error 75 with a sticky entry shows the sticky line and no hint.
        if (sizeLimited)
            errorPath(err, sizeLimitReason(target), false);
        else if (err.number == DbFileReplace::fileErrorNumber(EIO, false))
            errorPath(err, ioErrorReason(target));
        else if (!sticky.isEmpty() && ErrorHint(err.number) == ErrorHint(70))
            // The folder may be written: "write-protected" would name no true cause.
            errorPath(err, sticky, false);
        else
            errorPath(err, saveReason(err, dir));
        return Step::Stopped;
    }
    // The name is stored without ".orv"; the constructor adds it back when showing the last file.
    const QString kept = rememberFile(dir, frm_DirFile::g_FileName);
    MsgBox(QStringLiteral("現在使用している情報を ファイルに保存しました。　　　\r\n\r\n「 ") +
               target + QStringLiteral(" 」　　　") + kept,
           vbOKOnly | vbInformation, QStringLiteral("保存の完了"));
    return Step::GoOn;
}

// Reading presets no file name. On cancel the buttons are enabled again and false returned;
// loadStep then restores focus.
bool frmBackUp::ReadFileSelect() {
    frm_DirFile::g_Syori = kBackUp;
    frm_DirFile::g_Write = false;
    bool chosen = false;
    {
        frm_DirFile chooser(m_sysIni, m_listIni, this);
        chooser.lblTitle->setText(QStringLiteral("読み込むファイルを選択して下さい。"));
        chooser.setPattern(QStringLiteral("*.orv"));
        chosen = chooser.choose();
    }
    if (!chosen || frm_DirFile::g_FileName.isEmpty()) {
        CmdOK->setEnabled(true);
        CmdEnd->setEnabled(true);
        return false;
    }
    return true;
}

void frmBackUp::loadStep() {
    if (!ReadFileSelect()) {
        // After a save first, 決定 was disabled and lost the focus: it takes it again.
        backToIdle();
        return;
    }
    // The chooser's full path is used as it stands rather than being rebuilt from the folder and
    // name.
    const QString source = frm_DirFile::g_FullFileName;
    // A FIFO would block the copy and a device such as /dev/zero would fill the disk: refused
    // before a byte is read.
    if (FilePlace::kindOf(source) == FilePlace::Kind::NotRegular) {
        errorPath(EngineError{DbFileReplace::fileErrorNumber(ENOENT, false),
                              QStringLiteral("'%1' is not a regular file.").arg(source)},
                  notAFileReason(source));
        return;
    }
    closeDatabase();
    // replaceLive shows its own error box; g_Cancel is already false since the database was
    // closed.
    if (!replaceLive(source)) return;
    // The keys name the file that was loaded, whatever the name box held.
    const QFileInfo loaded(source);
    // completeBaseName drops only the last suffix: "/data/x.orv" stores "/data" and "x".
    const QString kept = rememberFile(loaded.absolutePath(), loaded.completeBaseName());
    MsgBox(QStringLiteral("保存しているファイルから 情報を読み込みしました。　　　\r\n\r\n「 ") +
               source + QStringLiteral(" 」　　　") + kept,
           vbOKOnly | vbInformation, QStringLiteral("読込の完了"));
    accept();
}

// Reset has its own confirmation with No as the default, asked after any save the first question
// led to.
void frmBackUp::initStep() {
    if (MsgBox(QStringLiteral("情報を初期化（クリア）します。　　　　\r\n\r\n　よろしいですか？"),
               vbYesNo | vbQuestion | vbDefaultButton2,
               QStringLiteral("初期化（クリア）の確認")) != vbYes) {
        backToIdle();
        return;
    }
    closeDatabase();
    if (!replaceLive(templateFile())) return;
    // Empty folder and name are stored, so the next opening shows the new-creation text.
    const QString kept = rememberFile(QString(), QString());
    MsgBox(QStringLiteral("情報を初期化（クリア）しました。　　　") + kept,
           vbOKOnly | vbInformation, QStringLiteral("初期化（クリア）の完了"));
    accept();
}

// Puts `source` in place of the data file; on failure the error box says why, naming what
// differs in a file that is not this system's.
bool frmBackUp::replaceLive(const QString& source) {
    // The three outputs are filled by DbFileReplace::replace. The reason is taken in order: schema
    // mismatch, then readReason, then owner or in-use.
    bool notOwner = false;
    DbSchemaCheck::Fault foreign;
    QString failed;
    const EngineError err =
        DbFileReplace::replace(source, liveFile(), &notOwner, &foreign, &failed);
    if (!err.isSet()) return true;
    if (foreign.isSet())
        errorPath(err, foreignReason(source, foreign));
    else if (const QString read = readReason(err, source, failed); !read.isEmpty())
        errorPath(err, read);
    else
        errorPath(err, notOwner ? ownerReason() : inUseReason(err, source));
    return false;
}

// A copy that the disk stopped, or a file read that is no whole data file: which file, and why.
QString frmBackUp::readReason(const EngineError& error, const QString& source,
                              const QString& failed) const {
    const QString indent = QStringLiteral("　　　");
    const QString file = indent + QStringLiteral("「") + source + QStringLiteral("」");
    // The read side is blamed only when the failed path resolves to the same file as the source;
    // otherwise the live file's folder is named.
    if (error.number == DbFileReplace::fileErrorNumber(EIO, false)) {
        // A failed read names the file read; a failed write the folder the copy was made in.
        const bool reading =
            !failed.isEmpty() && FilePlace::target(failed) == FilePlace::target(source);
        const QString folder =
            QFileInfo(reading ? FilePlace::target(source) : FilePlace::target(liveFile()))
                .absolutePath();
        return indent +
               HeldWrite::causeLine(HeldWrite::causeOfSystemError(EIO, false), folder,
                                    error.sysErrno, QStringLiteral("ファイル")) +
               QStringLiteral("\r\n") +
               (reading ? file + QStringLiteral(" を 読み込めませんでした。")
                        : indent + QStringLiteral("「") + FilePlace::target(liveFile()) +
                              QStringLiteral("」 を 置き換えられませんでした。"));
    }
    // Error 62 with a failed path means the read ended early; without one the file itself is
    // short. An empty result lets replaceLive fall through to the owner or in-use reason.
    if (error.number == 62 && !failed.isEmpty())
        return file + QStringLiteral("は 最後まで 読めませんでした。\r\n") + indent +
               QStringLiteral("（ 読み込みが ファイルの途中で 終わりました ）");
    if (error.number == 62)
        return file + QStringLiteral("は 途中で切れていて、完全な データファイルではありません。");
    if (error.number == EngineErr::NotADatabase)
        return file + QStringLiteral("は データファイルとして 読めません。\r\n") + indent +
               QStringLiteral("（ 完全な データファイルではありません ）");
    return {};
}

QString frmBackUp::foreignReason(const QString& source, const DbSchemaCheck::Fault& fault) {
    return QStringLiteral("　　　「") + source +
           QStringLiteral("」は このシステムのデータファイルではありません。\r\n　　　") +
           SchemaFaultText::cause(fault);
}

// Keeps the folder and file name for the next time; what the completion box adds when
// OrvList.ini cannot take them (the work itself is done all the same).
QString frmBackUp::rememberFile(const QString& dir, const QString& name) {
    // Both keys are written and read back; any mismatch means OrvList.ini did not keep them.
    // Without list settings nothing is stored and no note is added.
    if (!m_listIni) return {};
    m_listIni->setBackUpPath(dir);
    m_listIni->setBackFileName(name);
    if (m_listIni->BackUpPath() == dir && m_listIni->BackFileName() == name) return {};
    return QStringLiteral(
        "\r\n\r\n　※ 保存場所とファイル名は 記録できませんでした。　　　\r\n"
        "　　（ OrvList.ini に 書き込みできません ）");
}

// g_Cancel is cleared even when no connection is held. A rollback error is swallowed, and the
// close and reset still run, so m_db is always empty afterwards.
void frmBackUp::closeDatabase() {
    g_Cancel = false;
    if (!m_db) return;
    try {
        m_db->DBRollback();
    } catch (const OrvError&) {
        // Closing below drops whatever the rollback could not.
    }
    m_db->DBClose();
    m_db.reset();
}

// The file that another program kept from the copy: the one read (`source`) or the data file.
QString frmBackUp::inUseReason(const EngineError& error, const QString& source) const {
    // A FIFO, a folder or a link where a file of the engine lies: the refusal names it.
    if (error.number == EngineErr::NotAFile)
        return QStringLiteral("　　　") +
               QString(error.description)
                   .replace(QStringLiteral("\r\n"), QStringLiteral("\r\n　　　"));
    QString file;
    QString holder;
    // Locked names `source`; InUse names the live file and, when LockHolder finds a process id
    // above zero, who holds it; other numbers give "" so callers go on.
    if (error.number == EngineErr::Locked) {
        file = source;
    } else if (error.number == EngineErr::InUse) {
        // Another station's program holds the data file open: named, so it can be ended.
        file = FilePlace::target(liveFile());
        if (const auto held = LockHolder::ofPath(file); held && held->pid > 0)
            holder = LockHolder::namedWithUser(*held);
    } else {
        return {};
    }
    return QStringLiteral("　　　「") + file + QStringLiteral("」は 他のプログラム") + holder +
           QStringLiteral("が 使用中です。");
}

// Why a save failed: the data file in use or unreadable, else, for a write refused, the folder
// the backup was to go in and who may write it (another employee's folder, remembered in the
// shared settings, is one this user may not write).
QString frmBackUp::saveReason(const EngineError& error, const QString& dir) const {
    // inUseReason gets the live target as its source, so a lock on the data file names the data
    // file. Only errors 70, 75 and 76 get further.
    const QString live = FilePlace::target(liveFile());
    if (const QString inUse = inUseReason(error, live); !inUse.isEmpty()) return inUse;
    if (error.number != 70 && error.number != 75 && error.number != 76) return {};
    struct stat st {};
    // When the live file exists but this user cannot read it, the missing right is named;
    // otherwise the folder refusal line for the chosen folder is used.
    if (::access(QFile::encodeName(live).constData(), R_OK) != 0 &&
        ::stat(QFile::encodeName(live).constData(), &st) == 0)
        if (const QString line = AccessRight::missing(live, st, AccessRight::Read); !line.isEmpty())
            return QStringLiteral("　　　") + line;
    return FolderRefusal::line(dir);
}

QString frmBackUp::sizeLimitReason(const QString& target) {
    return QStringLiteral("　　　") + HeldWrite::sizeLimitLine() + QStringLiteral("\r\n　　　「") +
           target + QStringLiteral("」 を 書き込めませんでした。");
}

// A write or sync of the backup that the disk refused (an I/O error), in the words a failed
// write of the data file gets.
QString frmBackUp::ioErrorReason(const QString& target) {
    return QStringLiteral("　　　") +
           HeldWrite::causeLine(HeldWrite::Cause::IoError, QFileInfo(target).absolutePath(), EIO,
                                QStringLiteral("ファイル")) +
           QStringLiteral("\r\n　　　「") + target + QStringLiteral("」 を 書き込めませんでした。");
}

QString frmBackUp::notAFileReason(const QString& source) {
    return QStringLiteral("　　　「") + source +
           QStringLiteral("」は 通常のファイルではありません。\r\n") +
           QStringLiteral("　　　（ パイプ ・ デバイス ・ フォルダ などは 読み込めません ）");
}

// Why a load or reset was refused: this user can neither give a new data file its owner and
// group nor write the file itself, and a file of this user's in its place would take the data
// from its owner or that group's members. Only the owner or root can then do it.
QString frmBackUp::ownerReason() const {
    // AccessRight::toWrite gives the first line; when it gives none, the fallback names the file's
    // owner.
    const QFileInfo live(FilePlace::target(liveFile()));
    const QString file = live.absoluteFilePath();
    const QString owner = AccessRight::userName(live.ownerId());
    QString why = AccessRight::toWrite(file);
    if (why.isEmpty())
        why = QStringLiteral("データファイル「") + file + QStringLiteral("」は ユーザー「") +
              owner + QStringLiteral("」の ファイルです。");
    // An owner who still cannot write is told only that; anyone else is sent to the owner or root.
    if (live.ownerId() == ::geteuid())
        return QStringLiteral("　　　") + why + QStringLiteral("\r\n") +
               QStringLiteral("　　　書き込みできないため、中止しました。");
    return QStringLiteral("　　　") + why + QStringLiteral("\r\n") +
           QStringLiteral("　　　このユーザーでは 所有者を変えずに 置き換えられないため、\r\n") +
           QStringLiteral("　　　中止しました。　「") + owner +
           QStringLiteral("」 か 管理者（root） で 実行して下さい。");
}

// The text stacks the error number, the hint (when withHint is set and one exists), the reason,
// and the closing instruction, each block separated by blank lines.
void frmBackUp::errorPath(const EngineError& error, const QString& reason, bool withHint) {
    QString text = QStringLiteral("ファイル管理 （情報の保存・読込） に失敗しました。　(Err=") +
                   QString::number(error.number) + QStringLiteral(")　　　\r\n\r\n");
    const QString hint = withHint ? ErrorHint(error.number) : QString();
    if (!hint.isEmpty()) text += hint + QStringLiteral("\r\n\r\n");
    if (!reason.isEmpty()) text += reason + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("　　　準備 ・ 確認した後に、再度、実行して下さい。");
    MsgBox(text, vbOKOnly | vbCritical,
           QStringLiteral(" ファイル管理 （ 情報の保存・読込 ） エラー"));
    g_Cancel = false;
    // The connection is still open here only when errorPath comes before closeDatabase, as for the
    // not-a-regular-file refusal; it is rolled back and closed, and g_Cancel false tells the
    // caller so.
    if (m_db && m_db->isOpen()) {
        try {
            m_db->DBRollback();
        } catch (const OrvError&) {
        }
        m_db->DBClose();
    }
    backToIdle();
}

// reject leaves g_Cancel untouched, so it stays true unless the database was closed earlier in
// this dialog.
void frmBackUp::CmdEnd_Click() {
    setScanning(false);
    reject();
}
