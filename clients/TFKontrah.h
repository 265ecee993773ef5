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

#include "clients/ClientListCommon.h"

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

class TFKontrah : public TClientListWindow {
    Q_OBJECT
    // The same field under the name some callers use.
    Q_PROPERTY(QString OpenMode MEMBER PickModeText)

  public:
    explicit TFKontrah(QWidget* parent = nullptr);
    ~TFKontrah() override;

    // Components.
    QTabBar* PageSz = nullptr;   // search tabs
    QComboBox* CBg = nullptr;    // group
    QComboBox* CBak = nullptr;   // sales agent
    QComboBox* CBceg = nullptr;  // area
    QComboBox* CBmi = nullptr;   // town
    QLineEdit* Eks = nullptr;    // keywords
    QTabBar* TabC = nullptr;     // kinds
    QLabel* STpkt = nullptr;     // its loyalty points (hidden)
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

    // Operations.
    Q_INVOKABLE void AddClient() override;
    Q_INVOKABLE void EditClient() override;
    Q_INVOKABLE void DeleteClients();
    Q_INVOKABLE void PrintInvoiceStatement();
    Q_INVOKABLE void SaveMailAddresses();
    Q_INVOKABLE void RefreshDetailPage();
    void AoperAnchorClick(const QString& code);
    // The search of the box as the setting SZ of the search tab says: a new query, or (digit 1)
    // the cursor moved to the first row whose field begins with the text.
    void RunSearch() override;
    // Font choice 8, 9 or 10, stored with the column widths.
    void ChooseFont(int size);
    void SaveLayout();
    void ApplyLayout();
    // The file the e-mail addresses go to.
    static QString MailAddressFile();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { AoperAnchorClick(code); }
    void DeleteAction() override { DeleteClients(); }

  public:
    void done(int result) override;

  private:
    void BuildLayout();
    void FillFilterLists();
    void FillTowns() override;
    void RowChanged();
    void HeaderClicked(int column);
    void LocateSearchText();
    QString FilterText(QComboBox* combo) const;
    void LoadPersons(const QString& id);
    void LoadContacts(const QString& id);
    // Shows a form of the factory with the fields set; its result (Rejected when not built).
    int OpenFormWithClient(const QString& form,
                           const QList<std::pair<const char*, QString>>& fields,
                           const QString& code);

    QTimer* filterTimer_ = nullptr;
    bool exporting_ = false;
    bool shown_ = false;
};

}  // namespace trovela
