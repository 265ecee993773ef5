#pragma once
// TFsyncDef ("Zasady synchronizacji"): which clients, goods and documents of the company database
// a mobile installation receives. The rules are one setting of the firm (SYNCDEF) and are set on
// the office installation only; a mobile copy shows them and refuses to save.
#include <QDialog>

class QPushButton;
class QRadioButton;
class QTabWidget;

namespace trovela {

class TFsyncDef : public QDialog {
    Q_OBJECT
  public:
    explicit TFsyncDef(QWidget* parent = nullptr);

    QTabWidget* PageC = nullptr;
    QRadioButton *Rkw = nullptr, *Rka = nullptr, *Rku = nullptr;
    QRadioButton *Rtw = nullptr, *Rtu = nullptr;
    QRadioButton *Rdw = nullptr, *Rdu = nullptr;
    QPushButton *Bzap = nullptr, *Bkon = nullptr;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void BzapClick();

  protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace trovela
