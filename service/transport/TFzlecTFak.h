#pragma once
// The invoicing dialog of a transport order: the kind of document, the value, currency, rate and
// VAT rate and the description of the single invoice line handed to the sales editor.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TFzlecTFak : public QDialog {
    Q_OBJECT
  public:
    explicit TFzlecTFak(QWidget* parent = nullptr);

    QString ClientID;

    QComboBox* CBco = nullptr;  // "Fakturę VAT", "Fakturę Exportową (WDT)", "Rachunek"
    QLabel *HL = nullptr, *La = nullptr, *Lda = nullptr;
    QLineEdit *Ealias = nullptr, *Ewa = nullptr, *Ekur = nullptr, *ENBP = nullptr,
              *EPKW = nullptr;
    QComboBox *CBwal = nullptr, *CBsv = nullptr;
    QDateEdit* DTwyc = nullptr;
    QPlainTextEdit* Mpo = nullptr;
    QPushButton *B1xkurs = nullptr, *Bkurp = nullptr, *Bkursy = nullptr, *Bwyst = nullptr,
                *Bkon = nullptr;

    // "Dla": the client's full name of the short name; ClientID emptied when none is live.
    void ShowClient(const QString& alias);
    void B1xkursClick();
    void BkurpClick();
    void PickRate();
    // The kind code of the chosen kind: "VAT", "EXP" or "RAC".
    QString KindCode() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace trovela
