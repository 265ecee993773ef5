#pragma once
// The farmer VAT RR invoice list ("Faktury VAT RR"): the live VRR documents by date, register or
// client, searched on the sort column, with the current invoice's lines and its client's contact
// note, and new, change, delete, print and show client.
#include "core/forms/ListWindow.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace trovela {

// True for a cell of the list's first column whose invoice was made from another document: it
// carries the document mark.
bool HasDocumentMark(const QModelIndex& index);

class TFfakturyRR : public TListWindow {
    Q_OBJECT
  public:
    explicit TFfakturyRR(QWidget* parent = nullptr);

    QComboBox* CBidx = nullptr;
    QLineEdit* EAlias = nullptr;
    QPushButton *Bflt = nullptr, *Bope = nullptr, *Bpoz = nullptr;
    QGroupBox* Ppoz = nullptr;
    QTableView* DBGs = nullptr;
    TSqlRowModel* Lines = nullptr;
    QLabel* LBnot = nullptr;

    void LoadLines();
    // The search: the first row whose sort column begins with the typed text as typed (letter
    // case counts); the first row for an empty text.
    void LocateSearch();
    void ShowClientNote();
    void NewInvoice();
    void EditInvoice();
    void DeleteInvoice();
    void PrintInvoice();
    void ShowClient();
    void APoperacjeAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { PrintInvoice(); }
    void AddClick() override { NewInvoice(); }
};

}  // namespace trovela
