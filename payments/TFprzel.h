#pragma once
// "Przelewy": the transfer orders and cash deposit forms the firm printed and kept; a new order
// of each kind and direction, printing a kept one again, deletion.
#include "core/forms/ListWindow.h"

class QComboBox;

namespace trovela {

class TFprzel : public TListWindow {
    Q_OBJECT
  public:
    explicit TFprzel(QWidget* parent = nullptr);

    QComboBox* CBidx = nullptr;  // "Data", "Odbiorca", "Zleceniodawca", "Tytułem", "Wartość"

    void RefreshList() { Refresh(); }
    // The search of the chosen order: the cursor moves to the first transfer, in the list's
    // order, whose column begins with the typed text (the date as stored "yyyyMMdd", the payee,
    // the payer and the title ignoring case; the amount has none); the list itself stays as it
    // is. An empty text moves to the first row.
    void LocateSearchText();
    void NewTransferOrder(const QString& kind, const QString& direction);
    void DeleteTransferOrder();
    void PrintStoredOrder();
    void APoperacjeAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    // The first transfer of the date order whose date begins with the text, shown; -1 when none.
    int ShowNewestOfDate(const QString& text);
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { PrintStoredOrder(); }
};

}  // namespace trovela
