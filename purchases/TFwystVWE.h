#pragma once
// TFwystVWE "Wystaw": the register, the date and, for a farmer invoice, its options.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;

namespace trovela {

class TFwystVWE : public QDialog {
    Q_OBJECT
public:
    explicit TFwystVWE(QWidget* parent = nullptr);
    QString IssueKind = "RR", PurchaseNote;
    QLabel* Ltk = nullptr;
    QComboBox* CBrvwe = nullptr;
    QDateEdit* DT = nullptr;
    QGroupBox* Opcje = nullptr;
    QCheckBox* CBfundRR = nullptr;
    QCheckBox* CBfund1z = nullptr;
    QCheckBox* CBrr14 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace trovela
