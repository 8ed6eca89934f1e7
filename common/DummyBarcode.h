#pragma once

#include <QString>

// The reader of a program without one: never a scan.
class DummyBarcode {
public:
    QString getBarcode() const { return QString(); }
};
