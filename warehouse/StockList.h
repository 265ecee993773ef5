#pragma once
// The list window shared by the warehouse document lists (PW, RW, MM and kit assemblies): the
// documents of a period, newest first, the lines of the current one below, and the operations
// new, change, delete, print and export.
#include <QDate>

#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace trovela {

// The list's SELECT for the kind ("PW", "RW", "MM", "KPL") and filters. A PW or RW row shows the
// quantity and the purchase value of its lines whatever the header's own columns hold.
struct TStockListQuery {
    QString sql;
    QVariantList params;
};
TStockListQuery StockListQuery(const QString& kind, const QDate& from, const QDate& to,
                               bool allDates, const QString& rej, const QString& source,
                               const QString& target, const QString& kitCode = {},
                               const QString& componentCode = {}, int order = 0);

class TStockList : public TListWindow {
    Q_OBJECT
  public:
    TStockList(const QString& kind, const QString& caption, const QString& heading,
               const QString& editorClass, QWidget* parent = nullptr);

    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QComboBox* CBok = nullptr;
    QComboBox* CBr = nullptr;    // PW: registers
    QCheckBox* Cball = nullptr;  // MM: all dates
    QComboBox* CBidx = nullptr;  // MM: order by date, register or operator
    QComboBox* CBm1 = nullptr;   // MM: source warehouse
    QComboBox* CBm2 = nullptr;   // MM: target warehouse
    QLineEdit* Ekpw = nullptr;   // KPL: kit code
    QLineEdit* Ekrw = nullptr;   // KPL: component code
    QTableView* DBGs = nullptr;
    TSqlRowModel* LinesModel = nullptr;
    QPlainTextEdit* Mnot = nullptr;

    void NewDocument();
    void EditDocument();
    void DeleteDocument();
    void PrintDocument();
    void RefreshLines();
    // The period entries of CBok: from and to for the entry's index.
    static std::pair<QDate, QDate> PeriodOf(int index, const QDate& today);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void ActionClick(const QString& code, const QString& id) override;
    void AddClick() override { NewDocument(); }

  private:
    QString kind_, caption_, editor_;
};

}  // namespace trovela
