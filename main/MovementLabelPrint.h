#pragma once

#include <QObject>

class MovementPage;
class frmMain;

// The label button of the receiving and shipping pages (cmdNPrint / cmdSPrint) with its two
// options: hands the page's grid to the label dialog, one label per row or as many as the
// row's quantity, and waits until the dialog has closed.
class MovementLabelPrint : public QObject {
    Q_OBJECT
public:
    MovementLabelPrint(frmMain& form, MovementPage& page);

    // cmdNPrint_Click / cmdSPrint_Click.
    void cmdPrint_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmMain& m_form;
    MovementPage& m_page;
};
