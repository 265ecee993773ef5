#pragma once
// TFdokPZW " Wybierz Dokumenty PZ": the chooser of goods receipts for a purchase invoice. The
// caller sets SupplierAlias, shows it and on OK reads ChosenIds (the ticked receipts in list order).
#include "core/forms/ListWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;

namespace trovela {

class TFdokPZW : public TListWindow {
    Q_OBJECT
public:
    explicit TFdokPZW(QWidget* parent = nullptr);

    QString SupplierAlias;
    QStringList ChosenIds;
    QComboBox* CBs = nullptr;
    QComboBox* CBkl = nullptr;
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QLabel* Lw = nullptr;

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    bool PickRow(const QString& id) override;

private:
    bool clientsFilled_ = false;
};

}  // namespace trovela
