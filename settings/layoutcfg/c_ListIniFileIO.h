/*
 * Declares the list-layout settings object, with a get and, for most keys of OrvList.ini, a set.
 * The keys come either singly or as indexed families, and each family's index range is the size of
 * its backing array. Every property has a private member that holds its last value read or
 * successfully written. The private template and plain helpers do the key building, the range
 * check and the file access for every accessor.
 */
#pragma once

#include <QString>
#include <array>

#include "settings/IniFile.h"

// The list-layout settings: OrvList.ini (captions, grid headers, remembered folders, the
// start-up row limit and the label-print settings of each label context). Every get but
// OrvPath reads the file. An indexed property refuses an index outside its range with
// error 9 before it touches the file.
class c_ListIniFileIO {
public:
    // The constructor reads no property; each copy stays empty until its own get or set runs.
    c_ListIniFileIO();

    short iRc() const { return m_iRc; }
    void setiRc(short v) { m_iRc = v; }

    // The folder of the file from now on (used unchanged).
    void setPath(const QString& folder);
    // The file itself.
    QString fileName() const { return m_ini.fileName(); }

    QString OrvPath();  // [FileName] ORVPATH, kept once non-empty

    // Page titles and tab words (0-4), grid headers (0-20).
    QString MasLabel(int no);
    // Each setter takes the same index range and key as its get, so setMasLabel(4, v) followed by
    // MasLabel(4) reads v back when the write succeeded.
    void setMasLabel(int no, const QString& v);
    QString MasTab(int no);
    void setMasTab(int no, const QString& v);
    QString SprdMasInp(int no);
    void setSprdMasInp(int no, const QString& v);
    QString SprdMasHan(int no);
    void setSprdMasHan(int no, const QString& v);
    QString SprdMasKyk(int no);
    void setSprdMasKyk(int no, const QString& v);
    QString SprdMasUsr(int no);
    void setSprdMasUsr(int no, const QString& v);
    QString MainLabel(int no);
    void setMainLabel(int no, const QString& v);
    QString MainTab(int no);
    void setMainTab(int no, const QString& v);
    QString SprdMainInp(int no);
    void setSprdMainInp(int no, const QString& v);
    QString SprdMainOut(int no);
    void setSprdMainOut(int no, const QString& v);
    QString SprdMainZai(int no);
    void setSprdMainZai(int no, const QString& v);
    QString SprdMainInHyou(int no);
    void setSprdMainInHyou(int no, const QString& v);
    QString SprdMainOutHyou(int no);
    void setSprdMainOutHyou(int no, const QString& v);

    QString Mas_strKansei();  // [Kansei] Kansei

    // Single-key properties without an index; each get reads the file and each set writes it.
    QString RirekiPath();
    void setRirekiPath(const QString& v);
    QString BackUpPath();
    void setBackUpPath(const QString& v);
    QString BackFileName();
    void setBackFileName(const QString& v);
    QString MainDate();
    void setMainDate(const QString& v);
    QString MaxData();
    void setMaxData(const QString& v);

