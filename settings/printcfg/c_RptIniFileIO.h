#pragma once

#include <QString>
#include <QStringList>

#include "settings/IniFile.h"

// The voucher print settings: OrvPrint.ini (tax, own company, customer, voucher number and
// print options). Every get but OrvPath reads the file, so a value written by one program
// is seen by the next get of another. Four keys end in a blank: "MyTan ", "MyPos ",
// "YouTan ", "YouPos ".
class c_RptIniFileIO {
public:
    c_RptIniFileIO();

    short iRc() const { return m_iRc; }
    void setiRc(short v) { m_iRc = v; }

    // The folder of the file from now on (used unchanged).
    void setPath(const QString& folder);

    QString OrvPath();  // [FileName] ORVPATH, kept once non-empty
    QString fileName() const { return m_ini.fileName(); }

    // The customer block a voucher hand-off writes, with the sender's person in charge.
    struct Customer {
        QString code, company, zip, address, tel, fax, myTan;
    };
    // Stores the block whole, clearing the customer's contact person when `clearContact`, in
    // one rewrite of the file: all of it or, when the file cannot take a value or cannot be
    // written, none of it.
    bool setCustomer(const Customer& c, bool clearContact);
    // The key (blanks around it removed) of the first value of the block that holds a line
    // break, which no ini value can hold; empty when there is none.
    static QString lineBreakKey(const Customer& c);
    // The first character of `texts` that the file's code page cannot hold (a file carried
    // over in code page 932); empty when the file takes them all.
    QString unstorableChar(const QStringList& texts) const;

    QString ParTax();
    void setParTax(const QString& v);
    QString MathTax();
    void setMathTax(const QString& v);
    QString MyCompany();
    void setMyCompany(const QString& v);
    QString MyTan();
    void setMyTan(const QString& v);
    QString MyTel();
    void setMyTel(const QString& v);
    QString MyFax();
    void setMyFax(const QString& v);
    QString MyPos();
    void setMyPos(const QString& v);
    QString MyAddress();
    void setMyAddress(const QString& v);
    QString Furisaki1();
    void setFurisaki1(const QString& v);
    QString Furisaki2();
    void setFurisaki2(const QString& v);
    QString YouCompany();
    void setYouCompany(const QString& v);
    QString YouTan();
    void setYouTan(const QString& v);
    QString YouKeisyou();
    void setYouKeisyou(const QString& v);
    QString YouTel();
    void setYouTel(const QString& v);
    QString YouFax();
    void setYouFax(const QString& v);
    QString YouPos();
    void setYouPos(const QString& v);
    QString YouAddress();
    void setYouAddress(const QString& v);
    QString YouCode();
    void setYouCode(const QString& v);
    QString RptDate();
    void setRptDate(const QString& v);
    QString DenpyouNum();
    void setDenpyouNum(const QString& v);
    QString Tekiyou();
    void setTekiyou(const QString& v);
    QString PrinterOpt();
    void setPrinterOpt(const QString& v);
    QString Sheet1Opt();
    void setSheet1Opt(const QString& v);
    QString Sheet2Opt();
    void setSheet2Opt(const QString& v);
    QString OutLine();
    void setOutLine(const QString& v);
    QString FontPich();
    void setFontPich(const QString& v);

private:
    QString get(QString& copy, const char* section, const char* key);
    void set(QString& copy, const char* section, const char* key, const QString& v);

    IniFile m_ini;
    short m_iRc = -1;
    QString m_orvPath;
    QString m_parTax;
    QString m_mathTax;
    QString m_myCompany;
    QString m_myTan;
    QString m_myTel;
    QString m_myFax;
    QString m_myPos;
    QString m_myAddress;
    QString m_furisaki1;
    QString m_furisaki2;
    QString m_youCompany;
    QString m_youTan;
    QString m_youKeisyou;
    QString m_youTel;
    QString m_youFax;
    QString m_youPos;
    QString m_youAddress;
    QString m_youCode;
    QString m_rptDate;
    QString m_denpyouNum;
    QString m_tekiyou;
    QString m_printerOpt;
    QString m_sheet1Opt;
    QString m_sheet2Opt;
    QString m_outLine;
    QString m_fontPich;
};
