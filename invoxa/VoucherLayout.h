#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "common/LayoutElement.h"
#include "invoxa/VoucherSnapshot.h"

// A voucher layout: tables of labels (by name and index) and rules (RptLine by index) in
// twips, filled from a snapshot of the screen and drawn through the printer procedures.
// Per run: g_LineOutFlg, SetStartData once, then per page SetData, SetEndData on the
// document's last page, Print_Out, a new page, Data_Clear. A layout object serves one run:
// the sender block's line closing moves and hides labels from their design places.
class VoucherLayout {
public:
    // What a layout of the family changes in the shared steps.
    struct Spec {
        int rowsPerPage = 7;
        bool lowerCopy = true;           // the 100 series of item cells and the (1) labels
        bool nouhinTitles = false;       // titles from the delivery set's boxes
        QList<int> myAddressCuts;        // characters per sender address line
        QList<int> youAddressCuts;       // characters per customer address line
        bool lineClosing = false;        // the sender block closes up (three address lines)
        int bankLines = 2;               // bank lines a copy
        int koteiLower = 8;              // index of the lower copy's first small caption
        int koteiCount = 16;             // small captions printed, 0 to koteiCount - 1
        int remarksFirst = 6;            // characters of the remarks' first part
        int remarksSecond = 12;          // characters of its second part
        int lowerGroups = 8;             // item column groups in the lower copy
        bool dateInParts = false;        // lblDate(0) to (2): year, month and day apart
        bool lowerQtyNeedsCode = false;  // lower quantity and unit only under a code
        QList<int> shadedBoxes;          // Print_Line: RptLabel boxes, in order
        QList<int> rules;                // Print_Line: RptLine rules, in order
        QList<int> frameCaptions;        // Print_Line: RptLabel captions, in order
    };

    virtual ~VoucherLayout();

    bool g_LineOutFlg = false;

    void SetStartData(const VoucherSnapshot& screen);
    bool SetData(const VoucherSnapshot& p_Spread, const long& P_Page);
    void SetEndData(const VoucherSnapshot& screen);
    void Print_Out();
    void Data_Clear();

    const Spec& spec() const { return m_spec; }
    // An element; a name or index the layout lacks raises subscript error 9.
    LayoutLabel& label(const QString& name, int index);
    const LayoutLabel& label(const QString& name, int index) const;
    bool hasLabel(const QString& name, int index) const;
    LayoutLine& RptLine(int index);
    // The indexes of one label array, ascending.
    QList<int> indexes(const QString& name) const;

    // The layouts by name.
    using Factory = std::function<std::unique_ptr<VoucherLayout>()>;
    static std::unique_ptr<VoucherLayout> create(const QString& name);  // nullptr if unknown
    static QStringList names();

protected:
    explicit VoucherLayout(Spec spec);
    void addLabel(const QString& name, int index, const LayoutLabel& label);
    void addLine(int index, const LayoutLine& line);
    void removeLabel(const QString& name, int index);
    void removeLine(int index);
    Spec& mutableSpec() { return m_spec; }

private:
    void fillHeader(const VoucherSnapshot& s);
    void copyToLowerCopy();
    void closeLines(const QString& company, int kotei, const QString& pos, int firstAddress);
    void Print_Head();
    void Print_Line();
    void printValues(const QString& name);

    Spec m_spec;
    std::map<QString, std::map<int, LayoutLabel>> m_labels;
    std::map<int, LayoutLine> m_lines;
};
