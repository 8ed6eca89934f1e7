#pragma once

#include <QList>
#include <QString>
#include <array>

class CLabeljetCtrl;

// One function barcode of the sheet: the text the reader sends back for it and its caption.
// An item with neither is a blank cell.
struct KinouCodeItem {
    QString data;
    QString caption;
};

struct KinouCodeList {
    short count = 0;
    QList<KinouCodeItem> items;
};

// The catalogue of function barcodes, six groups of up to 35 (7 across, 5 down), and how a
// group is drawn on an A4 landscape page. Widgetless: the captions that come from the list
// settings are handed in.
class KinouSheet {
public:
    struct Texts {
        QString mainTab[5];
        QString inHyou2, inHyou3, inHyou9;  // receiving-list column headers 2, 3, 9
        QString masTab[5];
        QString kansei;
    };
    using Table = std::array<KinouCodeList, 6>;

    static Table build(const Texts& texts);
    static QString groupName(int group);
    static QString pageTitle(int group);

    // Draws one page per chosen group (in group order) with its start point X, Y in mm;
    // false with the control's error text as soon as the printer fails. The document
    // brackets are the caller's.
    static bool print(CLabeljetCtrl& ctl, const Table& table, const bool chosen[6], double x,
                      double y);
};
