/*
 * A folder and file chooser for the history and backup operations, whose results the caller reads
 * from the static g_ fields. The constructor builds the controls, fills the drive list from the
 * volume lister and shows the current folder; each showing then colours the title band, enables
 * controls by g_Syori and g_Write, and moves to the remembered folder if it can be used. A drive
 * change, a folder activation or a jump all end in showFolder, which rebuilds the folder list and
 * then the file list; clicking a file fills SelFullFileName and the name box. Confirming checks
 * the name, an existing file and read rights, asks Yes/No, and only then copies the Sel values
 * into g_DirName, g_FullFileName and g_FileName.
 */
#include "common/frm_DirFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <algorithm>

#include "common/FocusColours.h"
#include "common/FormFonts.h"
#include "common/FormStyle.h"
#include "common/ScreenPlace.h"
#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/MsgBox.h"
#include "platform/WinPaths.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {

// The two operation names that g_Syori is compared against.
const QString kRireki = QStringLiteral("履歴");
const QString kBackUp = QStringLiteral("バックアップ");
const QString kCrLf = QStringLiteral("\r\n");
// The half-width characters a file name may not hold, as the refusal lists them.
const QString kForbidden = QStringLiteral("\\/:,;*?\"<>|");

// Keeps user volumes only and drops a root already listed, so a root mounted twice shows once with
// the first entry's readiness. The list is sorted by root text, e.g. "/", "/home",
// "/run/media/u/stick".
QList<frm_DirFile::Volume> mountedVolumes() {
    QList<frm_DirFile::Volume> list;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!frm_DirFile::IsUserVolume(info.rootPath(), info.fileSystemType())) continue;
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const auto& v) { return v.root == info.rootPath(); });
        if (!known) list.append({info.rootPath(), info.isReady()});
    }
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.root < b.root; });
    return list;
}

// A function-local static, so the default holds until setVolumeLister replaces it; every dialog
// reads it once, in fillDrives at construction.
frm_DirFile::VolumeLister& volumeLister() {
    static frm_DirFile::VolumeLister lister = mountedVolumes;
    return lister;
}

// "." and ".." are refused as well, since they name the folder itself and its parent, not a file.
bool isRefusedName(const QString& name) {
    return name == u"." || name == u".." || frm_DirFile::HasRefusedChars(name);
}

// "/" between folder and name, once, also at a root.
QString joinPath(const QString& folder, const QString& name) {
    // "/" + "a" gives "/a", and "/home" + "a" gives "/home/a".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The folders in `folder`, links to folders included; what a link leads to is looked at
// itself, so a link to a device, a FIFO or a file never shows as a folder.
QStringList subfolders(const QString& folder) {
    // The filter is left wide, System entries included, and each entry is tested by its full path,
    // rather than trusting QDir's own folder filter.
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList folders;
    for (const QString& name : names)
        if (FilePlace::isFolder(joinPath(folder, name))) folders << name;
    return folders;
}

// Back to the default pointer however the handler ends.
auto waitCursor() {
    // The returned guard must be kept in a named variable, as DrvList_Change does; a discarded
    // temporary would restore the cursor at once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

}  // namespace

// Only U+0020 is stripped; full-width blanks and tabs stay. "  ab " gives "ab", and an all-blank
// name gives empty, which checkFileName reports as a missing name.
QString frm_DirFile::TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

// Control characters are found by Unicode category, so tab or newline is refused; full-width forms
// of the eleven characters are not in kForbidden and pass.
bool frm_DirFile::HasRefusedChars(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return kForbidden.contains(c) || c.category() == QChar::Other_Control;
    });
}

// Each character is separated by one blank, after an indent of full-width blanks that lines it up
// inside the box text.
QString frm_DirFile::RefusedCharsLine() {
    QStringList shown;
    for (QChar c : kForbidden) shown << QString(c);
    return QStringLiteral("　　　　　　 ") + shown.join(u' ');
}

// An empty function restores the default lister. Only dialogs built afterwards see the change,
// because fillDrives reads it at construction.
void frm_DirFile::setVolumeLister(VolumeLister lister) {
    volumeLister() = lister ? std::move(lister) : VolumeLister(mountedVolumes);
}

