#pragma once

#include <QString>

class c_ListIniFileIO;

// The message boxes that the stock page, the list pages and the voucher hand-off share.
namespace ListMessages {

// A typed or scanned code that no product has; `products` is the product page's caption.
void NotRegistered(const QString& products, const QString& code);
// A registered product that the stock filters exclude.
void NotApplicable(const QString& code);
// The question before a long fill: vbYes or vbNo.
int AskManyRows(int count);
// Printing (or handing off) an empty list; `title` names the command.
void NothingToPrint(const QString& title);

}  // namespace ListMessages
