#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// The six period boxes of a page (start year, month, day; end year, month, day), as the
// receiving, shipping and both list pages have them. Keys go through KeyChkNum; a box takes
// at most its width (4 digits for a year, 2 for month and day) unless text is selected; Enter
// moves to the next box and from the end day to the page's search button. The focus colours
// are the window's, like every text box's.
class PeriodBoxes : public QObject {
    Q_OBJECT
public:
    // `prefix` names the boxes: "N" gives txtNyyyy_F ... txtNdd_T.
    PeriodBoxes(const QString& prefix, QObject* parent = nullptr);

    // The boxes in a row with their 年 / 月 / 日 labels, start ～ end.
    QWidget* block();
    // Where Enter in the end-day box goes (the page's search button).
    void setSuccessor(QWidget* next) { m_successor = next; }

    // Start boxes from `from`, end boxes from `to` (both "YYYYMMDD").
    void setDates(const QString& from, const QString& to);

    // Both dates valid (zero-padded by the check) and the start not after the end; otherwise
    // shows why, focuses the faulty box, enables `form` and returns false.
    bool DateFromToChk(QWidget* form);

    // The checked period as "YYYYMMDD".
    QString from() const;
    QString to() const;

    QLineEdit* yyyy_F = nullptr;
    QLineEdit* mm_F = nullptr;
    QLineEdit* dd_F = nullptr;
    QLineEdit* yyyy_T = nullptr;
    QLineEdit* mm_T = nullptr;
    QLineEdit* dd_T = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* successorOf(QLineEdit* box) const;
    static QString joined(const QLineEdit* y, const QLineEdit* m, const QLineEdit* d,
                          const QString& sep);

    QWidget* m_successor = nullptr;
};
