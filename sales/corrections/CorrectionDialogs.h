#pragma once
// Two small dialogs around issued sales documents: the correction picker (a new correction by
// the corrected invoice's number, without a corrected invoice, or by looking the invoice up in
// the sales register) and the number change of a saved sales document.
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trovela {

class TFwybKor : public QDialog {
    Q_OBJECT
  public:
    explicit TFwybKor(QWidget* parent = nullptr);
    QLineEdit* Ef = nullptr;
    QRadioButton *RKOR = nullptr, *RKMA = nullptr, *RKRR = nullptr;
    QPushButton *Brej = nullptr, *Bnr = nullptr, *Bczyst = nullptr, *Bkon = nullptr;

    void BnrClick();
    void BczystClick();
    void BrejClick();
    // Opens the correction editor for the corrected document (its ID and kind) or, with both
    // empty, for the correction kind given; answers the editor's result.
    int OpenCorrectionEditor(const QString& correctedId, const QString& correctedKind,
                             const QString& kind);

  protected:
    void showEvent(QShowEvent* e) override;
};

class TFaktNr : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocID MEMBER DocID)
  public:
    explicit TFaktNr(QWidget* parent = nullptr);
    QString DocID;
    QCheckBox *CB1 = nullptr, *CBa = nullptr;
    QLineEdit *Enrr = nullptr, *Erej = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DT = nullptr;
    QLabel* La = nullptr;
    QPushButton *Bzap = nullptr, *Bkon = nullptr;

    // Fills the fields from the stored document (what the sales register sets before showing).
    bool LoadDocument(const QString& docId);
    bool BzapClick();
};

}  // namespace trovela
