#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "common/DialogScanConsumer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class c_IniFileIO;
class c_ListIniFileIO;

// The folder and file chooser for what the programs write or read outside the database:
// history files and backups. The caller sets g_Syori and g_Write, makes the dialog, sets
// lblTitle, the file pattern and a proposed name, shows it modally and reads g_DirName
// (empty: cancelled), g_FileName and g_FullFileName afterwards.
//
// The drive list holds the mounted volumes; the folder list shows the path from the root
// down to the current folder and that folder's subfolders and links to folders (activate an
// entry to go there); the file list holds the current folder's files and links to files that
// match the pattern without regard to case. Paths use "/".
class frm_DirFile : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    // The settings objects give the jump folders, OrvPath and the remembered folders; either
    // may be null (then those are empty).
    frm_DirFile(c_IniFileIO* sysIni, c_ListIniFileIO* listIni, QWidget* parent = nullptr);

    inline static QString g_Syori;  // "履歴" or "バックアップ"
    inline static bool g_Write = false;
    inline static QString g_DirName;
    inline static QString g_FileName;
    inline static QString g_FullFileName;

    // A mounted volume as the drive list offers it.
    struct Volume {
        QString root;
        bool ready = true;
    };
    // The volumes offered; tests replace it. By default the mounted volumes without the
    // pseudo file systems.
    using VolumeLister = std::function<QList<Volume>()>;
    static void setVolumeLister(VolumeLister lister);
    // Whether a mount is one a user keeps files on (not /proc, /sys, /dev, cgroups...).
    static bool IsUserVolume(const QString& root, const QByteArray& fsType);

    void BarEtc(const QString& P_Data) override;

    // Shows the dialog modally. True only when confirmed (決定, then Yes); Esc, the close box
    // and 戻る all cancel and leave the three results empty.
    bool choose();
    // Every way of leaving without confirming empties the results first.
    void reject() override;

    // What a file name (or a part of one) may not hold: the eleven half-width characters
    // \ / : , ; * ? " < > | and control characters.
    static bool HasRefusedChars(const QString& text);
    // The line of a refusal box that lists the eleven characters.
    static QString RefusedCharsLine();
    // Text without its leading and trailing half-width blanks.
    static QString TrimBlanks(const QString& text);

    // The file list's pattern ("*.orv" until the caller sets another; ";" separates several).
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    // The folder the folder list shows; setting it runs the folder update.
    QString DirPath() const { return m_dirPath; }
    void setDirPath(const QString& path);
    // The drive list's volume; choosing one runs the drive change.
    QString Drive() const;
    void setDrive(const QString& root);
    // The file list's names, in order.
    QStringList FileNames() const;
    // Clicks the file of that name in the file list; false when it is not listed.
    bool clickFile(const QString& name);

    QLabel* lblTitle = nullptr;
    QLabel* lblTitle_Back = nullptr;
    QLabel* lblDrv = nullptr;
    QLabel* lblDir = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblFileName = nullptr;
    QComboBox* DrvList = nullptr;
    QListWidget* DirList = nullptr;
    QListWidget* FileList = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdMyDoc = nullptr;
    QPushButton* cmdDeskTop = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillDrives();
    void Form_Activate();
    void DrvList_Change();
    void DirList_Change();
    bool showFolder(const QString& path);
    void FileList_Click(QListWidgetItem* item);
    void jumpTo(const QString& path);
    void CmdOK_Click();
    void CmdEnd_Click();
    bool checkFileName(const QString& name);
    QString unreadNameLine() const;
    void stayOpen();
    void selectDriveOf(const QString& path);
    QString orvPath() const;
    QString storedFolder() const;
    // Whether this user may do the work in `folder`: make a file there when writing, else read.
    static bool usable(const QString& folder);
    // Whether this user may read the chosen `file`; else a box names it, its owner, group and
    // mode and the missing right, and the dialog stays.
    static bool mayRead(const QString& file);

    c_IniFileIO* m_sysIni;
    c_ListIniFileIO* m_listIni;
    QList<Volume> m_volumes;
    QString m_pattern = QStringLiteral("*.orv");
    QString m_dirPath;
    QString SelDirName;
    QString SelFullFileName;
};
