#pragma once
// The windows of the imports from other programs: TFimpMIS (the dBase files of Faktury-Biuro),
// TFimpWP (the SQL Server database of WAPRO) and TFimpkar (the customer-relations database).
// Every import runs with its progress and "Przerwij"; a stopped or failed import writes nothing.
#include <QDialog>
#include <QString>
#include <functional>

#include "exchange/foreign/DbfImport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace trovela {

class TFImport;

class TFimpMIS : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpMIS(QWidget* parent = nullptr);

    // The import of one line of the window (the path in its edit box).
    void Run(DbfKind kind);
    // The browse button of a line: the chosen file into its edit box.
    void Browse(DbfKind kind);
    QLineEdit* EditOf(DbfKind kind) const;
    QPushButton* ImportButtonOf(DbfKind kind) const;

    QLabel* Lh;
    QLineEdit *Ekl, *Eto, *Eus, *Efa, *Eza, *Eos, *Eoz;
    QPushButton *BwKL, *BwTo, *BwUs, *BwFa, *BwZa, *Bwos, *Bwoz;
    QPushButton *BiKli, *BiTo, *BiUs, *BiFa, *BiZa, *Bispec, *Bispecz;
    QPushButton *Bkon, *Bprz;
    QComboBox* Cbkod;
    QProgressBar* PBar;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    bool running_ = false, stop_ = false;
};

class TFimpWP : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpWP(QWidget* parent = nullptr);
    void AdvGlassButton1Click();

    QLabel* Lh;
    QLineEdit *Es, *Eu, *Eh, *Eb;
    QPushButton *AdvGlassButton1, *BiKli, *AdvGlassButton2, *Bkon;
};

class TFimpkar : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpkar(QWidget* parent = nullptr);
    // The links' handler: "CRMKL", "CRMOS", "CRMWI", "CRMPRZ", "UKL", "UOS".
    void LcrmAnchorClick(const QString& anchor);

    // Opens the data source on the second connection (the ODBC source of the name by default).
    static inline std::function<bool(const QString& dsn, QString* error)> OpenSource;

    QLineEdit* Ebaza;
    QLabel *Lh, *Lcrm, *HTMLabel1, *HTMLabel2, *HTMLabel3, *HTMLabel4, *HTMLabel5;
    QProgressBar* PBar;
    QPushButton *SBkon, *Bprz;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // One import: connection, rows, "Wykonane" when it was written.
    bool RunImport(int kind);
    bool running_ = false, stop_ = false;
};

// The imports of another program's files run on the card-file import window.
void RunForeignFileImport(TFImport* window, const QString& operation);

}  // namespace trovela
