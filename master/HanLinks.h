#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "common/HeldWrite.h"
#include "storekeep/StoreTypes.h"
#include "storekeep/TBTable.h"

class DBCtl;
class RunBoxes;
class TBHSeihin;

// The bill-of-materials work of the BOM page without its widgets: one chosen source product,
// the two views of HSeihinTB around it (0: what the source is made of, 1: what it is part
// of), linking a product to the source with every check in order, quantity edits, the
// update and the delete with renumbering. Each link and each delete is one unit of work; a
// failed one is rolled back and both views are read again, so the lists always show what the
// database holds. One that never got its write turn reads nothing: the lists stay as shown.
class HanLinks {
public:
    // The words the messages use: the finished-product word (view 0's caption), the page's
    // own word (view 1's caption) and the products page's caption.
    struct Words {
        QString kansei, chukan, products;
    };

    // A box for the page to show; empty title when all went well.
    struct Message {
        QString title, text;
        enum class Focus { CodeBox, LinkToggle, Grid } focus = Focus::CodeBox;
        // The code could not be looked up: the data store has said why, and no box follows.
        bool unread = false;
        bool isSet() const { return !title.isEmpty() || unread; }
    };

    // One grid row of a view.
    struct Row {
        QString renban, code, name, suuryou, unit;
        qint32 bufferRow = 0;
    };

    enum class LinkResult { Linked, Refused, InsertFailed };

    HanLinks(DBCtl& db, Words words);

    void setWords(const Words& words) { m_words = words; }
    int view() const { return m_view; }
    void setView(int view) { m_view = view; }

    // The chosen source as stored in Master; "" until one is chosen.
    QString motoCode() const { return m_motoCode; }
    QString motoName() const { return m_motoName; }
    QString motoUnit() const { return m_motoUnit; }
    // The code shown in the source label; "" when the page is emptied (the source stays).
    QString shownCode() const { return m_shownCode; }
    void clearShown() { m_shownCode.clear(); }

    // Looks `code` up and makes it the source; a product not registered gives its message.
    Message chooseSource(const QString& code);

    // Reads both views' rows of the source from the database; false when a view could not be
    // read (the data store has reported why) and its buffer stays as it was.
    bool reload();

    // The rows of a view from its buffer. View 0 first closes up its numbers in the write turn,
    // on the list as stored then, and commits; edits not yet updated keep the numbers as read.
    std::vector<Row> rows(int view);

    // Links `code` to the source in the current view, after the checks of the page in their
    // order; those that read the data run inside the write turn, after both views are read
    // again, and a refusal gives the turn back before it returns. `duplicateRow` gets the
    // 1-based row of an equal code in the view as read again. readAgain() says whether both
    // views were read again (the grid is then filled anew from them).
    LinkResult link(const QString& code, Message* message, int* duplicateRow);

    // Stores an edited quantity in the current view's buffer (written by update()).
    void setQuantity(qint32 bufferRow, const QString& value);
    QString quantity(qint32 bufferRow) const;

    // Writes the edited quantities of both views and commits. False when a row could not be
    // written (the data store has shown why): the rows before it are kept, it and the rest stay
    // marked for the next update. False too, with nothing kept and every edit still marked,
    // when held() says why. Raises OrvError when the write turn or the commit fails otherwise.
    bool update();

    // Removes the link of buffer row `bufferRow` of the current view, found again by its two
    // products in the list as stored once the turn is held, with the renumbering of view 0, in
    // one commit. False when the link is gone or a statement failed (rolled back), or when no
    // write turn was had; readAgain() says whether both views were read again. Where they
    // cannot be, the current view's buffer is as the grid shows it, so a retry removes the link
    // once.
    bool remove(qint32 bufferRow);

    // Whether the last link or removal read both views again. One that got no write turn read
    // nothing: the views, and the grid filled from them, stay as the user left them.
    bool readAgain() const { return m_readAgain; }

    // Why the last link, update or removal stored nothing, when another program held the data
    // file past the wait, a size limit stopped a write, the disk was full or the system could
    // not write the file (no box shown: the page says so); None otherwise.
    HeldWrite::Cause held() const { return m_held; }

    // Message texts of the page.
    QString currentWord() const { return m_view == 0 ? m_words.kansei : m_words.chukan; }
    QString otherWord() const { return m_view == 0 ? m_words.chukan : m_words.kansei; }
    Message notRegistered(const QString& titleWord, const QString& textWord,
                          const QString& code) const;

    // The highest link number in the list of finished product `code`, plus one, as "00000".
    QString nextRenban(const QString& code);

private:
    TBHSeihin& viewBuffer(int view);
    QString tailOwn() const;
    QString tailPartOf() const;
    Message checkSource(const QString& code) const;
    Message checkStored(const QString& code, int* duplicateRow);
    DBResult insertLink(const QString& code);
    bool hasGaps();
    void closeUp();
    void rollbackQuietly();
    bool takeTurn();
    // `shown`: the rows of the current view the grid shows, for a removal (see remove).
    void failed(RunBoxes& boxes, const TBTable::Rows* shown);

    DBCtl& m_db;
    Words m_words;
    int m_view = 0;
    QString m_motoCode, m_motoName, m_motoUnit, m_shownCode;
    HeldWrite::Cause m_held = HeldWrite::Cause::None;
    bool m_readAgain = false;
};
