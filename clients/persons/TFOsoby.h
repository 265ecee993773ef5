#pragma once
// TFOsoby, the persons list ("Osoby"): every live contact person of the firm with filters, a
// search by surname, client, town or address, and new, change and delete.
#include "core/forms/ListWindow.h"

class QComboBox;
class QLineEdit;

namespace trovela {

class TLinkLabel;

class TFOsoby : public TListWindow {
    Q_OBJECT
public:
    explicit TFOsoby(QWidget* parent = nullptr);

    QLineEdit* Eszk = nullptr;
    QLineEdit* Eszm = nullptr;
    QLineEdit* Esza = nullptr;
    QComboBox* CBkl = nullptr;
    QComboBox* CBr = nullptr;
    QComboBox* CBst = nullptr;
    QComboBox* CBuz = nullptr;
    QComboBox* CBak = nullptr;
    QComboBox* CBceg = nullptr;
    TLinkLabel* HLB = nullptr;
    int SortMode = 1;

    void NewPerson();
    void EditPerson();
    void DeleteCurrentPerson();
    // The info lines of the current row.
    QString InfoHtml() const;

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewPerson(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchEditClicked(QLineEdit* edit, int mode);
    void LocateTyped(QLineEdit* edit, const QString& field);
    bool clientsFilled_ = false;
};

}  // namespace trovela
