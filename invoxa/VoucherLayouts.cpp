// The registry of voucher layouts by name.
#include <map>

#include "invoxa/VoucherLayout.h"
#include "invoxa/frmRpt_Line_Seikyu_Small.h"

namespace {

template <class T>
std::unique_ptr<VoucherLayout> make() {
    return std::make_unique<T>();
}

const std::map<QString, VoucherLayout::Factory>& registry() {
    // Built on first use and kept; each entry pairs a layout name with a factory that makes a new
    // layout of that type.
    static const std::map<QString, VoucherLayout::Factory> layouts = {
        {QStringLiteral("frmRpt_Line_Seikyu_Small"), make<frmRpt_Line_Seikyu_Small>},
    };
    return layouts;
}

}  // namespace

std::unique_ptr<VoucherLayout> VoucherLayout::create(const QString& name) {
    const auto found = registry().find(name);
    // An unknown name gives nullptr, which the print run's load turns into an error; each found
    // name builds a fresh layout.
    return found == registry().end() ? nullptr : found->second();
}

QStringList VoucherLayout::names() {
    QStringList out;
    // Names come out in the map's sorted key order.
    for (const auto& [name, factory] : registry()) out << name;
    return out;
}
