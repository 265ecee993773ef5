#pragma once
// TFetykiety, "Etykiety": address labels and loyalty cards for chosen clients. The user ticks
// clients (each ticked client stands once in the chosen list, "Powtórz pozycje" repeats one),
// sets the sheet and the first free label and prints. A caller may set PresetClientID, the
// client ticked when the window is shown.
#include <QList>
#include <QSet>

#include "clients/labels/AddressLabels.h"
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class QTreeWidget;
class QPushButton;

namespace trovela {

class TLinkLabel;

class TFetykiety : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PresetClientID MEMBER PresetClientID)
public:
    explicit TFetykiety(QWidget* parent = nullptr);

    QString PresetClientID;

    QPushButton* Bdru = nullptr;
    QComboBox* CBidx = nullptr;
    QCheckBox* CBadrk = nullptr;
    QSpinBox* ilK = nullptr;
    QSpinBox* ilW = nullptr;
    QSpinBox* SMTB = nullptr;
    QSpinBox* SMLR = nullptr;
    QSpinBox* SMT = nullptr;
    QSpinBox* Efont = nullptr;
    QLabel* Lczcionka = nullptr;
    QPushButton* Bcz = nullptr;
    QCheckBox* CBram = nullptr;
    QSpinBox* SDrukOd = nullptr;
    QTableWidget* SG = nullptr;
    TLinkLabel* Lust = nullptr;   // "Wczytaj" / "Zapisz" "ustawienia"
    TLinkLabel* Lzaz = nullptr;   // "Zaznacz" / "Odznacz" "wszystkich klientów", "Edytuj dane klienta"
    QTreeWidget* LVw = nullptr;
    QPushButton* SBcz = nullptr;
    QPushButton* SBpow = nullptr;

    // The chosen rows, in list order.
    QList<TLabelClient> Chosen;
    bool IsTicked(const QString& id) const { return ticked_.contains(id); }
    void SetTicked(const QString& id, bool on);
    void TickAll(bool on);
    void RemoveChosen(int index);  // "Usuń": unticks the client of that alias
    void ClearChosen(bool untick);
    void RepeatChosen();
    void Print(bool cards);
    void EditClient();
    TAddressLabelSettings Settings() const;
    void ApplySettings(const TAddressLabelSettings& s);
    void LayOutSheet();

    void done(int result) override;

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;

private:
    void ShowChosen();
    void LinkClick(const QString& code);
    QString font_ = "Arial";
    QSet<QString> ticked_;
    QString order_ = "Alias";
};

}  // namespace trovela
