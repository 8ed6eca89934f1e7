/*
 * Maps each list-layout property to one section and key of OrvList.ini and keeps, in a member, the
 * last value read or written for it. Every accessor hands off to one of four helpers. indexedGet
 * and indexedSet build the key from a word and an index, check the index against the size of the
 * backing array, and then read or write through m_ini. plainGet and plainSet do the same for
 * single keys without an index. A read always goes to the file and overwrites the copy, while a
 * write changes the copy only when m_ini reports success, so a failed write leaves the previous
 * copy in place.
 */
#include "settings/layoutcfg/c_ListIniFileIO.h"

#include "platform/OrvError.h"

namespace {
// Holds the file name only; the constructor and setPath each join it to a folder, so both place
// the same file name.
constexpr QLatin1String kFileName("OrvList.ini");
}  // namespace

// Starts on the file name in the folder IniFile::inWindowsFolder resolves; each copy member stays
// empty until its own get or a successful set runs.
c_ListIniFileIO::c_ListIniFileIO() : m_ini(IniFile::inWindowsFolder(kFileName)) {}

void c_ListIniFileIO::setPath(const QString& folder) {
    // The path is plain concatenation with a forward slash: setPath("D:/orv") gives
    // "D:/orv/OrvList.ini". The copies are not cleared here, so until each get runs again they
    // still hold values from the earlier file.
    m_ini.setFileName(folder + u'/' + kFileName);
}

// This is the only get that hands its copy to m_ini instead of assigning the read result to it, so
// how the copy is refreshed is up to keptRead.
QString c_ListIniFileIO::OrvPath() { return m_ini.keptRead(m_orvPath, "FileName", "ORVPATH"); }

// The key is the word followed by the index in decimal with no padding, so MasLabel(3) reads
// [Mas_Tab] Label3 and SprdMainOut(20) reads [SprdMain_Out] Col20. The bound is the array size N,
// so the declaration of each member fixes the range of its property.
template <std::size_t N>
QString c_ListIniFileIO::indexedGet(std::array<QString, N>& values, const char* section,
                                    const char* word, int no) {
    // The range check comes before both the subscript and the file read, so an index of -1 or N is
    // raised as an error before either is attempted.
    if (no < 0 || no >= static_cast<int>(N)) raiseSubscriptError();
    // The copy is overwritten with whatever the read returns, even an empty string, and that same
    // text is returned.
    values[no] = m_ini.iniRead(QLatin1String(section), QLatin1String(word) + QString::number(no));
    return values[no];
}

// Builds the same key as indexedGet, so setMainTab(2, v) writes the [Main_Tab] Tab2 that
// MainTab(2) reads back.
template <std::size_t N>
void c_ListIniFileIO::indexedSet(std::array<QString, N>& values, const char* section,
                                 const char* word, int no, const QString& v) {
    if (no < 0 || no >= static_cast<int>(N)) raiseSubscriptError();
    // The copy changes only when putIniString returns true; after a failed write it keeps the last
    // value read or written.
    if (m_ini.putIniString(QLatin1String(section), QLatin1String(word) + QString::number(no), v))
        values[no] = v;
}

// Single-key counterpart of indexedGet: there is no range check, and each read overwrites the
// copy.
QString c_ListIniFileIO::plainGet(QString& member, const char* section, const char* key) {
    member = m_ini.iniRead(QLatin1String(section), QLatin1String(key));
    return member;
}

void c_ListIniFileIO::plainSet(QString& member, const char* section, const char* key,
                               const QString& v) {
    // As in indexedSet, the copy follows only a successful write.
    if (m_ini.putIniString(QLatin1String(section), QLatin1String(key), v)) member = v;
}

// Read-only: no setter writes [Kansei], so only this get changes the copy.
QString c_ListIniFileIO::Mas_strKansei() { return plainGet(m_mas_strKansei, "Kansei", "Kansei"); }

// Mas_Tab holds both the Label and the Tab words; the two properties differ only in the key word,
// and each has five slots, 0 to 4.
QString c_ListIniFileIO::MasLabel(int no) { return indexedGet(m_masLabel, "Mas_Tab", "Label", no); }

void c_ListIniFileIO::setMasLabel(int no, const QString& v) {
    indexedSet(m_masLabel, "Mas_Tab", "Label", no, v);
}

QString c_ListIniFileIO::MasTab(int no) { return indexedGet(m_masTab, "Mas_Tab", "Tab", no); }

void c_ListIniFileIO::setMasTab(int no, const QString& v) {
    indexedSet(m_masTab, "Mas_Tab", "Tab", no, v);
}

