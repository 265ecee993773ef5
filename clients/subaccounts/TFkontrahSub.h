#pragma once
// TFkontrahSub, "Płatności masowe  (Wirtualne Subkonta)": the firm's clients with their bank
// accounts; creates or removes a virtual sub-account for one client or for every listed client
// without an account (SubAccounts.h). A caller may set PresetSearch and reads the Created*
// fields after the window closes.
#include "clients/subaccounts/SubAccounts.h"
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QTabBar;

namespace trovela {

class TLinkLabel;

class TFkontrahSub : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PresetSearch MEMBER PresetSearch)
    Q_PROPERTY(QString CreatedAccount MEMBER CreatedAccount)
    Q_PROPERTY(QString CreatedBankName MEMBER CreatedBankName)
    Q_PROPERTY(QString CreatedCardNumber MEMBER CreatedCardNumber)
public:
    explicit TFkontrahSub(QWidget* parent = nullptr);

    QString PresetSearch;
    QString CreatedAccount, CreatedBankName, CreatedCardNumber;

    QTabBar* PageSz = nullptr;
    QComboBox* CBmi = nullptr;
    QComboBox* CBceg = nullptr;
    QComboBox* CBg = nullptr;
    QComboBox* CBak = nullptr;
    QLineEdit* Eks = nullptr;
    QCheckBox* CBzk = nullptr;
    QCheckBox* CBnk = nullptr;
    QComboBox* CBba = nullptr;
    QComboBox* CBko = nullptr;
    TLinkLabel* GW = nullptr;

    TSubAccountFilter Filter() const;
    // The grid links of a client row and "Utwórz dla wszystkich".
    void CreateFor(const QString& id);
    void RemoveFor(const QString& id);
    void GWClick();

protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;

private:
    QString Prefix() const;
    void TakeOutcome(const TSubAccountOutcome& o);
};

}  // namespace trovela
