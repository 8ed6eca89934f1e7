#pragma once

// Master's file management worked as a user works it, for the tests of what the window shows
// after it: the dialogs are answered once they are shown.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "common/frm_DirFile.h"
#include "master/frmBackUp.h"
#include "master/frmMaster.h"

// Runs `act` on each dialog of type D once it is shown, as the user would.
template <class D>
class OnShown : public QObject {
public:
    explicit OnShown(std::function<void(D&)> act) : m_act(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ~OnShown() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<D*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, dialog, [this, dialog] {
                m_act(*dialog);
                if (dialog->isVisible()) dialog->reject();  // never left waiting for a user
            });
        }
        return false;
    }

private:
    std::function<void(D&)> m_act;
};

enum class FileOp { Save, Restore, Reset };

// The title of the box that ends `op`.
inline QString FileOpDone(FileOp op) {
    return op == FileOp::Save      ? QStringLiteral("保存の完了")
           : op == FileOp::Restore ? QStringLiteral("読込の完了")
                                   : QStringLiteral("初期化（クリア）の完了");
}

// The window's file-management button, `op` chosen and confirmed; the backup is data1.orv in
// the folder `bk` (a restore loads a copy of the data file `db` made there first). `answer`
// sets the answers of the message boxes.
inline void RunFileManagement(frmMaster& form, FileOp op, const QString& bk, const QString& db,
                              const std::function<void(const QStringList&)>& answer) {
    OnShown<frm_DirFile> chooser([bk, op](frm_DirFile& c) {
        c.setDirPath(bk);
        if (op == FileOp::Save)
            c.txtFileName->setText(QStringLiteral("data1"));
        else
            EXPECT_TRUE(c.clickFile(QStringLiteral("data1.orv")));
        c.CmdOK->click();
    });
    OnShown<frmBackUp> user([op](frmBackUp& dialog) {
        (op == FileOp::Save      ? dialog.optSave
         : op == FileOp::Restore ? dialog.optRead
                                 : dialog.optInit)
            ->setChecked(true);
        dialog.CmdOK->click();
    });
    if (op == FileOp::Restore) {
        QFile::remove(bk + QStringLiteral("/data1.orv"));
        ASSERT_TRUE(QFile::copy(db, bk + QStringLiteral("/data1.orv")));
        answer({QStringLiteral("no")});  // no save first
    } else if (op == FileOp::Reset) {
        answer({QStringLiteral("no"), QStringLiteral("yes")});
    }
    form.CmdBkUp_Click();
}
