#pragma once
// TFWDan "Wymiana danych": one page of links to every way of exchanging data with other
// computers: through the internet, through files, with the USB installation, with an accounting
// office and with the online shop. Each link issues a command code of the main window.
#include <QDialog>

class QPushButton;

namespace trovela {

class TLinkLabel;

class TFWDan : public QDialog {
    Q_OBJECT
  public:
    explicit TFWDan(QWidget* parent = nullptr);

    // The command code a link target issues ("" for an unknown target).
    static QString CommandOfTarget(const QString& target);
    Q_INVOKABLE void PanWystAnchorClick(const QString& target);

    TLinkLabel *PanWyst, *AdvPanel1;
    QPushButton* Bkon;
};

}  // namespace trovela
