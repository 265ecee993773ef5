#pragma once
// TFWiz, the contacts list ("Raporty z kontaktów"): the contact reports of a span of days with
// filters, a search column, the contact history of the current row's client, a new contact,
// cancelling one and the spreadsheet export.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTableWidget;

namespace trovela {

struct TContactFilter;

class TFWiz : public TListWindow {
    Q_OBJECT
  public:
    explicit TFWiz(QWidget* parent = nullptr);

    QDateEdit* DTP1 = nullptr;
    QDateEdit* DTP2 = nullptr;
    QComboBox* CBidx = nullptr;
    QComboBox* CBp = nullptr;
    QComboBox* CBtg = nullptr;
    QComboBox* CBmi = nullptr;
    QComboBox* CBak = nullptr;
    QComboBox* CBpr = nullptr;
    QComboBox* CBprod = nullptr;
    QLabel* Lplac = nullptr;
    QCheckBox* CBda = nullptr;
    QTableWidget* SG = nullptr;

    TContactFilter Filter() const;
    void NewContact(int kind);
    void ShowContact();
    void CancelCurrentContact();
    void ExportToExcel();
    void LoadHistory();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewContact(0); }

  private:
    bool shown_ = false;
    bool townsFilled_ = false;
};

}  // namespace trovela
