#pragma once

#include <QString>
#include <optional>

class DBCtl;
class DecimalQty;

// The stock-posting rule: adds a signed quantity to the ZaikoTB row of one product, creating
// the row on the first posting. It warns (without refusing) when a decrease takes the stock
// below the product's minimum stock or below zero, and refuses a stock above fourteen
// digits. Inside a run the warnings wait for its commit (RunBoxes). It writes the row at once but
// never commits; the caller commits the change with the movement it belongs to, or rolls both back
// on any non-zero result.
//
// It works through TblZaiko_w and TblMaster_wz of the connection, which nothing else uses,
// so the caller's own product buffer keeps its row. Figures are computed exactly in
// decimal (DecimalQty) and written as plain decimal text ("115", "-1.5").
class ZaikoUpdate {
public:
    static constexpr short Posted = 0;
    static constexpr short Failed = -1;      // a statement failed, or a figure is no number
    static constexpr short Overflow = -999;  // the stock would exceed the limit

    explicit ZaikoUpdate(DBCtl& db);

    // p_Code: product code; p_Suu: signed quantity text; p_Name: name for the warnings, or
    // "" to take it from Master; p_Date: the caller's stamp "YYYYMMDDHHMMSS".
    short post(const QString& p_Code, const QString& p_Suu, const QString& p_Name,
               const QString& p_Date);

    // The highest stock figure accepted: fourteen nines.
    static const DecimalQty& limit();

    // What a receipt of `suu` takes from a component used `suuryou` times per product:
    // -(suu x suuryou), exactly, as plain decimal text ("-6", "-1.5"); nullopt when either
    // text is no number. Updates and cancellations use the same arithmetic.
    static std::optional<QString> componentChange(const QString& suu, const QString& suuryou);

    // The box for a figure that is no number: names the product (by `name`, or by code
    // alone when `name` is empty), the figure (`what`) and its text.
    static void reportNotANumber(const QString& code, const QString& name, const QString& what,
                                 const QString& value);

private:
    struct Product {
        bool found = false;
        QString name;
        QString minimum;  // Stock, the minimum stock text
    };

    short loadProduct(const QString& p_Code, Product* product);
    short postToExisting(const QString& p_Code, const DecimalQty& qty, const QString& p_Name,
                         const QString& p_Date);
    short postFirst(const QString& p_Code, const QString& p_Suu, const DecimalQty& qty,
                    const QString& p_Name, const QString& p_Date);
    short write();

    DBCtl& m_db;
};
