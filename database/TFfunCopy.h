#pragma once
// TFfunCopy ("Kopiowanie baz danych"): copies one firm's data between the current database and
// another one, on any engine (database/DbCopy.h): the other database is named by its kind, file or
// name, server and account (the password is used for this copy only and kept nowhere); the
// direction says which of the two is the source. A database that does not exist yet is created;
// the firm's tables in the target are replaced as a whole, after a question, in one transaction.
#include <QDialog>
#include <QString>

#include "core/Db.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFfunCopy : public QDialog {
    Q_OBJECT
  public:
    explicit TFfunCopy(QWidget* parent = nullptr);

    QLabel* Lbaza = nullptr;       // the current database
    QComboBox* CBkier = nullptr;   // 0: from the current database to the other, 1: back
    QComboBox* CBbaza = nullptr;   // the other database's kind: file, MySQL, Firebird
    QLineEdit* Ebaza = nullptr;    // file or database name
    QPushButton* Bplik = nullptr;  // "..." choose the file
    QLineEdit* Esrv = nullptr;     // server (empty: the file through the embedded engine)
    QLineEdit* Eport = nullptr;
    QLineEdit* Euser = nullptr;
    QLineEdit* Ehasl = nullptr;
    QLineEdit* Esock = nullptr;     // MySQL socket of this computer
    QComboBox* CBfirma = nullptr;   // the firm to copy
    QPushButton* Bfirmy = nullptr;  // "Pobierz listę firm"
    QPushButton* Bkop = nullptr;    // "Kopiuj"
    QPushButton* Bkon = nullptr;    // "Zamknij"
    QLabel* Lstan = nullptr;        // outcome of the last copy

    // The other database as the fields name it; "" error when they are complete.
    ConnectionSettings OtherDatabase(QString* error) const;
    bool IntoCurrent() const;

    Q_INVOKABLE void BfirmyClick();
    Q_INVOKABLE void BkopClick();
    void BplikClick();
    void CBbazaChange();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool OpenOther(QString* error);
};

}  // namespace trovela
