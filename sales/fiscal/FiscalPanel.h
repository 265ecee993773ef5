#pragma once
// The "Fiskalizacja" box of the sales screens: the port of the settings, the connection state
// (" nie połączono ", "SN: " and the printer's number, or " Druk sieciowy"), "Połącz" and
// "Resetuj" (shown while the printer holds an open receipt), and "Fiskalizować", which says
// whether the saved receipt goes to the printer.
#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace trovela {

class TFiscalPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit TFiscalPanel(QWidget* parent = nullptr);
    QCheckBox* CBfi = nullptr;
    QComboBox* CBport = nullptr;
    QLabel* STfi = nullptr;
    QPushButton* BsprDF = nullptr;
    QPushButton* BTRSTOP = nullptr;
    // Prepares the box and connects the printer of the settings.
    void ConnectFiscalPrinter();
    void BsprDFClick();
    void BTRSTOPClick();
};

}  // namespace trovela
