#pragma once
// TFarc ("Obsługa archiwum"): archives of the data. "Wykonaj archiwum" makes a cabinet file with a
// consistent copy of the whole database in the archive folder (database/Archive.h) while the other
// workstations go on working; the list shows the archives of the folder, newest first;
// "Odtwórz z archiwum" restores the chosen archive over the database after a question, first
// archiving the data as they are; "Wyślij e-mailem" sends the chosen archive through the firm's
// mail account. Nothing is passed to the window and nothing read back.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace trovela {

class TFarc : public QDialog {
    Q_OBJECT
  public:
    explicit TFarc(QWidget* parent = nullptr);

    QLabel* Lbaza = nullptr;       // the database the archives are of
    QLineEdit* Efolder = nullptr;  // "Folder archiwum"
    QPushButton* Bfolder = nullptr;
    QTreeWidget* LVarc = nullptr;  // "Plik", "Data", "Rozmiar"
    QPushButton* Barc = nullptr;   // "Wykonaj archiwum"
    QPushButton* Bodt = nullptr;   // "Odtwórz z archiwum"
    QLineEdit* Email = nullptr;    // "Adres e-mail"
    QPushButton* Bmail = nullptr;  // "Wyślij e-mailem"
    QPushButton* Bkon = nullptr;   // "Zamknij"

    // The file of the last archive made, and of the chosen one.
    QString LastArchive;
    QString SelectedArchive() const;
    void FillList();

    Q_INVOKABLE void BarcClick();
    Q_INVOKABLE void BodtClick();
    Q_INVOKABLE void BmailClick();
    void BfolderClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QString MakeOne(QString* error);
};

}  // namespace trovela
