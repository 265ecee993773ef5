#pragma once
// The document list pattern of the pro-forma, reservation and export lists: the list of headers
// over the lazy row model, an order choice whose entries the column titles select too, a client
// filter filled on its first drop-down, a search that moves to the first row beginning with the
// typed text in the ordered column, the operations panel that hides, a note panel, and below the
// list the lines of the current document, a panel that shrinks.
#include <functional>

#include "core/forms/ListWindow.h"
#include "sales/recurring/DocumentLists.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace trovela {

class TDocListWindow : public TListWindow {
    Q_OBJECT
public:
    TDocListWindow(const QString& name, const QString& title, QWidget* parent = nullptr);

    QComboBox* CBidx = nullptr;
    QComboBox* CBkl = nullptr;
    QPushButton* Bflt = nullptr;
    QPushButton* Bope = nullptr;
    QLabel* HLB = nullptr;           // client details (pro-formas, exports)
    QPlainTextEdit* M1 = nullptr;    // the note (reservations)
    QWidget* PanPoz = nullptr;
    QLabel* Lf = nullptr;
    QPushButton* Bpoz = nullptr;
    QTableView* DBGs = nullptr;
    TSqlRowModel* ModelP = nullptr;

    // The lines of the current row and its client details or note.
    void ShowRow();
    // Edit and delete of the current row through the editor / the statements, with the rights.
    void EditRow(bool restricted);
    // Moves back to the row with the ID after a refresh.
    void MoveTo(const QString& id) { SelectId(id); }
    QString RowText(const char* field) const;

protected:
    // What a subclass sets: the header table, the condition of its kinds for the client combo,
    // whether its lines are found by IDf only, the orders' titles by column (-1 none), the
    // columns searched per order.
    QString HeaderTable = "faktury";
    QString KindCondition;
    bool LinesByIdfOnly = false;
    QList<int> OrderOfColumn;
    QStringList SearchField;
    bool ShowsNote = false;
    // The new document's kind for the editor.
    QString NewKind;

    void SetOrders(const QStringList& items);
    // The list's query set on the model, its order kept for the search.
    void ShowList(const TDocListQuery& q);
    void NewDocument();
    void FormShow() override;
    void AddClick() override { NewDocument(); }
    void DefaultAction(const QString& id) override;
    // Enter / double click: the edit of the list.
    virtual void EditCurrent() { EditRow(true); }
    void ShowClient();
    // The card of the row's client, to change ("Pokaż klienta").
    void OpenClientCard();

private:
    void SearchChanged();
    // The order of the list shown: the keys of its far rows' seeks.
    QList<TOrderKey> order_;
};

}  // namespace trovela
