#pragma once
// TFzamz "Zamówienia do dostawców" (the supplier orders and requests for quotation by state,
// period and supplier), TFWys "Wysylki" (the shipments by period with their orders) and TFzamsT
// "Zamówienia Asortymentowo" (what the ticked customer orders need, item by item, against stock).
#include <QStringList>

#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabBar;
class QTableWidget;

namespace trovela {

// The period bar shared by the lists: "Za okres" with its dates, kept under an ini key.
class TPeriodListWindow : public TListWindow {
    Q_OBJECT
public:
    TPeriodListWindow(const QString& iniKey, int defaultChoice, bool writeBack, QWidget* parent);
    QComboBox* CBok = nullptr;
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QPushButton* Bflt = nullptr;
    QString From() const;
    QString To() const;

protected:
    void done(int r) override;

private:
    QString iniKey_;
    bool writeBack_;
};

class TFzamz : public TPeriodListWindow {
    Q_OBJECT
public:
    explicit TFzamz(QWidget* parent = nullptr);
    QString CurrentId_;
    QTabBar* TabC = nullptr;
    QComboBox* CBidx = nullptr;
    QComboBox* CBkl = nullptr;
    QComboBox* CBzam = nullptr;
    QTableWidget* DBGs = nullptr;
    QLabel* HLB = nullptr;

    QString ListQuery(QVariantList& p) const;
    void LocateSearchText();
    void NewOrder(const QString& kind);
    void EditOrder();
    void DeleteOrder();
    void CloneOrder();
    void SetStatus(const QString& typ);
    void LoadLines();

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewOrder("ZAZ"); }

private:
    void FillFilters();
    bool filtersRead_ = false;
};

class TFWys : public TPeriodListWindow {
    Q_OBJECT
public:
    explicit TFWys(QWidget* parent = nullptr);
    QComboBox* CBidx = nullptr;
    QTableWidget* DBGs = nullptr;

    void NewShipment();
    void DeleteShipmentClick();
    void ExportCourierFile();
    void LoadOrders();

protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString&) override {}
    void AddClick() override { NewShipment(); }
};

class TFzamsT : public QDialog {
    Q_OBJECT
public:
    explicit TFzamsT(QWidget* parent = nullptr);
    QLineEdit* Ealias = nullptr;
    QCheckBox* CBre = nullptr;
    QCheckBox* CBzr = nullptr;
    QCheckBox* CBsum = nullptr;
    QCheckBox* CBsm = nullptr;
    QComboBox* CBidx = nullptr;
    QComboBox* CBm = nullptr;
    QTableWidget* SG = nullptr;
    QTableWidget* SGf = nullptr;

    void LoadOrders();
    // Adds up the live lines of the ticked orders (one query) with the stock of their codes (one
    // query).
    void SumLines();
    void Export();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool filling_ = false;
};

}  // namespace trovela
