#pragma once
// The client box of the payment and transfer editors: an editable combo that offers the alias of
// every live client card in the order of the aliases. The aliases are read when the user first
// comes to the list (it drops down, a key is typed into the box, the wheel turns over it), not
// at every opening of the window: a firm of 20,000 clients read them all at each opening, most
// of it spent on a list nobody opened. Typed and chosen texts are the same as with the list read
// at once: the box's completion and its list work on the whole list from the first key typed or
// moving along the list (keys that only leave the box or call a picker read nothing).
//
//   Ealias = AddRow("Klient", new TClientAliasCombo);
//   Ealias->Forget();        // at each opening: read again at the next use, the text kept
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QStringListModel>

#include <limits>

#include "core/Db.h"
#include "core/QueryRows.h"

namespace trovela {

class TClientAliasCombo : public QComboBox {
  public:
    explicit TClientAliasCombo(QWidget* parent = nullptr)
        : QComboBox(parent), aliases_(new QStringListModel(this)) {
        // The list as one block of texts, set at once: an item per alias made and signalled
        // one by one cost as much as the reading.
        setModel(aliases_);
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->installEventFilter(this);
    }
    // The aliases read again at the box's next use (the window opened again); what the box
    // shows now is left as it is.
    void Forget() { read_ = false; }
    bool Read() const { return read_; }
    // The aliases of the live client cards read into the list now, unless read since the last
    // Forget; the typed text, its cursor and the box's signals are left as they were.
    void EnsureRead() {
        if (read_) return;
        read_ = true;
        // Read at once: on SQLite straight from the engine's statement, without the driver's row
        // cache, which cost as much again as the reading.
        QList<QVector<QVariant>> rows;
        ReadQueryRows("SELECT Alias FROM " + Tab("klienci") + " WHERE Anul <> ? ORDER BY Alias",
                      {QString("T")}, std::numeric_limits<int>::max(), 0, nullptr, rows);
        QStringList aliases;
        aliases.reserve(rows.size());
        for (const QVector<QVariant>& r : rows) aliases << r.constFirst().toString();
        const QSignalBlocker b(this);
        const QSignalBlocker e(lineEdit());
        const QString typed = currentText();
        const int cursor = lineEdit()->cursorPosition();
        aliases_->setStringList(aliases);
        setEditText(typed);
        lineEdit()->setCursorPosition(cursor);
    }
    void showPopup() override {
        EnsureRead();
        QComboBox::showPopup();
    }

    // A key that types into the box (its completion needs the list) or moves along the list;
    // F3, F4, Enter, Tab and the like leave the list unread.
    static bool UsesList(const QKeyEvent* e) {
        switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                return true;
            default:
                return !e->text().isEmpty() && e->text().at(0).isPrint();
        }
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (UsesList(e)) EnsureRead();
        QComboBox::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        EnsureRead();
        QComboBox::wheelEvent(e);
    }
    // A key or an input method's text in the box's text: the list is there before the key is
    // taken, for its completion.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == lineEdit() &&
            ((event->type() == QEvent::KeyPress && UsesList(static_cast<QKeyEvent*>(event))) ||
             event->type() == QEvent::InputMethod))
            EnsureRead();
        return QComboBox::eventFilter(watched, event);
    }

  private:
    QStringListModel* aliases_;
    bool read_ = false;
};

}  // namespace trovela
