#pragma once

#include <QString>
#include <exception>

// Rules every page-by-page print run shares: how many pages a grid makes, how the page boxes
// are repaired before a run, and the box that ends a run that failed.
namespace PrintRun {

// Pages of `perPage` rows each; a partial page counts as a whole one.
int pageCount(int rows, int perPage);

// The page boxes as a run takes them, repaired in place: a first page that is no whole number
// or lies outside 1..pageCount becomes 1; a last page that is no whole number, lies outside
// 1..pageCount or before the first becomes pageCount.
void repairRange(QString& first, QString& last, int pageCount);

// The line that says why a run stopped: a printer failure's own line, else a general one.
QString failureCause(const std::exception& e);

// " 印刷エラー": the run has stopped and its document was discarded; `cause` is the line that
// says why.
void showPrintError(const QString& cause);

}  // namespace PrintRun
