#pragma once
// The interest rate list "Tablica odsetek": the rates of the statutory table ("Ustawowe") or of
// the contractual one ("Umowne"), each valid from its start date until the next rate of its
// table, with the links to add, change and remove a rate and to open the calculator. Made, it
// makes sure that the two statutory rates every firm starts with are there.
#include <QDialog>

class QTabBar;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFods : public QDialog {
    Q_OBJECT
  public:
    explicit TFods(QWidget* parent = nullptr);

    // Adds each missing seeded statutory rate and reloads the session's settings.
    Q_INVOKABLE void EnsureStatutoryRates();
    // Lists the live rates of the current tab's table by start date.
    Q_INVOKABLE void LoadRates();

    // The table of the current tab: "ODUS" on "Ustawowe", "ODUM" on "Umowne".
    QString CurrentKind() const;
    // The ID of the selected rate; "" when none.
    QString CurrentId() const;

    QTabBar* TabC = nullptr;
    TLinkTable* DBG = nullptr;  // "Od dnia", "Procent", hidden ID
    TLinkLabel* PanO = nullptr;

    void PanOAnchorClick(const QString& code);
    void TabCChange();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
