#pragma once
// What the two client lists TFKontrah and TFKontrahN share: the pick mode, the search timer,
// the keys and gestures (Enter chooses or edits, arrows move to the grid, typing starts a
// search), the pick of a row, finding a client in a paged list, the right-hand column with the
// operations and the summary, and a few small helpers the client screens use.
#include <QComboBox>
#include <QString>
#include <functional>
#include <optional>

#include "core/forms/DropDownCombo.h"
#include "clients/ClientListQuery.h"
#include "core/forms/ListWindow.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace trovela {

// Return or keypad Enter without other modifiers.
bool IsEnterKey(const QKeyEvent* e);
// A letter, a digit, a blank, "-" or ".": typed anywhere in a list it starts a search.
bool TypesSearchCharacter(const QKeyEvent* e);

// Columns both client lists show: the e-mail mark that leads them, the names and the address
// (the short name to the street), and the sales terms (the payment to the sales agent).
TColumn ClientMailMarkColumn();
QList<TColumn> ClientNameAndAddressColumns();
QList<TColumn> ClientTermsColumns();

// Marks the client with that ID deleted and removes it where it was never exchanged and no
// document or payment names it (inside the caller's transaction); false when a statement fails.
bool DeleteClientRow(const QString& id);

// A new client through the full card TFKontrahAdd: the ID the card answers ("" when it answers
// none), or nothing when the card is not available or is left without saving.
std::optional<QString> AddClientOnFullCard();

// A double click on a row of a sales grid prints that document.
void ConnectSalesDocumentPrint(QTableView* grid, TSqlRowModel* model);
// The transfer order of the client with that ID.
void PrintClientTransferOrder(const QString& id);

class TClientListWindow : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PickMode MEMBER PickModeText)

  public:
    ~TClientListWindow() override;

    // "F" while a caller chooses a client; cleared when the form closes.
    QString PickModeText;

    QLabel* HLB = nullptr;  // summary of the current client
    QPushButton* Bope = nullptr;

    // The query of the last load.
    const TClientQuery& LastQuery() const { return lastQuery_; }
    // The current row's field ("" without one).
    QString CurrentField(const QString& field) const;

    Q_INVOKABLE virtual void AddClient() = 0;
    Q_INVOKABLE virtual void EditClient() = 0;
    virtual void RunSearch() = 0;
    void BwybClick() { Choose(); }

    void done(int result) override;

  protected:
    TClientListWindow(QWidget* parent, ClientChooser chooser);

    // The "U" action of a row.
    virtual void DeleteAction() = 0;

    void DefaultAction(const QString& id) override;
    void ActionClick(const QString& code, const QString& id) override;
    bool PickRow(const QString& id) override;
    void AddClick() override { AddClient(); }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Moves the operations panel Aoper (with the given links) out of the grid's row into a
    // right-hand column with the summary HLB under it; answers the column's layout for what else
    // goes there.
    QVBoxLayout* BuildRightPanel(QHBoxLayout* middle, const QString& operations);
    // "Ukryj Operacje" / "Pokaż Operacje" at the start of the button bar.
    void AddOperationsToggle();
    // A filter combo with its label at the end of the filter bar; it reads the towns before it
    // drops down and loads the list again when one is chosen.
    QComboBox* AddFilterCombo(const char* name, const QString& label, int minWidth);
    // The towns of the town filter, read on its first drop-down.
    virtual void FillTowns() = 0;
    // Selects the client, fetching pages of the last query up to its row.
    bool SelectClient(const QString& id);

    // Besides the search box, the widgets where a typed letter stays.
    QList<QWidget*> KeepTyping;
    // Where the cursor goes in the search box after a letter typed elsewhere (-1: at the end).
    int TypedCursorAt = -1;

    TClientQuery lastQuery_;
    QTimer* searchTimer_ = nullptr;
    QWidget* rightPanel_ = nullptr;

  private:
    void EnterPressed();

    ClientChooser chooser_;
};

}  // namespace trovela
