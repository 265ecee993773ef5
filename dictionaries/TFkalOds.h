#pragma once
// The interest calculator "Odsetki": the interest on an amount between two dates ("Licz ręcznie")
// and on the sales documents of one client from their due dates to their payment dates ("Licz z
// dokumentów"), after the statutory or the contractual rate table. Its CalcInterest is what the
// payment demands, interest notes and receivables windows call, without showing the window.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFkalOds : public QDialog {
    Q_OBJECT
  public:
    explicit TFkalOds(QWidget* parent = nullptr);

    // The interest on the amount (home currency) from dateFrom to dateTo ("yyyyMMdd"; any other
    // length stands for today) after the table kind ("ODUS" or "ODUM") as the session has it
    // loaded, rounded to two decimals; 0 when the table has no rate.
    Q_INVOKABLE double CalcInterest(const QString& kind, const QString& dateFrom,
                                    const QString& dateTo, double amount) const;
    // Adds up the interest column of the documents grid into the result.
    Q_INVOKABLE void SumInterest();

    // The table the kind combo names: "ODUS" for "ustawowe", else "ODUM".
    QString ChosenKind() const;

    QTabWidget* Pages = nullptr;
    // "Licz ręcznie  "
    QLineEdit* Ekw = nullptr;      // "Kwota:"
    QDateEdit* DTod = nullptr;     // "Od dnia:"
    QDateEdit* DTdo = nullptr;     // "Do dnia:"
    QLineEdit* Edni = nullptr;     // "Dni:"
    QComboBox* CBrodz = nullptr;   // "Rodzaj:"
    QPushButton* Blicz = nullptr;  // "Wylicz"
    // "Licz z dokumentów  "
    QComboBox* CBkl = nullptr;  // "Klient"
    QLabel* STrodz = nullptr;
    QPushButton* Bdok = nullptr;  // "Pokaż faktury i wylicz odsetki"
    TLinkTable* SG = nullptr;
    // Below both pages.
    QLabel* STo = nullptr;        // "Wyliczone odsetki:"
    TLinkLabel* HLods = nullptr;  // " Tablica odsetek"

    void BliczClick();
    void BdokClick();
    void DTdoChange();
    void CBrodzChange();
    void CBklDropDown();
    void HLodsClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
