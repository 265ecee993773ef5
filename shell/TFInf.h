#pragma once
// The about box "Informacja" ("O programie") with the program's version.
#include <QDialog>

class QLabel;
class QPushButton;

namespace trovela {

class TFInf : public QDialog {
    Q_OBJECT
  public:
    explicit TFInf(QWidget* parent = nullptr);

    QLabel* Lver = nullptr;
    QPushButton* Bkon = nullptr;  // "   Zakończ"

    void FormShow();
    void BkonClick() { accept(); }

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
