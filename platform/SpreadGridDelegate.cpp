#include "platform/SpreadGridDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QtMath>

#include "platform/SpreadGrid.h"

namespace {

// Room a line editor keeps beside its text: a margin at each side and the cursor.
constexpr int kEditorRoom = 2 * 2 + 2;
const char* const kCellRect = "orvCellRect";

// An editor is as wide as its cell, and wider while its text needs it, so the whole value
// shows while it is edited; a number's editor grows to the left, as its text stands right.
// It never reaches past the grid's visible area: cut there, it would hide the text's end and
// the caret, while an editor that keeps its own width scrolls its text to the caret.
void fitEditor(QLineEdit* editor) {
    const QRect cell = editor->property(kCellRect).toRect();
    if (!cell.isValid()) return;
    const QMargins m = editor->textMargins();
    const int need = qCeil(QFontMetricsF(editor->font()).horizontalAdvance(editor->text())) +
                     kEditorRoom + m.left() + m.right();
    QRect r = cell;
    if (need > r.width()) {
        if (editor->alignment() & Qt::AlignRight)
            r.setLeft(r.right() + 1 - need);
        else
            r.setWidth(need);
    }
    if (const QWidget* area = editor->parentWidget()) {
        const QRect shown = r.intersected(area->rect());
        if (!shown.isEmpty()) r = shown;  // a cell scrolled out of sight keeps its place
    }
    if (editor->geometry() != r) editor->setGeometry(r);
}

}  // namespace

SpreadGridDelegate::SpreadGridDelegate(SpreadGrid* grid)
    : QStyledItemDelegate(grid), m_grid(grid) {}

int SpreadGridDelegate::textMargin(const QWidget* grid) {
    const QStyle* style = grid ? grid->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
}

void SpreadGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_Selected;  // rows are coloured by the forms, not selected
    const int type = m_grid->formatAt(index.column() + 1, index.row() + 1).type;
    option->displayAlignment =
        Qt::AlignVCenter | (type == CellTypeNumber ? Qt::AlignRight : Qt::AlignLeft);
    if (index.data(SpreadGrid::BoldRole).toBool()) option->font.setBold(true);
}

// Text cells are drawn directly: background, text clipped at the cell's edge, the focus frame
// of the active cell. The style's full item pass costs several times as much, and a scan
// repaints every visible cell of its grid before the window is free again.
void SpreadGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int type = m_grid->formatAt(index.column() + 1, index.row() + 1).type;
    if (type == CellTypeCheckBox) {
        paintCheck(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    if (!text.isEmpty()) {
        const int margin = textMargin(w);
        painter->save();
        if (index.data(SpreadGrid::BoldRole).toBool()) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
        } else {
            painter->setFont(option.font);
        }
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        const int align =
            Qt::AlignVCenter | (type == CellTypeNumber ? Qt::AlignRight : Qt::AlignLeft);
        painter->drawText(option.rect.adjusted(margin, 0, -margin, 0), align | Qt::TextSingleLine,
                          text);
        painter->restore();
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = index.data(Qt::BackgroundRole).value<QBrush>().color();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
    }
}

void SpreadGridDelegate::paintCheck(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionButton box;
    const int bw = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, w);
    const int bh = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, w);
    box.rect = QRect(opt.rect.center().x() - bw / 2, opt.rect.center().y() - bh / 2, bw, bh);
    const bool on = m_grid->cellValue(index.column() + 1, index.row() + 1) == QLatin1String("1");
    box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
}

QWidget* SpreadGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    const SpreadGridCellFormat f = m_grid->formatAt(index.column() + 1, index.row() + 1);
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (f.type == CellTypeNumber) editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // No length limit of the editor's own: it would cut a paste or a scan, which the cell
    // takes whole or refuses whole; typed keys are held to the limit as they come.
    connect(editor, &QLineEdit::textChanged, editor, [editor] { fitEditor(editor); });
    return editor;
}

void SpreadGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    editor->setProperty(kCellRect, option.rect);
    editor->setGeometry(option.rect);
    if (auto* le = qobject_cast<QLineEdit*>(editor)) fitEditor(le);
}

void SpreadGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* le = qobject_cast<QLineEdit*>(editor);
    if (!le || le->isModified()) return;  // never overwrite what the user is typing
    const int col = index.column() + 1, row = index.row() + 1;
    le->setText(
        SpreadGridCell::editTextOf(m_grid->formatAt(col, row), m_grid->cellValue(col, row)));
}

void SpreadGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                      const QModelIndex& index) const {
    if (auto* le = qobject_cast<QLineEdit*>(editor)) m_grid->applyUserEdit(index, le);
}

bool SpreadGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* le = qobject_cast<QLineEdit*>(object);
    if (le && event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (!im->commitString().isEmpty()) {
            const QString kept = m_grid->filterTyped(im->commitString(), le);
            if (kept != im->commitString())
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
        return false;
    }
    if (le && event->type() == QEvent::KeyPress &&
        m_grid->editorKey(le, static_cast<QKeyEvent*>(event)))
        return true;
    if (le && event->type() == QEvent::KeyPress) {
        // Keys the editor keeps for itself; the base filter would end the edit on some.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Escape && key != Qt::Key_Tab && key != Qt::Key_Backtab &&
            key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
