#pragma once

#include <QString>
#include <memory>

#include "master/HanLinks.h"
#include "master/MasterPage.h"

class DBCtl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SpreadGrid;

// Page 1 of Master: the bill of materials around one chosen source product, in two views
// (0: what the source is made of, 1: what it is part of). Products are linked by scanning or
// typing their codes, quantities are edited in the grid and saved by the update, links are
// removed by the delete. The work without widgets is HanLinks.
class HanPage : public MasterPage {
    Q_OBJECT
public:
    explicit HanPage(frmMaster& shell);
    ~HanPage() override;

    // ----- the shell's side -----
    void LoadCaptions() override;
    void Shown() override;
    QLineEdit* CodeBox() const override { return txtbarhan; }
    void CodeBoxKeyPress(short& KeyAscii) override { txtbarhan_KeyPress(KeyAscii); }
    bool Kinou(QChar letter) override;
    bool Changed() const override { return m_ChgHan; }
    void RunUpdate() override { cmdHanUpdate_Click(); }
    void Discard() override;
    QWidget* Grid() const override;
    void ResetLists() override;

    // ----- handlers -----
    void txtbarhan_KeyPress(short& KeyAscii);
    void cmdHanKensaku_Click();
    void cmdHanTouroku_Click();
    void cmdHanUpdate_Click();
    void cmdHanDelete_Click();
    void OptMode_Click(int Index);
    void OptMode_LostFocus(int Index);
    void chkKanren_LostFocus();
    void Sprd_Han_Change(int Col, int Row);

    QGroupBox* fraKansei = nullptr;
    QLabel* lblHanMoto[3] = {};
    QLabel* lblInp = nullptr;
    QLabel* lblCode = nullptr;
    QLabel* lblUnit = nullptr;
    QPushButton* cmdHanKensaku = nullptr;
    QGroupBox* fraOptMode = nullptr;
    QRadioButton* OptMode[2] = {};
    QGroupBox* Frame_title = nullptr;
    SpreadGrid* Sprd_Han = nullptr;
    QGroupBox* fram_Brc_Han = nullptr;
    QLineEdit* txtbarhan = nullptr;
    QCheckBox* chkKanren = nullptr;
    QPushButton* cmdHanUpdate = nullptr;
    QPushButton* cmdHanDelete = nullptr;
    QPushButton* cmdHanTouroku = nullptr;

    bool m_ChgHan = false;
    QString m_HanMode;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void layOutGrid();
    HanLinks& links();
    HanLinks::Words words() const;
    void emptyPage();
    void chooseSource(const QString& code);
    void sourceChange();
    void linkEntered(const QString& code);
    void fill();
    // Where the user is in the grid: the product of the current row, that row and its column.
    struct Place {
        QString code;
        int row = 0;
        int col = 0;
    };
    Place place() const;
    // After a fill, the current row goes back to `p`'s product (a code is listed once in a
    // view), or to its row when that product has left the list.
    void keepPlace(const Place& p);
    void showEmptyGridFocus();
    void setFrameTitle();
    void paintRow(int row, const QColor& colour);
    void Activate(int row, int col);
    void showMessage(const HanLinks::Message& m);
    void tellHeld(const QString& subject, const QString& work, const QString& button);

    std::unique_ptr<HanLinks> m_links;
    DBCtl* m_linksDb = nullptr;
};