// The four SprdMas grids each have their own section but share the key word Col, so SprdMasInp(5)
// and SprdMasHan(5) both read a Col5, from different sections.
QString c_ListIniFileIO::SprdMasInp(int no) {
    return indexedGet(m_sprdMasInp, "SprdMas_Inp", "Col", no);
}

void c_ListIniFileIO::setSprdMasInp(int no, const QString& v) {
    indexedSet(m_sprdMasInp, "SprdMas_Inp", "Col", no, v);
}

QString c_ListIniFileIO::SprdMasHan(int no) {
    return indexedGet(m_sprdMasHan, "SprdMas_Han", "Col", no);
}

void c_ListIniFileIO::setSprdMasHan(int no, const QString& v) {
    indexedSet(m_sprdMasHan, "SprdMas_Han", "Col", no, v);
}

QString c_ListIniFileIO::SprdMasKyk(int no) {
    return indexedGet(m_sprdMasKyk, "SprdMas_Kyk", "Col", no);
}

void c_ListIniFileIO::setSprdMasKyk(int no, const QString& v) {
    indexedSet(m_sprdMasKyk, "SprdMas_Kyk", "Col", no, v);
}

QString c_ListIniFileIO::SprdMasUsr(int no) {
    return indexedGet(m_sprdMasUsr, "SprdMas_Usr", "Col", no);
}

void c_ListIniFileIO::setSprdMasUsr(int no, const QString& v) {
    indexedSet(m_sprdMasUsr, "SprdMas_Usr", "Col", no, v);
}

// Same layout as the Mas_Tab pair, in the Main_Tab section.
QString c_ListIniFileIO::MainLabel(int no) {
    return indexedGet(m_mainLabel, "Main_Tab", "Label", no);
}

void c_ListIniFileIO::setMainLabel(int no, const QString& v) {
    indexedSet(m_mainLabel, "Main_Tab", "Label", no, v);
}

QString c_ListIniFileIO::MainTab(int no) { return indexedGet(m_mainTab, "Main_Tab", "Tab", no); }

void c_ListIniFileIO::setMainTab(int no, const QString& v) {
    indexedSet(m_mainTab, "Main_Tab", "Tab", no, v);
}

// The five SprdMain grids follow the SprdMas pattern: one section each, keys Col0 to Col20.
QString c_ListIniFileIO::SprdMainInp(int no) {
    return indexedGet(m_sprdMainInp, "SprdMain_Inp", "Col", no);
}

void c_ListIniFileIO::setSprdMainInp(int no, const QString& v) {
    indexedSet(m_sprdMainInp, "SprdMain_Inp", "Col", no, v);
}

QString c_ListIniFileIO::SprdMainOut(int no) {
    return indexedGet(m_sprdMainOut, "SprdMain_Out", "Col", no);
}

void c_ListIniFileIO::setSprdMainOut(int no, const QString& v) {
    indexedSet(m_sprdMainOut, "SprdMain_Out", "Col", no, v);
}

QString c_ListIniFileIO::SprdMainZai(int no) {
    return indexedGet(m_sprdMainZai, "SprdMain_Zai", "Col", no);
}

void c_ListIniFileIO::setSprdMainZai(int no, const QString& v) {
    indexedSet(m_sprdMainZai, "SprdMain_Zai", "Col", no, v);
}

QString c_ListIniFileIO::SprdMainInHyou(int no) {
    return indexedGet(m_sprdMainInHyou, "SprdMain_InHyou", "Col", no);
}

void c_ListIniFileIO::setSprdMainInHyou(int no, const QString& v) {
    indexedSet(m_sprdMainInHyou, "SprdMain_InHyou", "Col", no, v);
}

QString c_ListIniFileIO::SprdMainOutHyou(int no) {
    return indexedGet(m_sprdMainOutHyou, "SprdMain_OutHyou", "Col", no);
}

void c_ListIniFileIO::setSprdMainOutHyou(int no, const QString& v) {
    indexedSet(m_sprdMainOutHyou, "SprdMain_OutHyou", "Col", no, v);
}

// Every Labeljet property shares the one [Labeljet] section and is told apart only by its key
// word: LabeljetXpoint(3) is Xpoint3, and LabeljetKinou1Xpoint(3) is Kinou1Xpoint3 in that same
// section.
QString c_ListIniFileIO::LabeljetYousi(int no) {
    return indexedGet(m_labeljetYousi, "Labeljet", "Yousi", no);
}

void c_ListIniFileIO::setLabeljetYousi(int no, const QString& v) {
    indexedSet(m_labeljetYousi, "Labeljet", "Yousi", no, v);
}

