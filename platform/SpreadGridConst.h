#pragma once

// Constants of the grid, with the values the forms were written against, so that a form reads
// grid->setCellType(CellTypeNumber) or grid->setAction(ActionDeleteRow) as it always did.

enum SpreadCellType : int {
    CellTypeDate = 0,
    CellTypeEdit = 1,
    CellTypeNumber = 2,
    CellTypeStaticText = 5,
    CellTypeTime = 6,
    CellTypeCheckBox = 10,
};

enum SpreadAction : int {
    ActionActiveCell = 0,  // the current cell (Col, Row) becomes the active cell
    ActionGotoCell = 1,    // scroll the current cell into view
    ActionClear = 3,       // empty the current cell, or the block in block mode
    ActionDeleteRow = 5,   // rows below move up; the row count stays
    ActionInsertRow = 7,   // rows from the current one move down; the row count stays
    ActionClearText = 12,  // as ActionClear
    ActionSort = 25,       // sort the block Col..Col2, Row..Row2 by the sort keys
};

enum SpreadSortBy : int {
    SortByRow = 0,
    SortByCol = 1,
};

enum SpreadSortKeyOrder : int {
    SortKeyOrderNone = 0,
    SortKeyOrderAscending = 1,
    SortKeyOrderDescending = 2,
};

// What Enter does after it has ended an edit (Tab always moves to the next cell).
enum SpreadEditEnterAction : int {
    EditEnterActionNone = 0,
    EditEnterActionDown = 2,
    EditEnterActionRight = 4,
    EditEnterActionNext = 5,
};
