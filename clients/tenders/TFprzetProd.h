#pragma once
// TFprzetProd, "Produkty": picks the goods offered in a tender with a quantity and a price each;
// "Zakończ" appends the chosen products under the tender number.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace trovela {

class TLinkLabel;

class TFprzetProd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString TenderID MEMBER TenderID)
    Q_PROPERTY(QString TenderNr MEMBER TenderNr)
public:
    explicit TFprzetProd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString TenderID, TenderNr;
    QString SearchMode = "KOD";

    QLabel* L2 = nullptr;
    QLineEdit* Esz = nullptr;
    TLinkLabel* Lsz = nullptr;
    TLinkLabel* Lszn = nullptr;
    QLabel* Lii = nullptr;
    QTreeWidget* LV = nullptr;
    QLabel* Lnaz = nullptr;
    QLineEdit* Ei = nullptr;
    QLineEdit* Ec = nullptr;
    QPushButton* Bwyb = nullptr;
    QLabel* Liiw = nullptr;
    QPushButton* Bus = nullptr;
    QPushButton* Busw = nullptr;
    QTreeWidget* LVw = nullptr;
    QPushButton* SBkon = nullptr;

    void Search(const QString& mode);
    void BwybClick();
    void BusClick();
    void BuswClick();
    void SBkonClick();
    void UpdateCounters();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
