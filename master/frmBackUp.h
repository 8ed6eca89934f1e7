#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "common/DialogScanConsumer.h"
#include "storekeep/DbSchemaCheck.h"

class DBCtl;
struct EngineError;
class QFileInfo;
class QLabel;
class QPushButton;
class QRadioButton;
class c_IniFileIO;
class c_ListIniFileIO;

// File management: saves the whole database to a backup file, loads one back, or resets the
// data to the empty template. Before any copy it rolls back and closes the database and
// releases the program's connection; g_Cancel tells the caller afterwards whether that
// happened (false: open the database again through a new connection).
class frmBackUp : public QDialog, public DialogScanConsumer {
    Q_OBJECT
public:
    // `db` is the program's connection holder; it is emptied when the database is closed.
    frmBackUp(std::unique_ptr<DBCtl>& db, c_IniFileIO* sysIni, c_ListIniFileIO* listIni,
              QWidget* parent = nullptr);

    inline static bool g_Cancel = true;

    void BarEtc(const QString& P_Data) override;

    // The hint line the error box adds for an error number; "" when it has none.
    static QString ErrorHint(int number);

    QLabel* lblTitle = nullptr;
    QLabel* lblSetumei[4] = {};
    QLabel* lblFile = nullptr;
    QRadioButton* optSave = nullptr;
    QRadioButton* optRead = nullptr;
    QRadioButton* optInit = nullptr;
    QLabel* lblNowFile = nullptr;
    QLabel* lblNowFileName = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdEnd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Step { Done, Stopped, GoOn };

    void buildControls();
    void paintIdle();
    void CmdOK_Click();
    void CmdEnd_Click();
    Step saveStep();
    bool ReadFileSelect();
    void loadStep();
    void initStep();
    bool replaceLive(const QString& source);
    QString rememberFile(const QString& dir, const QString& name);
    void closeDatabase();
    // The error box; `reason`, when given, says more than the error number's hint.
    // `withHint` false leaves out the number's hint, which the reason contradicts.
    void errorPath(const EngineError& error, const QString& reason = QString(),
                   bool withHint = true);
    QString ownerReason() const;
    QString inUseReason(const EngineError& error, const QString& source) const;
    QString readReason(const EngineError& error, const QString& source,
                       const QString& failed) const;
    QString saveReason(const EngineError& error, const QString& dir) const;
    static QString notAFileReason(const QString& source);
    static QString foreignReason(const QString& source, const DbSchemaCheck::Fault& fault);
    static QString sizeLimitReason(const QString& target);
    static QString ioErrorReason(const QString& target);
    // Both buttons enabled again, 決定 with the focus, scans taken again.
    void backToIdle();
    QString liveFile() const;
    QString templateFile() const;

    std::unique_ptr<DBCtl>& m_db;
    c_IniFileIO* m_sysIni;
    c_ListIniFileIO* m_listIni;
};
