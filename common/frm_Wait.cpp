/*
 * Shows a progress wait box: a WaitBox with a caption that blinks while waiting, a message line
 * and a progress bar. The bar's maximum is chosen once, when the box is built, from the operation
 * word in g_WaitSyori. Two words have fixed maxima, and any other word goes to the resolver the
 * program registered; with no answer the bar keeps QProgressBar's default maximum of 100. Show
 * loads the one shared box through loadedBox, and onUnload empties g_WaitSyori, so the word has to
 * be set again before each Show.
 */
#include "common/frm_Wait.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

QString g_WaitSyori;

namespace {

QPointer<WaitBox>& loadedBox() {
    static QPointer<WaitBox> box;
    return box;
}

frm_Wait::MaxResolver& maxResolver() {
    static frm_Wait::MaxResolver resolver;
    return resolver;
}

// The fixed words are checked first, so a resolver can never override them; an empty resolver, or
// one returning nullopt, leaves the bar's maximum unchanged.
std::optional<int> maximumFor(const QString& word) {
    if (word == QStringLiteral("履歴保存")) return 14;
    if (word == QStringLiteral("履歴読込")) return 11;
    if (maxResolver()) return maxResolver()(word);
    return std::nullopt;
}

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

void frm_Wait::setMaxResolver(MaxResolver resolver) { maxResolver() = std::move(resolver); }

frm_Wait::frm_Wait() : WaitBox(QStringLiteral("frm_Wait"), 170, loadedBox()) {
    lblWait = new QLabel(QStringLiteral("只今、処理を行っています"), this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setGeometry(24, 84, 320, 20);
    setTextColour(lblWait, kBlack);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(24, 104, 320, 20);

    PrgBar = new QProgressBar(this);
    PrgBar->setObjectName(QStringLiteral("PrgBar"));
    PrgBar->setGeometry(24, 130, 312, 20);
    PrgBar->setTextVisible(false);
    PrgBar->setMinimum(0);
    // Read only here, so changing g_WaitSyori while the box is loaded does not change the maximum.
    if (const auto max = maximumFor(g_WaitSyori)) PrgBar->setMaximum(*max);
    PrgBar->setValue(0);
}

frm_Wait* frm_Wait::Show() {
    return showLoaded<frm_Wait>(loadedBox(), [] { return new frm_Wait(); });
}

frm_Wait* frm_Wait::Loaded() { return static_cast<frm_Wait*>(loadedBox().data()); }

void frm_Wait::Unload() { unloadLoaded(loadedBox()); }

void frm_Wait::SetWaiteEnd() { setWaiteEndOf(loadedBox()); }

// Toggles on each call: black turns blue, and any other colour, blue included, turns black.
void frm_Wait::whileWaiting() {
    const bool black = lblWait->palette().color(QPalette::WindowText) == kBlack;
    setTextColour(lblWait, black ? kBlue : kBlack);
}

void frm_Wait::onUnload() { g_WaitSyori.clear(); }
