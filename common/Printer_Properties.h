#pragma once

#include "common/LayoutElement.h"

class PrintDevice;
class QWidget;

// The program's printer and the procedures that put a layout's elements on it. Positions
// map to device dots as p x g_DpiX - g_OffsetX and p x g_DpiY - g_OffsetY (p in inches).
extern double g_DpiX;
extern double g_DpiY;
extern double g_OffsetX;
extern double g_OffsetY;

// The printer of this program, kept from one run to the next.
PrintDevice& CurrentPrinter();
// Drops the printer and zeroes the four variables (tests start afresh).
void ResetPrinter();

// The print-setup dialog. 0 when a printer was confirmed (resolution and offsets then read
// into the four variables), -1 when cancelled (nothing changes).
short PrinterSelect(QWidget* p_Form);

// Throws the printer's failure when `ok` is false: OrvError PrinterError carrying the line
// that says why (the printer's errorText()).
void CheckPrinter(bool ok);

// Each draws only a visible element and throws OrvError when the device fails.
void PrintLine(const LayoutLine& p_Line);
void PrintLabelBox(const LayoutLabel& p_Label);
void PrintLabelCaption(const LayoutLabel& p_Label, const bool& p_Transparent);

// The label as it is to print within its box (what PrintLabelCaption prints, in the printer's
// font): at its own size when its caption fits, else at the largest size (in quarter points)
// down to p_Floor at which it fits. Below the floor a figure gives way to p_Overflow, itself made
// as small as it must be to fit; a text keeps, at the floor, its longest beginning that ends on
// a character boundary and fits.
LayoutLabel FitLabelCaption(const LayoutLabel& p_Label, double p_Floor, const QString& p_Overflow);
LayoutLabel FitLabelText(const LayoutLabel& p_Label, double p_Floor);
// A code or a unit prints whole at its place: at its own size when it fits its box, else at the
// largest size (in quarter points) at which it fits, however small.
LayoutLabel FitLabelWhole(const LayoutLabel& p_Label);
