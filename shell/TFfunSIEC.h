#pragma once
// TFfunSIEC ("Wybór bazy danych"): the choice of the database the program works on: the embedded
// file of this computer, an ODBC data source, SQL Server, MySQL/MariaDB or Firebird, with the
// server, database and account. "Testuj połączenie" opens the chosen database (and offers to
// create a server database that does not exist yet); "F12 - Zapisz" writes the choice to
// Param.ini, where the next start of the program reads it.
//
// When it is shown, the fields are filled from Param.ini; a database file that the caller has
// put into Ebl since the last showing (the failed start-up does so) stays.
#include <QString>

#include "core/forms/EntryDialog.h"
#include "shell/Startup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TIni;

class TFfunSIEC : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFfunSIEC(QWidget* parent = nullptr);

    // The ini control to write; the shared Param.ini control when none is given.
    TIni* Ini = nullptr;

    QComboBox* CBbaza = nullptr;    // kind of database, in the order of DatabaseKindCode
    QLineEdit* Ebl = nullptr;       // the embedded database file
    QPushButton* Bbl = nullptr;     // "..." choose the file
    QLineEdit* Esrv = nullptr;      // SRV
    QLineEdit* Eport = nullptr;     // DBPORT
    QLineEdit* Ebaza = nullptr;     // DBBAZA
    QLineEdit* Euser = nullptr;     // DBUSER
    QLineEdit* Ehasl = nullptr;     // DBHASL
    QLineEdit* Esrvbaza = nullptr;  // SRVBAZA (older SQL Server layout)
    QLineEdit* Eodbc = nullptr;     // ODBCNAZ
    QLineEdit* Eodbcba = nullptr;   // ODBCBA
    QLineEdit* Eodbcuz = nullptr;   // ODBCUZ
    QLineEdit* Eodbcha = nullptr;   // ODBCHA
    QPushButton* Btest = nullptr;   // "Testuj połączenie"
    QLabel* Lstan = nullptr;        // outcome of the last test

    // The keys the fields describe, and the fields from keys.
    TConnectionKeys Keys() const;
    void SetKeys(const TConnectionKeys& keys);
    DatabaseKindCode Kind() const;

    void CBbazaChange();
    void BblClick();
    // Opens the chosen database on a connection of its own; answers whether it opened.
    bool BtestClick();
    void BzapClick() override;
    void done(int result) override;

  protected:
    void FormShow() override;

  private:
    TIni& IniFile() const;
    QString olderKindText_ = "SQL";
    QString shownFile_;
};

}  // namespace trovela