QString c_ListIniFileIO::LabeljetXpoint(int no) {
    return indexedGet(m_labeljetXpoint, "Labeljet", "Xpoint", no);
}

void c_ListIniFileIO::setLabeljetXpoint(int no, const QString& v) {
    indexedSet(m_labeljetXpoint, "Labeljet", "Xpoint", no, v);
}

QString c_ListIniFileIO::LabeljetYpoint(int no) {
    return indexedGet(m_labeljetYpoint, "Labeljet", "Ypoint", no);
}

void c_ListIniFileIO::setLabeljetYpoint(int no, const QString& v) {
    indexedSet(m_labeljetYpoint, "Labeljet", "Ypoint", no, v);
}

QString c_ListIniFileIO::LabeljetWidth(int no) {
    return indexedGet(m_labeljetWidth, "Labeljet", "Width", no);
}

void c_ListIniFileIO::setLabeljetWidth(int no, const QString& v) {
    indexedSet(m_labeljetWidth, "Labeljet", "Width", no, v);
}

QString c_ListIniFileIO::LabeljetHeight(int no) {
    return indexedGet(m_labeljetHeight, "Labeljet", "Height", no);
}

void c_ListIniFileIO::setLabeljetHeight(int no, const QString& v) {
    indexedSet(m_labeljetHeight, "Labeljet", "Height", no, v);
}

QString c_ListIniFileIO::LabeljetWNum(int no) {
    return indexedGet(m_labeljetWNum, "Labeljet", "WNum", no);
}

void c_ListIniFileIO::setLabeljetWNum(int no, const QString& v) {
    indexedSet(m_labeljetWNum, "Labeljet", "WNum", no, v);
}

QString c_ListIniFileIO::LabeljetHNum(int no) {
    return indexedGet(m_labeljetHNum, "Labeljet", "HNum", no);
}

void c_ListIniFileIO::setLabeljetHNum(int no, const QString& v) {
    indexedSet(m_labeljetHNum, "Labeljet", "HNum", no, v);
}

QString c_ListIniFileIO::LabeljetNamePrt(int no) {
    return indexedGet(m_labeljetNamePrt, "Labeljet", "NamePrt", no);
}

void c_ListIniFileIO::setLabeljetNamePrt(int no, const QString& v) {
    indexedSet(m_labeljetNamePrt, "Labeljet", "NamePrt", no, v);
}

QString c_ListIniFileIO::LabeljetKinouPrt1(int no) {
    return indexedGet(m_labeljetKinouPrt1, "Labeljet", "KinouPrt1", no);
}

void c_ListIniFileIO::setLabeljetKinouPrt1(int no, const QString& v) {
    indexedSet(m_labeljetKinouPrt1, "Labeljet", "KinouPrt1", no, v);
}

QString c_ListIniFileIO::LabeljetKinouPrt2(int no) {
    return indexedGet(m_labeljetKinouPrt2, "Labeljet", "KinouPrt2", no);
}

void c_ListIniFileIO::setLabeljetKinouPrt2(int no, const QString& v) {
    indexedSet(m_labeljetKinouPrt2, "Labeljet", "KinouPrt2", no, v);
}

QString c_ListIniFileIO::LabeljetCodePrt(int no) {
    return indexedGet(m_labeljetCodePrt, "Labeljet", "CodePrt", no);
}

void c_ListIniFileIO::setLabeljetCodePrt(int no, const QString& v) {
    indexedSet(m_labeljetCodePrt, "Labeljet", "CodePrt", no, v);
}

QString c_ListIniFileIO::LabeljetBarPich(int no) {
    return indexedGet(m_labeljetBarPich, "Labeljet", "BarPich", no);
}

void c_ListIniFileIO::setLabeljetBarPich(int no, const QString& v) {
    indexedSet(m_labeljetBarPich, "Labeljet", "BarPich", no, v);
}

// The backing array has seven slots, so index 7 is refused here even though the other Labeljet
// properties accept it.
QString c_ListIniFileIO::LabeljetBarHeight(int no) {
    return indexedGet(m_labeljetBarHeight, "Labeljet", "BarHeight", no);
}

void c_ListIniFileIO::setLabeljetBarHeight(int no, const QString& v) {
    indexedSet(m_labeljetBarHeight, "Labeljet", "BarHeight", no, v);
}

QString c_ListIniFileIO::LabeljetNameXpoint(int no) {
    return indexedGet(m_labeljetNameXpoint, "Labeljet", "NameXpoint", no);
}

