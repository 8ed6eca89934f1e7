#pragma once

#include <QStyledItemDelegate>

class SpreadGrid;

// Paints the cells of a SpreadGrid by their kind (right-aligned numbers, centred check
// boxes, bold cells, no selection fill) and gives each editable kind its line editor.
class SpreadGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SpreadGridDelegate(SpreadGrid* grid);

    // Room left free at each side of a cell's text.
    static int textMargin(const QWidget* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void paintCheck(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;

    SpreadGrid* m_grid;
};
