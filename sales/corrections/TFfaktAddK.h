#pragma once
// The correction editor: a correction of a VAT invoice, a bill, a margin invoice, or a retail
// return against a receipt. Opened for a new correction of one sales document (OpenMode "N",
// CorrectedID and CorrectedKind) or to edit a saved one (OpenMode "E", DocKind, DocID).
// Pages: the header of the correction, its line pairs, its payments and history.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;

namespace trovela {

class TFfaktAddK : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString CorrectedID MEMBER CorrectedID)
    Q_PROPERTY(QString CorrectedKind MEMBER CorrectedKind)
  public:
    explicit TFfaktAddK(QWidget* parent = nullptr);

    QString OpenMode, DocKind, DocID, CorrectedID, CorrectedKind;
    QString PriceMode = "N";

    QTabWidget* PageC = nullptr;
    QLabel* L1 = nullptr;
    QLabel* STn = nullptr;
    QLabel* STb = nullptr;
    QPushButton* Bzap = nullptr;
    QPushButton* Bdru = nullptr;
    QPushButton* SBkon = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void FormShow();
    void NotYet(const QString& what);
};

}  // namespace trovela