void c_ListIniFileIO::setLabeljetNameXpoint(int no, const QString& v) {
    indexedSet(m_labeljetNameXpoint, "Labeljet", "NameXpoint", no, v);
}

QString c_ListIniFileIO::LabeljetNameYpoint(int no) {
    return indexedGet(m_labeljetNameYpoint, "Labeljet", "NameYpoint", no);
}

void c_ListIniFileIO::setLabeljetNameYpoint(int no, const QString& v) {
    indexedSet(m_labeljetNameYpoint, "Labeljet", "NameYpoint", no, v);
}

QString c_ListIniFileIO::LabeljetCodeXpoint(int no) {
    return indexedGet(m_labeljetCodeXpoint, "Labeljet", "CodeXpoint", no);
}

void c_ListIniFileIO::setLabeljetCodeXpoint(int no, const QString& v) {
    indexedSet(m_labeljetCodeXpoint, "Labeljet", "CodeXpoint", no, v);
}

QString c_ListIniFileIO::LabeljetCodeYpoint(int no) {
    return indexedGet(m_labeljetCodeYpoint, "Labeljet", "CodeYpoint", no);
}

void c_ListIniFileIO::setLabeljetCodeYpoint(int no, const QString& v) {
    indexedSet(m_labeljetCodeYpoint, "Labeljet", "CodeYpoint", no, v);
}

QString c_ListIniFileIO::LabeljetKinou1Xpoint(int no) {
    return indexedGet(m_labeljetKinou1Xpoint, "Labeljet", "Kinou1Xpoint", no);
}

void c_ListIniFileIO::setLabeljetKinou1Xpoint(int no, const QString& v) {
    indexedSet(m_labeljetKinou1Xpoint, "Labeljet", "Kinou1Xpoint", no, v);
}

QString c_ListIniFileIO::LabeljetKinou1Ypoint(int no) {
    return indexedGet(m_labeljetKinou1Ypoint, "Labeljet", "Kinou1Ypoint", no);
}

void c_ListIniFileIO::setLabeljetKinou1Ypoint(int no, const QString& v) {
    indexedSet(m_labeljetKinou1Ypoint, "Labeljet", "Kinou1Ypoint", no, v);
}

QString c_ListIniFileIO::LabeljetKinou2Xpoint(int no) {
    return indexedGet(m_labeljetKinou2Xpoint, "Labeljet", "Kinou2Xpoint", no);
}

void c_ListIniFileIO::setLabeljetKinou2Xpoint(int no, const QString& v) {
    indexedSet(m_labeljetKinou2Xpoint, "Labeljet", "Kinou2Xpoint", no, v);
}

QString c_ListIniFileIO::LabeljetKinou2Ypoint(int no) {
    return indexedGet(m_labeljetKinou2Ypoint, "Labeljet", "Kinou2Ypoint", no);
}

void c_ListIniFileIO::setLabeljetKinou2Ypoint(int no, const QString& v) {
    indexedSet(m_labeljetKinou2Ypoint, "Labeljet", "Kinou2Ypoint", no, v);
}

// The remaining properties are single keys; BackUpPath and BackFileName share [BackUp], and each
// of the others has a section of its own.
QString c_ListIniFileIO::RirekiPath() { return plainGet(m_rirekiPath, "Rireki", "RirekiPath"); }

void c_ListIniFileIO::setRirekiPath(const QString& v) {
    plainSet(m_rirekiPath, "Rireki", "RirekiPath", v);
}

QString c_ListIniFileIO::BackUpPath() { return plainGet(m_backUpPath, "BackUp", "BackUpPath"); }

void c_ListIniFileIO::setBackUpPath(const QString& v) {
    plainSet(m_backUpPath, "BackUp", "BackUpPath", v);
}

QString c_ListIniFileIO::BackFileName() {
    return plainGet(m_backFileName, "BackUp", "BackFileName");
}

void c_ListIniFileIO::setBackFileName(const QString& v) {
    plainSet(m_backFileName, "BackUp", "BackFileName", v);
}

// Section and key carry the same name, as they do for MaxData below.
QString c_ListIniFileIO::MainDate() { return plainGet(m_mainDate, "MainDate", "MainDate"); }

void c_ListIniFileIO::setMainDate(const QString& v) {
    plainSet(m_mainDate, "MainDate", "MainDate", v);
}

QString c_ListIniFileIO::MaxData() { return plainGet(m_maxData, "MaxData", "MaxData"); }

// Like every plain setter, it leaves m_maxData as it was when the write fails.
void c_ListIniFileIO::setMaxData(const QString& v) { plainSet(m_maxData, "MaxData", "MaxData", v); }
