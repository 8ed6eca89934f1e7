// The registry of voucher layouts by name.
#include <map>

#include "invoxa/VoucherLayout.h"
#include "invoxa/frmRpt_Dot_Big.h"
#include "invoxa/frmRpt_Dot_Small.h"
#include "invoxa/frmRpt_Line_Nouhin_Big.h"
#include "invoxa/frmRpt_Line_Nouhin_Small.h"
#include "invoxa/frmRpt_Line_Seikyu_Big.h"
#include "invoxa/frmRpt_Line_Seikyu_Small.h"
#include "invoxa/frmRpt_None_Nouhin_Big.h"
#include "invoxa/frmRpt_None_Nouhin_Small.h"
#include "invoxa/frmRpt_None_Seikyu_Big.h"
#include "invoxa/frmRpt_None_Seikyu_Small.h"

namespace {

template <class T>
std::unique_ptr<VoucherLayout> make() {
    return std::make_unique<T>();
}

const std::map<QString, VoucherLayout::Factory>& registry() {
    static const std::map<QString, VoucherLayout::Factory> layouts = {
        {QStringLiteral("frmRpt_Line_Seikyu_Small"), make<frmRpt_Line_Seikyu_Small>},
        {QStringLiteral("frmRpt_Dot_Big"), make<frmRpt_Dot_Big>},
        {QStringLiteral("frmRpt_Dot_Small"), make<frmRpt_Dot_Small>},
        {QStringLiteral("frmRpt_Line_Seikyu_Big"), make<frmRpt_Line_Seikyu_Big>},
        {QStringLiteral("frmRpt_None_Seikyu_Small"), make<frmRpt_None_Seikyu_Small>},
        {QStringLiteral("frmRpt_None_Seikyu_Big"), make<frmRpt_None_Seikyu_Big>},
        {QStringLiteral("frmRpt_Line_Nouhin_Small"), make<frmRpt_Line_Nouhin_Small>},
        {QStringLiteral("frmRpt_Line_Nouhin_Big"), make<frmRpt_Line_Nouhin_Big>},
        {QStringLiteral("frmRpt_None_Nouhin_Small"), make<frmRpt_None_Nouhin_Small>},
        {QStringLiteral("frmRpt_None_Nouhin_Big"), make<frmRpt_None_Nouhin_Big>},
    };
    return layouts;
}

}  // namespace

std::unique_ptr<VoucherLayout> VoucherLayout::create(const QString& name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second();
}

QStringList VoucherLayout::names() {
    QStringList out;
    for (const auto& [name, factory] : registry()) out << name;
    return out;
}
