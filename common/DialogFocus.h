#pragma once

#include <QObject>
#include <initializer_list>

class QWidget;

// The focus colours of a dialog's text boxes and buttons: cyan while one has the focus; on
// leaving, a box turns white again and a button takes the dialog's background colour. Boxes
// can also select their whole text on getting the focus (at once, so keys already on their way
// replace it; again after a click, whose press would drop the selection).
class DialogFocus : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* dialog, std::initializer_list<QWidget*> widgets,
                        bool selectText = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogFocus(QWidget* dialog, bool selectText);
    QWidget* m_dialog;
    bool m_selectText;
};
