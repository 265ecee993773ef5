#pragma once
// TFRejPrac, the work log ("Rejestracja i Rozliczenie Pracy"): the positions of a period by
// worker and activity, their totals, adding, deleting and the settlement export.
#include "core/forms/ListWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace trovela {

class TFRejPrac : public TListWindow {
    Q_OBJECT
  public:
    explicit TFRejPrac(QWidget* parent = nullptr);

    QComboBox* CBkto = nullptr;
    QComboBox* CBcz = nullptr;
    QDateEdit* DTFod = nullptr;
    QDateEdit* DTFDo = nullptr;
    QComboBox* CBsz = nullptr;
    QLabel* STwf = nullptr;
    QLabel* STj = nullptr;
    QPushButton* Blicz = nullptr;

    QString Select(QVariantList& params) const;
    void Totals();
    void AddPosition();
    void DeletePosition();
    void ExportSettlement();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void AddClick() override { AddPosition(); }
};

}  // namespace trovela
