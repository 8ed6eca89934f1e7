#pragma once

#include <QString>
#include <functional>

class DBCtl;
class HistoryTransfer;

// Recomputes the carried-over stock KuriSuu of every ZaikoTB row from the movements the
// live database still holds:
//   KuriSuu = ZaikoSuu - its receipts' net quantities + its shipments
//             + for each receipt of a product that lists it as a component,
//               the receipt's net quantity x the component quantity,
// exactly in decimal and written as plain decimal text ("9", "-1.5"); every row gets the
// run's stamp as UpdDate, also one whose stamp was empty. A receipt's net quantity is its
// quantity less its returns, as the stock posting moved it; a shipment's returns never moved
// stock and do not count.
// Nothing is committed; on a failure the live connection is rolled back, then the connection's
// error box or the box naming a figure that is no number is shown, and false returned.
class ZaikoKuriUpdate {
public:
    // `advance` runs after each of the four steps (receipts, shipments, components, writing).
    static bool Run(DBCtl& live, HistoryTransfer& transfer, const QString& stamp,
                    const std::function<void()>& advance = {});
};