// The file-system type is tested first, then the path. "/run/media" is accepted before the "/run"
// exclusion is reached, so "/run/media/u/stick" is kept while "/run/user/1000" is dropped;
// "/running" is kept because `under` needs an exact match or a "/run/" prefix.
bool frm_DirFile::IsUserVolume(const QString& root, const QByteArray& fsType) {
    static const QList<QByteArray> pseudo = {
        "proc",       "sysfs",      "devtmpfs",    "devpts",     "cgroup",
        "cgroup2",    "securityfs", "pstore",      "efivarfs",   "bpf",
        "tracefs",    "debugfs",    "mqueue",      "hugetlbfs",  "configfs",
        "fusectl",    "autofs",     "binfmt_misc", "rpc_pipefs", "nsfs",
        "selinuxfs",  "rootfs",     "nfsd",        "ramfs",      "fuse.gvfsd-fuse",
        "fuse.portal"};
    if (pseudo.contains(fsType)) return false;
    const auto under = [&](const char* folder) {
        const QString f = QString::fromLatin1(folder);
        return root == f || root.startsWith(f + u'/');
    };
    if (under("/run/media")) return true;  // where removable media mount on some systems
    for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/var/run", "/var/lock", "/snap"})
        if (under(folder)) return false;
    return true;
}

// buildControls must precede fillDrives, which fills DrvList. fillDrives must precede setDirPath,
// because showFolder calls selectDriveOf over m_volumes. The results are emptied here, so a caller
// reading them after a dialog that never confirmed sees empty values.
frm_DirFile::frm_DirFile(c_IniFileIO* sysIni, c_ListIniFileIO* listIni, QWidget* parent)
    : QDialog(parent), m_sysIni(sysIni), m_listIni(listIni) {
    buildControls();
    fillDrives();
    // The lists start on the current folder, as at loading.
    setDirPath(QDir::currentPath());
    g_DirName.clear();
    g_FullFileName.clear();
    g_FileName.clear();
    ScreenPlace::Centre(this);
}

