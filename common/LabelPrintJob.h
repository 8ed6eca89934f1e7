#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "common/LabelLayout.h"
#include "common/LabelPlan.h"

class CLabeljetCtrl;

// One label document on an opened control: the labels of the chosen pages, each with its
// symbol, code text and name, and the operation-key strips on every page. It draws every
// page once; copies are the printer's business.
class LabelPrintJob {
public:
    struct Extras {
        QString mark;          // written before and after every code
        double barHeight = 0;  // mm
        bool code = false;
        double codeX = 0, codeY = 0;
        bool name = false;
        double nameX = 0, nameY = 0;
        bool strip[2] = {false, false};
        double stripX[2] = {0, 0}, stripY[2] = {0, 0};
        QStringList stripCaptions[2];  // five per strip; a second line after "\n"
    };
    struct Result {
        bool ok = false;
        QString error;            // the printer's failure, when not ok
        QStringList unencodable;  // codes printed as text only, each once
        QList<int> doneRows;      // plan rows whose labels were all printed
    };

    // Prints pages first..last of the plan; `ctl` has a printer (SetPrtHdc gave 1).
    static Result run(CLabeljetCtrl& ctl, const LabelPlan& plan, const LabelLayout::Sheet& sheet,
                      const Extras& extras, int64_t first, int64_t last);
};
