/*
 * Maps the print settings to keys of OrvPrint.ini in the same get/set pattern as the list
 * settings, keeping a copy of each value last read or successfully written. setCustomer writes a
 * whole customer block in one putAll call, and its copies change only when that call succeeds.
 * lineBreakKey and unstorableChar let a caller check values before writing. The first names the
 * customer key whose value holds a line break; the second names the first character the file's
 * code page cannot encode.
 */
#include "settings/printcfg/c_RptIniFileIO.h"

#include "platform/Cp932Text.h"
#include "settings/IniText.h"

namespace {
constexpr QLatin1String kFileName("OrvPrint.ini");

// The block's keys and values, in the order they are written.
QList<IniFile::Entry> customerEntries(const c_RptIniFileIO::Customer& c, bool clearContact) {
    const QString custom = QStringLiteral("Custom");
    QList<IniFile::Entry> entries = {
        {custom, QStringLiteral("YouCode"), c.code},
        {custom, QStringLiteral("YouCompany"), c.company},
        {custom, QStringLiteral("YouPos "), c.zip},
        {custom, QStringLiteral("YouAddress"), c.address},
        {custom, QStringLiteral("YouTel"), c.tel},
        {custom, QStringLiteral("YouFax"), c.fax},
    };
    // The contact key is written, empty, only when asked for; otherwise it is not part of the
    // call.
    if (clearContact) entries.append({custom, QStringLiteral("YouTan "), QString()});
    entries.append({QStringLiteral("Company"), QStringLiteral("MyTan "), c.myTan});
    return entries;
}
}  // namespace

// Starts on OrvPrint.ini in the folder IniFile::inWindowsFolder resolves, until setPath names
// another folder.
c_RptIniFileIO::c_RptIniFileIO() : m_ini(IniFile::inWindowsFolder(kFileName)) {}

void c_RptIniFileIO::setPath(const QString& folder) {
    m_ini.setFileName(folder + u'/' + kFileName);
}

QString c_RptIniFileIO::OrvPath() { return m_ini.keptRead(m_orvPath, "FileName", "ORVPATH"); }

// The copies are updated only after putAll reports success; on failure every copy keeps its
// earlier value and false is returned. m_youTan is cleared only with clearContact, and
// m_youKeisyou is never touched here.
bool c_RptIniFileIO::setCustomer(const Customer& c, bool clearContact) {
    if (!m_ini.putAll(customerEntries(c, clearContact))) return false;
    m_youCode = c.code;
    m_youCompany = c.company;
    m_youPos = c.zip;
    m_youAddress = c.address;
    m_youTel = c.tel;
    m_youFax = c.fax;
    if (clearContact) m_youTan.clear();
    m_myTan = c.myTan;
    return true;
}

// Checks the entries in write order and returns the first one whose value holds a break, with its
// key trimmed. If both the address and the phone hold a newline, it returns "YouAddress"; for a
// break in the zip it returns "YouPos" without the trailing space. An empty result means no value
// holds a CR or LF.
QString c_RptIniFileIO::lineBreakKey(const Customer& c) {
    for (const IniFile::Entry& e : customerEntries(c, false))
        if (e.value.contains(u'\r') || e.value.contains(u'\n')) return e.key.trimmed();
    return QString();
}

QString c_RptIniFileIO::unstorableChar(const QStringList& texts) const {
    const std::optional<QByteArray> content = m_ini.content();
    // With no content, or with a UTF-8 file, nothing is reported; only a code page 932 file is
    // checked.
    if (!content || IniText::encodingOf(*content) == IniText::Encoding::Utf8) return QString();
    // The texts are tried in order, and the result is the character that Cp932Text::encode puts in
    // bad for the first text that fails; an empty result means every text encodes.
    for (const QString& text : texts) {
        QString bad;
        if (!Cp932Text::encode(text, &bad)) return bad;
    }
    return QString();
}

QString c_RptIniFileIO::get(QString& copy, const char* section, const char* key) {
    // Every get rereads the file and overwrites its copy, even with an empty result.
    copy = m_ini.iniRead(QLatin1String(section), QLatin1String(key));
    return copy;
}

void c_RptIniFileIO::set(QString& copy, const char* section, const char* key, const QString& v) {
    // The copy changes only when putIniString returns true.
    if (m_ini.putIniString(QLatin1String(section), QLatin1String(key), v)) copy = v;
}

QString c_RptIniFileIO::ParTax() { return get(m_parTax, "Rpt_Tax", "ParTax"); }

void c_RptIniFileIO::setParTax(const QString& v) { set(m_parTax, "Rpt_Tax", "ParTax", v); }

QString c_RptIniFileIO::MathTax() { return get(m_mathTax, "Rpt_Tax", "MathTax"); }

void c_RptIniFileIO::setMathTax(const QString& v) { set(m_mathTax, "Rpt_Tax", "MathTax", v); }

QString c_RptIniFileIO::MyCompany() { return get(m_myCompany, "Company", "MyCompany"); }

void c_RptIniFileIO::setMyCompany(const QString& v) { set(m_myCompany, "Company", "MyCompany", v); }

// The key keeps the trailing space that customerEntries uses, so setMyTan and setCustomer write
// the same key.
QString c_RptIniFileIO::MyTan() { return get(m_myTan, "Company", "MyTan "); }

void c_RptIniFileIO::setMyTan(const QString& v) { set(m_myTan, "Company", "MyTan ", v); }

QString c_RptIniFileIO::MyTel() { return get(m_myTel, "Company", "MyTel"); }

void c_RptIniFileIO::setMyTel(const QString& v) { set(m_myTel, "Company", "MyTel", v); }