void frm_DirFile::buildControls() {
    setObjectName(QStringLiteral("frm_DirFile"));
    setFont(FormFonts::Default());
    setWindowTitle(QStringLiteral(" ファイルの保存場所"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(520, 420);

    const auto label = [this](QWidget* parent, const char* name, const QString& text,
                              QRect geometry) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    // lblTitle is a child of lblTitle_Back, so the band that Form_Activate colours paints behind
    // the title.
    lblTitle_Back = label(this, "lblTitle_Back", QString(), {0, 0, 520, 40});
    lblTitle_Back->setAutoFillBackground(true);
    lblTitle = label(lblTitle_Back, "lblTitle", QStringLiteral("タイトル"), {12, 8, 496, 24});
    lblDrv = label(this, "lblDrv", QStringLiteral("１． ドライブ"), {12, 52, 240, 20});
    lblDir =
        label(this, "lblDir", QStringLiteral("２． フォルダ （ディレクトリ）"), {12, 106, 240, 20});
    lblFile = label(this, "lblFile", QStringLiteral("３． ファイル"), {268, 52, 240, 20});
    lblFileName = label(this, "lblFileName", QStringLiteral("ファイル名"), {268, 284, 240, 20});

    DrvList = new QComboBox(this);
    DrvList->setObjectName(QStringLiteral("DrvList"));
    DrvList->setGeometry(12, 74, 240, 24);
    DirList = new QListWidget(this);
    DirList->setObjectName(QStringLiteral("DirList"));
    DirList->setGeometry(12, 128, 240, 230);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setGeometry(268, 74, 240, 200);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setGeometry(268, 306, 240, 24);

    const auto button = [this](const char* name, const QString& text, QRect geometry) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };
    cmdMyDoc = button("cmdMyDoc", QStringLiteral("My Documents"), {12, 370, 116, 36});
    cmdDeskTop = button("cmdDeskTop", QStringLiteral("デスクトップ"), {136, 370, 116, 36});
    CmdOK = button("CmdOK", QStringLiteral("決定"), {268, 370, 116, 36});
    CmdEnd = button("CmdEnd", QStringLiteral("戻る"), {392, 370, 116, 36});

    setTabOrder(DrvList, DirList);
    setTabOrder(DirList, FileList);
    setTabOrder(FileList, txtFileName);
    setTabOrder(txtFileName, cmdMyDoc);
    setTabOrder(cmdMyDoc, cmdDeskTop);
    setTabOrder(cmdDeskTop, CmdOK);
    setTabOrder(CmdOK, CmdEnd);
    FocusColours::Follow(
        this, {DrvList, DirList, FileList, txtFileName, cmdMyDoc, cmdDeskTop, CmdOK, CmdEnd});

    // activated fires only on a user choice, so setCurrentIndex calls from selectDriveOf never
    // re-enter DrvList_Change.
    connect(DrvList, &QComboBox::activated, this, [this] { DrvList_Change(); });
    // The folder is taken from the item's stored full path, not from its indented display text.
    connect(DirList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setDirPath(item->data(Qt::UserRole).toString()); });
    // Keyboard moves and a click on the already-current item both refill the name, hence two
    // connections; FileList_Click ignores a null item.
    connect(FileList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { FileList_Click(item); });
    connect(FileList, &QListWidget::itemClicked, this, &frm_DirFile::FileList_Click);
    // A double click goes through the OK button, so every check of CmdOK_Click still runs.
    connect(FileList, &QListWidget::itemDoubleClicked, this, [this] { CmdOK->click(); });
    // Without sysIni the jump gets an empty path and does nothing; Form_Activate also hides the
    // button then.
    connect(cmdMyDoc, &QPushButton::clicked, this,
            [this] { jumpTo(m_sysIni ? m_sysIni->My_DocPath() : QString()); });
    connect(cmdDeskTop, &QPushButton::clicked, this,
            [this] { jumpTo(m_sysIni ? m_sysIni->DeskTopPath() : QString()); });
    connect(CmdOK, &QPushButton::clicked, this, &frm_DirFile::CmdOK_Click);
    connect(CmdEnd, &QPushButton::clicked, this, &frm_DirFile::CmdEnd_Click);
}

// The combo's rows line up index for index with m_volumes, which DrvList_Change and selectDriveOf
// rely on. Signals are blocked while it fills.
void frm_DirFile::fillDrives() {
    m_volumes = volumeLister()();
    QSignalBlocker quiet(DrvList);
    DrvList->clear();
    for (const Volume& v : m_volumes) DrvList->addItem(v.root);
}

QString frm_DirFile::orvPath() const {
    return m_sysIni ? WinPaths::nativePath(m_sysIni->OrvPath()) : QString();
}

// Only history and backup have a remembered folder; any other g_Syori, or no list settings, gives
// empty.
QString frm_DirFile::storedFolder() const {
    if (!m_listIni) return QString();
    if (g_Syori == kRireki) return WinPaths::nativePath(m_listIni->RirekiPath());
    if (g_Syori == kBackUp) return WinPaths::nativePath(m_listIni->BackUpPath());
    return QString();
}

// Scanning is turned on before the base show, and Form_Activate runs on every showing, after the
// caller has set g_Syori and g_Write.
void frm_DirFile::showEvent(QShowEvent* event) {
    setScanning(true);
    QDialog::showEvent(event);
    Form_Activate();
}

