#pragma once
// TFKontrah "Klienci": the firm's card file of contractors. A paged grid over the live clients
// with a search box (the search tabs and the setting SZ choose the field, how it searches and the
// order), filters by kind, group, sales agent, area, town and keywords, the summary of the
// current client, pages with its sales, purchases, persons and contacts, and the operations that
// add, change and delete clients and lead to documents, printouts and exports.
//
// It is also the client chooser of the document editors: a caller makes Bwyb visible and sets
// PickMode "F"; the pick writes every chosen-client value (clients/ClientRecord.h) and closes
// with OK. Bwyb stays as the last caller left it.
#include <QString>

#include "clients/ClientListQuery.h"
#include "core/forms/ListWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace trovela {

class TFKontrah : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PickMode MEMBER PickModeText)
    // The same field under the name some callers use.
    Q_PROPERTY(QString OpenMode MEMBER PickModeText)

  public:
    explicit TFKontrah(QWidget* parent = nullptr);
    ~TFKontrah() override;

    // "F" while a caller chooses a client; cleared when the form closes.
    QString PickModeText;

    // Components.
    QTabBar* PageSz = nullptr;   // search tabs
    QComboBox* CBg = nullptr;    // group
    QComboBox* CBak = nullptr;   // sales agent
    QComboBox* CBceg = nullptr;  // area
    QComboBox* CBmi = nullptr;   // town
    QLineEdit* Eks = nullptr;    // keywords
    QTabBar* TabC = nullptr;     // kinds
    QLabel* HLB = nullptr;       // summary of the current client
    QLabel* STpkt = nullptr;     // its loyalty points (hidden)
    QPushButton* Bope = nullptr;
    QPushButton* AdvGlassButton1 = nullptr;  // "A a": the grid font
    QMenu* pmCZ = nullptr;
    QMenu* pmWind = nullptr;
    QTabWidget* PageC = nullptr;  // detail pages
    QTableView* DBGf = nullptr;   // sales
    TSqlRowModel* SalesModel = nullptr;
    QTableView* DBGz = nullptr;  // purchases
    TSqlRowModel* PurchaseModel = nullptr;
    QTreeWidget* LVo = nullptr;  // persons
    QLabel* Linst = nullptr;
    QPushButton* Bdodkl = nullptr;
    QTreeWidget* LVw = nullptr;   // contacts of the representatives
    QTableWidget* SGu = nullptr;  // devices (left empty here)
    int FontChoice = 8;           // 8, 9 or 10

    // The query of the last load.
    const TClientQuery& LastQuery() const { return lastQuery_; }
    // The current row's field ("" without one).
    QString CurrentField(const QString& field) const;

    // Operations.
    Q_INVOKABLE void AddClient();
    Q_INVOKABLE void EditClient();
    Q_INVOKABLE void DeleteClients();
    Q_INVOKABLE void PrintInvoiceStatement();
    Q_INVOKABLE void SaveMailAddresses();
    Q_INVOKABLE void RefreshDetailPage();
    void AoperAnchorClick(const QString& code);
    void BwybClick() { Choose(); }
    // The search of the box as the setting SZ of the search tab says: a new query, or (digit 1)
    // the cursor moved to the first row whose field begins with the text.
    void RunSearch();
    // Font choice 8, 9 or 10, stored with the column widths.
    void ChooseFont(int size);
    void SaveLayout();
    void ApplyLayout();
    // The file the e-mail addresses go to.
    static QString MailAddressFile();

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void OperationClick(const QString& code) override { AoperAnchorClick(code); }
    void DefaultAction(const QString& id) override;
    bool PickRow(const QString& id) override;
    void AddClick() override { AddClient(); }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public:
    void done(int result) override;

  private:
    void BuildLayout();
    void FillFilterLists();
    void FillTowns();
    void RowChanged();
    void EnterPressed();
    void HeaderClicked(int column);
    void LocateSearchText();
    bool SelectClient(const QString& id);
    QString FilterText(QComboBox* combo) const;
    void LoadPersons(const QString& id);
    void LoadContacts(const QString& id);
    // Shows a form of the factory with the fields set; its result (Rejected when not built).
    int OpenFormWithClient(const QString& form,
                           const QList<std::pair<const char*, QString>>& fields,
                           const QString& code);

    TClientQuery lastQuery_;
    QTimer* searchTimer_ = nullptr;
    QTimer* filterTimer_ = nullptr;
    bool exporting_ = false;
    bool shown_ = false;
    QWidget* rightPanel_ = nullptr;
};

}  // namespace trovela