    // Label-print settings of label context `no` (0-7; LabeljetBarHeight 0-6).
    QString LabeljetYousi(int no);
    void setLabeljetYousi(int no, const QString& v);
    QString LabeljetXpoint(int no);
    void setLabeljetXpoint(int no, const QString& v);
    QString LabeljetYpoint(int no);
    void setLabeljetYpoint(int no, const QString& v);
    QString LabeljetWidth(int no);
    void setLabeljetWidth(int no, const QString& v);
    QString LabeljetHeight(int no);
    void setLabeljetHeight(int no, const QString& v);
    QString LabeljetWNum(int no);
    void setLabeljetWNum(int no, const QString& v);
    QString LabeljetHNum(int no);
    void setLabeljetHNum(int no, const QString& v);
    QString LabeljetNamePrt(int no);
    void setLabeljetNamePrt(int no, const QString& v);
    QString LabeljetKinouPrt1(int no);
    void setLabeljetKinouPrt1(int no, const QString& v);
    QString LabeljetKinouPrt2(int no);
    void setLabeljetKinouPrt2(int no, const QString& v);
    QString LabeljetCodePrt(int no);
    void setLabeljetCodePrt(int no, const QString& v);
    QString LabeljetBarPich(int no);
    void setLabeljetBarPich(int no, const QString& v);
    QString LabeljetBarHeight(int no);
    void setLabeljetBarHeight(int no, const QString& v);
    QString LabeljetNameXpoint(int no);
    void setLabeljetNameXpoint(int no, const QString& v);
    QString LabeljetNameYpoint(int no);
    void setLabeljetNameYpoint(int no, const QString& v);
    QString LabeljetCodeXpoint(int no);
    void setLabeljetCodeXpoint(int no, const QString& v);
    QString LabeljetCodeYpoint(int no);
    void setLabeljetCodeYpoint(int no, const QString& v);
    QString LabeljetKinou1Xpoint(int no);
    void setLabeljetKinou1Xpoint(int no, const QString& v);
    QString LabeljetKinou1Ypoint(int no);
    void setLabeljetKinou1Ypoint(int no, const QString& v);
    QString LabeljetKinou2Xpoint(int no);
    void setLabeljetKinou2Xpoint(int no, const QString& v);
    QString LabeljetKinou2Ypoint(int no);
    void setLabeljetKinou2Ypoint(int no, const QString& v);

private:
    // N is deduced from the member array passed in, which ties each property's accepted range to
    // the declared size of that array.
    template <std::size_t N>
    QString indexedGet(std::array<QString, N>& values, const char* section, const char* word,
                       int no);
    template <std::size_t N>
    void indexedSet(std::array<QString, N>& values, const char* section, const char* word, int no,
                    const QString& v);
    // Helpers for the keys without an index: a get overwrites the copy, and a set updates it only
    // on success.
    QString plainGet(QString& member, const char* section, const char* key);
    void plainSet(QString& member, const char* section, const char* key, const QString& v);

    // Every read and write goes through this one file object, and setPath changes the file it
    // refers to.
    IniFile m_ini;
    short m_iRc = -1;
    // Passed by reference to keptRead, which decides when it changes.
    QString m_orvPath;
    // Written only by Mas_strKansei, since that property has no setter.
    QString m_mas_strKansei;
    QString m_rirekiPath;
    QString m_backUpPath;
    QString m_backFileName;
    QString m_mainDate;
    QString m_maxData;
    // The array sizes are the index ranges: 5 for the label and tab words, 21 for the grid headers
    // and 8 for the label contexts.
    std::array<QString, 5> m_masLabel;
    std::array<QString, 5> m_masTab;
    std::array<QString, 21> m_sprdMasInp;
    std::array<QString, 21> m_sprdMasHan;
    std::array<QString, 21> m_sprdMasKyk;
    std::array<QString, 21> m_sprdMasUsr;
    std::array<QString, 5> m_mainLabel;
    std::array<QString, 5> m_mainTab;
    std::array<QString, 21> m_sprdMainInp;
    std::array<QString, 21> m_sprdMainOut;
    std::array<QString, 21> m_sprdMainZai;
    std::array<QString, 21> m_sprdMainInHyou;
    std::array<QString, 21> m_sprdMainOutHyou;
    std::array<QString, 8> m_labeljetYousi;
    std::array<QString, 8> m_labeljetXpoint;
    std::array<QString, 8> m_labeljetYpoint;
    std::array<QString, 8> m_labeljetWidth;
    std::array<QString, 8> m_labeljetHeight;
    std::array<QString, 8> m_labeljetWNum;
    std::array<QString, 8> m_labeljetHNum;
    std::array<QString, 8> m_labeljetNamePrt;
    std::array<QString, 8> m_labeljetKinouPrt1;
    std::array<QString, 8> m_labeljetKinouPrt2;
    std::array<QString, 8> m_labeljetCodePrt;
    std::array<QString, 8> m_labeljetBarPich;
    // With seven slots, index 7 fails the range check here, though it passes for the sibling
    // Labeljet properties.
    std::array<QString, 7> m_labeljetBarHeight;
    std::array<QString, 8> m_labeljetNameXpoint;
    std::array<QString, 8> m_labeljetNameYpoint;
    std::array<QString, 8> m_labeljetCodeXpoint;
    std::array<QString, 8> m_labeljetCodeYpoint;
    std::array<QString, 8> m_labeljetKinou1Xpoint;
    std::array<QString, 8> m_labeljetKinou1Ypoint;
    std::array<QString, 8> m_labeljetKinou2Xpoint;
    std::array<QString, 8> m_labeljetKinou2Ypoint;
};