// The band is magenta when writing and green when reading. For history the name box is never
// editable and files can be picked only when reading; for backup files can always be picked and
// the name is editable only when writing; other operations leave the enabled states as they were.
void frm_DirFile::Form_Activate() {
    FormStyle::Paint(lblTitle_Back, QPalette::Window,
                     g_Write ? QColor(255, 0, 255) : QColor(0, 255, 0));
    cmdDeskTop->setVisible(m_sysIni && !m_sysIni->DeskTopPath().isEmpty());
    cmdMyDoc->setVisible(m_sysIni && !m_sysIni->My_DocPath().isEmpty());
    if (g_Syori == kRireki) {
        FileList->setEnabled(!g_Write);
        txtFileName->setEnabled(false);
    } else if (g_Syori == kBackUp) {
        FileList->setEnabled(true);
        txtFileName->setEnabled(g_Write);
    }
    // The remembered folder of the operation, when it can still be reached; a drive that is
    // not ready is reported and the lists stay where they are. The settings are shared: a
    // folder another user chose, or the installation folder, may be one this user cannot use
    // for the work (write a file in, or read one from): then the user's home folder.
    const QString stored = storedFolder();
    // A stored folder that is missing or unusable is skipped; then the user's home folder is used
    // only when the folder already shown is itself unusable.
    if (!stored.isEmpty() && QFileInfo(stored).isDir() && usable(stored))
        jumpTo(stored);
    else if (!usable(m_dirPath) && usable(QDir::homePath()))
        jumpTo(QDir::homePath());
    // Set even when no jump happened, so confirming uses the folder currently shown.
    SelDirName = m_dirPath;
}

// AT_EACCESS checks with the effective user and groups. Writing needs write and search rights to
// create an entry; reading needs read and search. An empty folder is never usable.
bool frm_DirFile::usable(const QString& folder) {
    const int rights = g_Write ? W_OK | X_OK : R_OK | X_OK;
    return !folder.isEmpty() &&
           ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), rights, AT_EACCESS) == 0;
}

QString frm_DirFile::Drive() const { return DrvList->currentText(); }

// Only an exact root text is selected; an unlisted root changes nothing.
void frm_DirFile::setDrive(const QString& root) {
    const int index = DrvList->findText(root);
    if (index < 0) return;
    DrvList->setCurrentIndex(index);
    DrvList_Change();
}

// The guard restores the cursor on every return. The index is -1 when the list is empty. For a
// volume that is not ready or whose root has gone, a box is shown and the combo goes back to the
// volume of the folder still shown, whose lists stay unchanged.
void frm_DirFile::DrvList_Change() {
    const auto pointer = waitCursor();
    const int index = DrvList->currentIndex();
    if (index < 0 || index >= m_volumes.size()) return;
    const Volume& volume = m_volumes[index];
    if (volume.ready && QFileInfo(volume.root).isDir()) {
        setDirPath(volume.root);
        return;
    }
    MsgBox(DrvList->currentText() + QStringLiteral(" ドライブの準備ができていません。") + kCrLf +
               kCrLf + QStringLiteral("準備した後に、再度、選択して下さい。　　"),
           vbOKOnly | vbCritical, QStringLiteral("ドライブの準備エラー"));
    selectDriveOf(m_dirPath);
}

// The longest holding root wins: with "/" and "/home", "/home/u/x" picks "/home", while
// "/homework" picks only "/" because "/home/" is required as the prefix. With no match the combo
// is left as it was.
void frm_DirFile::selectDriveOf(const QString& path) {
    int best = -1;
    for (int i = 0; i < m_volumes.size(); ++i) {
        const QString& root = m_volumes[i].root;
        const bool holds =
            path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && (best < 0 || root.size() > m_volumes[best].root.size())) best = i;
    }
    if (best >= 0) DrvList->setCurrentIndex(best);
}

void frm_DirFile::jumpTo(const QString& path) {
    if (path.isEmpty()) return;
    const QString previous = m_dirPath;
    // The path is cleaned and made absolute first, so a relative path or one with ".." picks the
    // right volume.
    selectDriveOf(QDir::cleanPath(QDir(path).absolutePath()));
    const int index = DrvList->currentIndex();
    if (index >= 0 && index < m_volumes.size() && !m_volumes[index].ready) {
        DrvList_Change();  // reports the drive and puts the list back
        return;
    }
    setDirPath(path);
}

// The fallback order is the requested folder, then the installation folder, then the file-system
// root.
void frm_DirFile::setDirPath(const QString& path) {
    if (showFolder(path)) return;
    // A folder that cannot be shown: back to the installation folder.
    if (showFolder(orvPath())) return;
    showFolder(QDir::rootPath());
}

