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
    void NewTransferOrder(const QString& kind, const QString& direction);
    void DeleteTransferOrder();
    void PrintStoredOrder();
    void APoperacjeAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { PrintStoredOrder(); }
};

}  // namespace trovela
