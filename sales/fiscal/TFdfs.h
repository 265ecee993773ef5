#pragma once
// The receipt print queue "Kolejka wydruków paragonów": the waiting and the printed jobs of the
// network's print station, with the error of a print that failed. A failed job waits here until
// the user prints it again ("Zmień na Oczekujące") or drops it ("Usuń z kolejki").
#include "core/forms/ListWindow.h"

class QTabBar;

namespace trovela {

class TFdfs : public TListWindow {
    Q_OBJECT
  public:
    explicit TFdfs(QWidget* parent = nullptr);
    QTabBar* TabC = nullptr;  // "Oczekujące", "Wydrukowane"
    void PanOAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    void OperationClick(const QString& code) override { PanOAnchorClick(code); }
};

}  // namespace trovela