// The existence check comes before any clearing, so a refused folder leaves both lists as they
// were.
bool frm_DirFile::showFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable()) return false;
    const QString folder = QDir::cleanPath(dir.absolutePath());

    QSignalBlocker quietDirs(DirList);
    DirList->clear();
    // The path from the root down, then the folder's subfolders one level deeper.
    QStringList chain;
    // For "/home/u" the chain is "/", "/home", "/home/u" at levels 0, 1 and 2, each level indented
    // by two blanks; subfolders are added at level 3. The second break test stops the loop should
    // path() stop changing.
    for (QString p = folder;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QDir(p).isRoot() || QFileInfo(p).path() == p) break;
    }
    const auto addFolder = [this](const QString& full, int level) {
        const QString name = QDir(full).isRoot() ? full : QFileInfo(full).fileName();
        auto* item = new QListWidgetItem(QString(level * 2, u' ') + name, DirList);
        item->setData(Qt::UserRole, full);
    };
    for (int i = 0; i < chain.size(); ++i) addFolder(chain[i], i);
    // The folder itself becomes the current row; signals are blocked, so no activation fires.
    DirList->setCurrentRow(int(chain.size()) - 1);
    for (const QString& sub : subfolders(folder))
        addFolder(joinPath(folder, sub), int(chain.size()));

    m_dirPath = folder;
    selectDriveOf(folder);
    // Called directly because DirList's signals were blocked above.
    DirList_Change();
    return true;
}

void frm_DirFile::DirList_Change() {
    SelDirName = m_dirPath;
    {
        QSignalBlocker quietFiles(FileList);
        FileList->clear();
        QStringList filters;
        // "*.orv; *.txt ;" gives "*.orv" and "*.txt". A pattern of only blanks and separators
        // leaves no filters, and QDir then lists every file.
        for (const QString& p : m_pattern.split(u';', Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) filters << p.trimmed();
        // Name filters match without regard to case unless asked otherwise. A file this user
        // may not read is listed too: choosing it says whose it is, rather than hiding it.
        FileList->addItems(
            QDir(m_dirPath).entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase));
    }
    // When reading, a file picked in another folder no longer belongs to the chosen folder.
    if (!g_Write) {
        SelFullFileName.clear();
        txtFileName->clear();
    } else if (FileList->count() == 0) {
        SelFullFileName.clear();
    }
}

void frm_DirFile::setPattern(const QString& pattern) {
    m_pattern = pattern;
    // Before any folder is shown there is nothing to refresh.
    if (!m_dirPath.isEmpty()) DirList_Change();
}

QStringList frm_DirFile::FileNames() const {
    QStringList names;
    for (int i = 0; i < FileList->count(); ++i) names << FileList->item(i)->text();
    return names;
}

bool frm_DirFile::clickFile(const QString& name) {
    // MatchExactly compares case-sensitively. setCurrentItem already runs FileList_Click through
    // currentItemChanged; the direct call covers an item that was already current, which emits
    // nothing.
    const auto found = FileList->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    FileList->setCurrentItem(found.front());
    FileList_Click(found.front());
    return true;
}

void frm_DirFile::FileList_Click(QListWidgetItem* item) {
    if (!item) return;
    const QString name = item->text();
    SelFullFileName = joinPath(m_dirPath, name);
    // Only the last extension is cut: "a.b.orv" gives "a.b", and ".profile" gives an empty name,
    // which checkFileName then refuses.
    const qsizetype dot = name.lastIndexOf(u'.');
    txtFileName->setText(dot < 0 ? name : name.left(dot));
}

void frm_DirFile::CmdEnd_Click() { reject(); }

// Scanning is also turned off, matching the confirm path.
void frm_DirFile::reject() {
    g_DirName.clear();
    g_FileName.clear();
    g_FullFileName.clear();
    setScanning(false);
    QDialog::reject();
}

// g_DirName comes from SelDirName, so true also means a folder was set.
bool frm_DirFile::choose() { return exec() == QDialog::Accepted && !g_DirName.isEmpty(); }

// CmdOK_Click turns scanning off first; every way of staying turns it back on.
void frm_DirFile::stayOpen() { setScanning(true); }

