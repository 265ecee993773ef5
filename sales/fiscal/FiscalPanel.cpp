/*
 * Shows the fiscal printer's connection on a sales screen and turns the two buttons into calls on
 * the shared ReceiptPrinter(). ConnectFiscalPrinter copies the port setting into the widgets and
 * then runs the same BsprDFClick as the button does. That handler asks for the driver only after
 * the connect has succeeded, and the driver's answers fill the label and decide whether the reset
 * button shows.
 */
#include "sales/fiscal/FiscalPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/Ui.h"
#include "sales/fiscal/FiscalTransport.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
void Paint(QLabel* label, const QString& text, const char* colour) {
    label->setText(text);
    label->setStyleSheet(QString("background-color: %1").arg(colour));
}
}  // namespace

TFiscalPanel::TFiscalPanel(QWidget* parent) : QGroupBox("Fiskalizacja", parent) {
    setObjectName("GBfi");
    auto* grid = new QGridLayout(this);
    CBfi = new QCheckBox("Fiskalizować");
    CBfi->setObjectName("CBfi");
    CBport = new QComboBox;
    CBport->setObjectName("CBport");
    CBport->addItem("Nie podłączona");
    for (int i = 1; i <= 20; ++i) CBport->addItem("COM" + QString::number(i));
    CBport->setEnabled(false);  // the port belongs to the settings
    STfi = new QLabel;
    STfi->setObjectName("STfi");
    Paint(STfi, " nie połączono ", "silver");
    BsprDF = new QPushButton("Połącz");
    BsprDF->setObjectName("BsprDF");
    BTRSTOP = new QPushButton("Resetuj");
    BTRSTOP->setObjectName("BTRSTOP");
    BTRSTOP->hide();
    grid->addWidget(CBfi, 0, 0);
    grid->addWidget(CBport, 0, 1);
    grid->addWidget(STfi, 1, 0, 1, 2);
    grid->addWidget(BsprDF, 2, 0);
    grid->addWidget(BTRSTOP, 2, 1);
    connect(BsprDF, &QPushButton::clicked, this, [this] { BsprDFClick(); });
    connect(BTRSTOP, &QPushButton::clicked, this, [this] { BTRSTOPClick(); });
}

void TFiscalPanel::ConnectFiscalPrinter() {
    const QString device = FiscalPortDevice(FiscalPrinterPort, FiscalPrinterUsb == "T");
    const bool set = !device.isEmpty();
    const int port = FiscalPrinterPort.trimmed().toInt();
    // A device typed in the settings shows as itself after the numbered ports.
    while (CBport->count() > 21) CBport->removeItem(21);
    if (set && (port < 1 || port > 20)) CBport->addItem(device);
    // Index 0 is "Nie podłączona", 1 to 20 are the numbered ports and 21 is the typed device. The
    // setting "3" selects 3, while "/dev/ttyUSB0" gives toInt 0 and selects 21. The loop above
    // first cuts the list back to 21 entries, so repeated calls do not pile up devices.
    CBport->setCurrentIndex(!set ? 0 : port >= 1 && port <= 20 ? port : 21);
    CBfi->setChecked(set);
    // Receipts of this station are queued for another one, so no local printer is opened here.
    if (!FiscalPrintStation.isEmpty() && IsFiscalPrintStation != "T") {
        Paint(STfi, " Druk sieciowy", "lime");
        BTRSTOP->hide();
        return;
    }
    if (!set) return;
    BsprDFClick();
}

void TFiscalPanel::BsprDFClick() {
    if (CBport->currentIndex() == 0) {
        // With the focus on the button the message asks for a port; otherwise it only reports that
        // no printer is connected.
        if (BsprDF->hasFocus())
            ShowNotice("Wybierz port do którego jest podłączona drukarka");
        else
            ShowNotice("Drukarka fiskalna nie jest podłączona");
        return;
    }
    QString error;
    if (!ReceiptPrinter().ConnectFiscalPrinter(&error)) {
        Paint(STfi, " nie połączono ", "silver");
        CBfi->setChecked(false);
        ShowNotice(error);
        return;
    }
    TFiscalDriver* d = ReceiptPrinter().Driver();
    Paint(STfi, "SN: " + (d ? d->UniqueNumber() : QString()), "lime");
    BTRSTOP->setVisible(d && d->TransactionOpen());
    CBfi->setChecked(true);
}

void TFiscalPanel::BTRSTOPClick() {
    if (TFiscalDriver* d = ReceiptPrinter().Driver()) d->CancelReceipt();
    BTRSTOP->hide();
}

}  // namespace trovela
