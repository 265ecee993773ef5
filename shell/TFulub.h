#pragma once
// TFulub "Ulubione": the choice of one favourite screen among a fixed list of documents and lists.
// The choice is kept per computer in Param.ini (ULUB, tag 1 the command code) and handed to the
// main window at once.
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

namespace trovela {

class TFulub : public QDialog {
    Q_OBJECT
  public:
    explicit TFulub(QWidget* parent = nullptr);

    // The choices in row order: caption, picture, command code.
    struct Choice {
        const char* caption;
        int picture;
        const char* code;
    };
    static const QList<Choice>& Choices();

    QTableWidget* SG = nullptr;  // check box, caption, hidden code
    QPushButton* Bzap = nullptr;  // "Zapisz"
    QPushButton* Bkon = nullptr;  // "   Zakończ"

    void FormShow();
    // Ticking a row unticks the others.
    void SGCheckBoxChange(int row);
    void BzapClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