// A backup's name is offered from the shared settings: one that cannot be read is why none
// was offered, and is named with its owner, group and mode.
QString frm_DirFile::unreadNameLine() const {
    // Only a backup being written takes a proposed name; an empty answer from AccessRight::toRead
    // adds no line.
    if (g_Syori != kBackUp || !g_Write || !m_listIni) return QString();
    const QString why = AccessRight::toRead(WinPaths::nativePath(m_listIni->fileName()));
    if (why.isEmpty()) return QString();
    return QStringLiteral("　前回 の ファイル名 の 記録 を 読めませんでした。") + kCrLf +
           QStringLiteral("　") + why + kCrLf + kCrLf;
}

bool frm_DirFile::checkFileName(const QString& name) {
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("「ファイル名」 が指定されていません。") + kCrLf + kCrLf +
                   unreadNameLine() +
                   QStringLiteral("ファイル名を指定した後に、再度、決定して下さい。　　　"),
               vbOKOnly | vbCritical, QStringLiteral("ファイル名 未指定エラー"));
    } else if (isRefusedName(name)) {
        MsgBox(QStringLiteral("「ファイル名」 には次の半角文字は使えません。") + kCrLf + kCrLf +
                   RefusedCharsLine() + kCrLf + kCrLf +
                   QStringLiteral("ファイル名を修正した後に、再度、決定して下さい。　　　"),
               vbOKOnly | vbCritical, QStringLiteral("ファイル名 使用文字エラー"));
    } else {
        return true;
    }
    // Focus returns to the name box only when it is enabled, which history never is.
    if (txtFileName->isEnabled()) txtFileName->setFocus();
    return false;
}

void frm_DirFile::CmdOK_Click() {
    // Scanning stays off while the boxes are up, so a scan cannot act meanwhile.
    setScanning(false);
    const QString name = TrimBlanks(txtFileName->text());
    if (!checkFileName(name)) return stayOpen();
    if (g_Syori == kRireki && g_Write) {
        const QFileInfo target(joinPath(SelDirName, name));
        // isSymLink is checked too, because a link whose target is gone makes exists() false yet
        // still holds the name.
        if (target.exists() || target.isSymLink()) {
            MsgBox(QStringLiteral("同じファイル名のファイルが既に存在します。　　　") + kCrLf +
                       kCrLf +
                       QStringLiteral(
                           "　保存先の 「フォルダ （ディレクトリ）」 を変更した後に　　　") +
                       kCrLf + QStringLiteral("　再度、決定して下さい。"),
                   vbOKOnly | vbCritical, QStringLiteral("ファイル 既存エラー"));
            return stayOpen();
        }
    }
    // Only reads are checked for rights here; the path is the file last picked.
    if (!g_Write && !mayRead(SelFullFileName)) return stayOpen();
    if (MsgBox(QStringLiteral("「決定」 します。　よろしいですか？　　　　"),
               vbYesNo | vbQuestion | vbDefaultButton1, QStringLiteral("決定の確認")) != vbYes)
        return stayOpen();
    // The results are set only after Yes; every earlier return leaves them untouched.
    g_DirName = SelDirName;
    g_FullFileName = SelFullFileName;
    g_FileName = name;
    accept();
}

bool frm_DirFile::mayRead(const QString& file) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    // An empty path or a failed stat lets the choice through, so only an existing file that lacks
    // a right is refused here.
    if (file.isEmpty() || ::stat(name.constData(), &st) != 0) return true;
    const QString why = AccessRight::missing(file, st, AccessRight::Read);
    if (why.isEmpty()) return true;
    MsgBox(why + kCrLf + kCrLf +
               QStringLiteral("読める ユーザー が 読み込むか、 読める ファイル を 選択した後に、"
                              "再度、決定して下さい。　　　"),
           vbOKOnly | vbCritical, QStringLiteral("ファイル 読込エラー"));
    return false;
}

// "P" confirms and "T" goes back through the buttons' clicks, the same path the mouse takes; other
// codes are ignored.
void frm_DirFile::BarEtc(const QString& P_Data) {
    if (P_Data == u"P")
        CmdOK->click();
    else if (P_Data == u"T")
        CmdEnd->click();
}
