#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The customer block of a voucher hand-off. Main stores it in the print ini; when that
// cannot be written it also puts it in the hand-off file as one line whose first field is
// empty, which readers that know nothing of it skip like a subtotal line.
struct HandoffCustomer {
    QString code, company, zip, address, tel, fax;
    QString staff;  // the sender's person in charge

    // The fields of its line in the hand-off file.
    QStringList fields() const;
    // The customer of a hand-off line, or nullopt for any other line.
    static std::optional<HandoffCustomer> fromFields(const QStringList& fields);
    // Whether a hand-off line is meant as the customer line: an empty code and the mark.
    static bool isMarked(const QStringList& fields);

    friend bool operator==(const HandoffCustomer&, const HandoffCustomer&) = default;
};
