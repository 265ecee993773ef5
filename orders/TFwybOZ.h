#pragma once
// TFwybOZ, "Wystawione dokumenty": the chooser in which the user ticks several issued documents
// of one kind (offers "o", customer orders "z", orders for a new shipment "zw", goods issues
// "wz", service orders "zlec"). It answers their IDs as "<ID>…</ID>" runs (the last ticked row
// first) and keeps its grid with the ticks for callers that read more of the ticked rows. In
// the kind "zw" its panel " Tworzenie wysyłki" makes a shipment of the ticked orders.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace trovela {

class TLinkLabel;

class TFwybOZ : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString SelectedIDs MEMBER SelectedIDs)
    Q_PROPERTY(QString SelectedAlias MEMBER SelectedAlias)
public:
    explicit TFwybOZ(QWidget* parent = nullptr);

    QString DocKind, ClientAlias, SelectedIDs, SelectedAlias;

    QLabel* Lh = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    QLineEdit* Ealias = nullptr;
    QRadioButton* Rzn = nullptr;
    QRadioButton* Rzr = nullptr;
    QPushButton* Bflt = nullptr;
    QTableWidget* SG = nullptr;
    QTableWidget* SGp = nullptr;
    QLabel* Lpo = nullptr;
    QLabel* Lf = nullptr;
    QLabel* Lw = nullptr;
    TLinkLabel* HLzaz = nullptr;
    QPushButton* Bwyb = nullptr;
    QPushButton* Bkon = nullptr;
    QWidget* PanWys = nullptr;
    QLineEdit* Enrl = nullptr;
    QLineEdit* Enrr = nullptr;
    QComboBox* CBex = nullptr;
    QLineEdit* Ewag = nullptr;
    QLineEdit* Epacz = nullptr;
    QLineEdit* Eop = nullptr;
    QPushButton* Bwys = nullptr;

    void LoadList();
    void ShowCounts();
    void TickAll(bool on);
    // The IDs of the ticked rows in grid order.
    QStringList TickedIds() const;
    void SetTicked(int row, bool on);
    // Bwyb: fromButton refuses an empty choice with a notice.
    void Choose(bool fromButton);
    // Bwys: the shipment of the ticked orders.
    void CreateShipmentClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowLines(int row);
    void TickChanged(int row);
    bool filling_ = false;
    QTimer* searchTimer_ = nullptr;
};

// Writes the courier sheet of a shipment's orders into the export folder under its safe name;
// an existing file is replaced only after the user agreed. Answers whether it was written.
bool ExportShipmentSheet(const QString& number, const QString& waybill, int parcels, double weight,
                         const QString& description);

}  // namespace trovela
