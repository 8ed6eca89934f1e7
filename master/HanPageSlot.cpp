/*
 * Makes page 1 as a page whose only widget is a code box of at most 14 characters; showing the
 * page marks it initialised in the shell and passes the box to the shell's focus rule.
 */
#include "master/HanPageSlot.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "master/MasterPage.h"
#include "master/frmMaster.h"

namespace {

// Until the bill-of-materials page is built: its code box, which takes scans and does nothing.
class HanPagePlaceholder : public MasterPage {
public:
    explicit HanPagePlaceholder(frmMaster& shell) : MasterPage(shell, frmMaster::Han) {
        auto* lay = new QVBoxLayout(this);
        m_box = new QLineEdit;
        m_box->setObjectName(QStringLiteral("txtbarhan"));
        m_box->setMaxLength(14);
        // The stretch goes in first, so the box sits at the bottom of the page.
        lay->addStretch();
        lay->addWidget(m_box);
    }
    QLineEdit* CodeBox() const override { return m_box; }
    void Shown() override {
        shell().m_HanInit = true;
        shell().FocusRule(m_box);
    }

private:
    QLineEdit* m_box;
};

}  // namespace

MasterPage* CreateHanPage(frmMaster& shell) { return new HanPagePlaceholder(shell); }
