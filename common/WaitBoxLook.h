#pragma once

class QDialog;
class QLabel;

// What the two wait boxes share: caption, two-line title, decoration bar, on top without a
// close button, the hourglass over the box, centred on the screen.
class WaitBoxLook {
public:
    static void apply(QDialog* box, QLabel*& lblTitle, QLabel*& ImgBar);
    static void centre(QDialog* box);
};
