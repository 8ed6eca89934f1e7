/*
 * Reads the RLIMIT_FSIZE limit, ignores SIGXFSZ so oversized writes fail instead of ending the
 * program, and formats sizes in kilobytes.
 */
#include "platform/FileSizeLimit.h"

#include <sys/resource.h>

#include <QLocale>
#include <algorithm>
#include <csignal>

namespace FileSizeLimit {

void failWritesInsteadOfEnding() { std::signal(SIGXFSZ, SIG_IGN); }

qint64 bytes() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    return static_cast<qint64>(limit.rlim_cur);
}

bool stops(qint64 size) {
    const qint64 limit = bytes();
    return limit >= 0 && limit < size;
}

QString kilobytes(qint64 bytes, bool roundUp) {
    constexpr qint64 kb = 1024;
    bytes = std::max<qint64>(bytes, 0);
    // Rounding up, 1025 bytes give (1025+1023)/1024 = 2, "2 KB"; rounding down, 1 KB; a negative
    // size counts as 0.
    return QLocale(QLocale::Japanese, QLocale::Japan)
               .toString(roundUp ? (bytes + kb - 1) / kb : bytes / kb) +
           QStringLiteral(" KB");
}

}  // namespace FileSizeLimit
