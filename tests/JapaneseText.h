#pragma once

// Whether a text meant for the user speaks Japanese: no line of it carries Latin words, except
// inside 「」, where a name (a folder, a code) is quoted as it is.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The lines of `text` (split at CR LF or LF) that hold a Latin word outside 「」.
inline QStringList untranslatedLines(const QString& text) {
    static const QRegularExpression quoted(QStringLiteral("「[^」]*」"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        QString bare = line;
        bare.remove(quoted);
        if (bare.contains(word)) found << line;
    }
    return found;
}