QString c_RptIniFileIO::MyFax() { return get(m_myFax, "Company", "MyFax"); }

void c_RptIniFileIO::setMyFax(const QString& v) { set(m_myFax, "Company", "MyFax", v); }

QString c_RptIniFileIO::MyPos() { return get(m_myPos, "Company", "MyPos "); }

void c_RptIniFileIO::setMyPos(const QString& v) { set(m_myPos, "Company", "MyPos ", v); }

QString c_RptIniFileIO::MyAddress() { return get(m_myAddress, "Company", "MyAddress"); }

void c_RptIniFileIO::setMyAddress(const QString& v) { set(m_myAddress, "Company", "MyAddress", v); }

QString c_RptIniFileIO::Furisaki1() { return get(m_furisaki1, "Company", "Furisaki1"); }

void c_RptIniFileIO::setFurisaki1(const QString& v) { set(m_furisaki1, "Company", "Furisaki1", v); }

QString c_RptIniFileIO::Furisaki2() { return get(m_furisaki2, "Company", "Furisaki2"); }

void c_RptIniFileIO::setFurisaki2(const QString& v) { set(m_furisaki2, "Company", "Furisaki2", v); }

QString c_RptIniFileIO::YouCompany() { return get(m_youCompany, "Custom", "YouCompany"); }

void c_RptIniFileIO::setYouCompany(const QString& v) {
    set(m_youCompany, "Custom", "YouCompany", v);
}

// YouTan is the only customer key that setCustomer can clear, and only as an empty value; its own
// setter writes any value.
QString c_RptIniFileIO::YouTan() { return get(m_youTan, "Custom", "YouTan "); }

void c_RptIniFileIO::setYouTan(const QString& v) { set(m_youTan, "Custom", "YouTan ", v); }

QString c_RptIniFileIO::YouKeisyou() { return get(m_youKeisyou, "Custom", "YouKeisyou"); }

void c_RptIniFileIO::setYouKeisyou(const QString& v) {
    set(m_youKeisyou, "Custom", "YouKeisyou", v);
}

QString c_RptIniFileIO::YouTel() { return get(m_youTel, "Custom", "YouTel"); }

void c_RptIniFileIO::setYouTel(const QString& v) { set(m_youTel, "Custom", "YouTel", v); }

QString c_RptIniFileIO::YouFax() { return get(m_youFax, "Custom", "YouFax"); }

void c_RptIniFileIO::setYouFax(const QString& v) { set(m_youFax, "Custom", "YouFax", v); }

// Same trailing-space key as the zip entry written by setCustomer.
QString c_RptIniFileIO::YouPos() { return get(m_youPos, "Custom", "YouPos "); }

void c_RptIniFileIO::setYouPos(const QString& v) { set(m_youPos, "Custom", "YouPos ", v); }

QString c_RptIniFileIO::YouAddress() { return get(m_youAddress, "Custom", "YouAddress"); }

void c_RptIniFileIO::setYouAddress(const QString& v) {
    set(m_youAddress, "Custom", "YouAddress", v);
}

QString c_RptIniFileIO::YouCode() { return get(m_youCode, "Custom", "YouCode"); }

void c_RptIniFileIO::setYouCode(const QString& v) { set(m_youCode, "Custom", "YouCode", v); }

QString c_RptIniFileIO::RptDate() { return get(m_rptDate, "Rpt_Date", "RptDate"); }

void c_RptIniFileIO::setRptDate(const QString& v) { set(m_rptDate, "Rpt_Date", "RptDate", v); }

QString c_RptIniFileIO::DenpyouNum() { return get(m_denpyouNum, "Rpt_Date", "DenpyouNum"); }

void c_RptIniFileIO::setDenpyouNum(const QString& v) {
    set(m_denpyouNum, "Rpt_Date", "DenpyouNum", v);
}

QString c_RptIniFileIO::Tekiyou() { return get(m_tekiyou, "Rpt_Date", "Tekiyou"); }

void c_RptIniFileIO::setTekiyou(const QString& v) { set(m_tekiyou, "Rpt_Date", "Tekiyou", v); }

// The Rpt_Opt properties follow the same pattern, one key each in [Rpt_Opt], with the copy
// following only successful writes.
QString c_RptIniFileIO::PrinterOpt() { return get(m_printerOpt, "Rpt_Opt", "PrinterOpt"); }

void c_RptIniFileIO::setPrinterOpt(const QString& v) {
    set(m_printerOpt, "Rpt_Opt", "PrinterOpt", v);
}

QString c_RptIniFileIO::Sheet1Opt() { return get(m_sheet1Opt, "Rpt_Opt", "Sheet1Opt"); }

void c_RptIniFileIO::setSheet1Opt(const QString& v) { set(m_sheet1Opt, "Rpt_Opt", "Sheet1Opt", v); }

QString c_RptIniFileIO::Sheet2Opt() { return get(m_sheet2Opt, "Rpt_Opt", "Sheet2Opt"); }

void c_RptIniFileIO::setSheet2Opt(const QString& v) { set(m_sheet2Opt, "Rpt_Opt", "Sheet2Opt", v); }

QString c_RptIniFileIO::OutLine() { return get(m_outLine, "Rpt_Opt", "OutLine"); }

void c_RptIniFileIO::setOutLine(const QString& v) { set(m_outLine, "Rpt_Opt", "OutLine", v); }

QString c_RptIniFileIO::FontPich() { return get(m_fontPich, "Rpt_Opt", "FontPich"); }

void c_RptIniFileIO::setFontPich(const QString& v) { set(m_fontPich, "Rpt_Opt", "FontPich", v); }
