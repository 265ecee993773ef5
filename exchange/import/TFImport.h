#pragma once
// TFImport "Import kartoteki": the window the card-file imports run on, shown while they work
// with their title, source, current item and progress, and the button that stops an import (a
// stopped import writes nothing). The goods and client imports of spreadsheets and text files
// are its operations; the other programs' formats it names are not part of this program yet.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace trovela {

struct CardImportOutcome;

class TFImport : public QDialog {
    Q_OBJECT
  public:
    explicit TFImport(QWidget* parent = nullptr);

    // "0" when the texts are recoded from the DOS Mazovia code page.
    QString SourceCodePage;
    // "T" asks the client spreadsheet import to offer the Small Business address.
    QString SmallBusinessFlag;
    Q_PROPERTY(QString SourceCodePage MEMBER SourceCodePage)
    Q_PROPERTY(QString SmallBusinessFlag MEMBER SmallBusinessFlag)
    // The first and last issue date of the documents the Symfonia export writes, "yyyyMMdd"; the
    // caller sets them (empty: the current month up to today).
    QString ExportDateFrom, ExportDateTo;
    Q_PROPERTY(QString ExportDateFrom MEMBER ExportDateFrom)
    Q_PROPERTY(QString ExportDateTo MEMBER ExportDateTo)

    Q_INVOKABLE void ImportGoodsFromExcel();
    Q_INVOKABLE void ImportGoodsFromText();
    Q_INVOKABLE void ImportClientsFromExcel();
    Q_INVOKABLE void ImportClientsFromText();
    // The text recoded from the DOS code page when mode is "0", else unchanged.
    static QString RecodeText(const QString& value, const QString& mode);

    // Prices of the goods cards from a spreadsheet (ImportPriceRows).
    Q_INVOKABLE void ImportPricesFromExcel();
    Q_INVOKABLE void ImportSymfoniaFile(const QString& mode);
    Q_INVOKABLE void ExportDocumentsToSymfonia();
    Q_INVOKABLE void ImportFirmyLst();
    Q_INVOKABLE void ImportCennikDat();
    Q_INVOKABLE void ImportFktFile();
    Q_INVOKABLE void ImportFakturkaMdb();

    void BkonClick();
    // Stops the import that runs.
    void BprzClick();

    // The imports of other programs' files (exchange/foreign) run on this window: the operation's
    // name ("ImportFirmyLst", "ImportCennikDat", "ImportFktFile", "ImportFakturkaMdb") and the
    // window. Without one the operation shows the "not available yet" notice.
    static inline std::function<void(TFImport*, const QString&)> ForeignImport;
    bool Running() const { return running_; }
    // A run begins: "Przerwij" enabled, the bar at 0, the busy cursor.
    void BeginRun();
    // The bar at the percentage; false when the user stopped the run.
    bool Progress(int percent);
    // The run ended: "Przerwij" disabled, the busy cursor off.
    void EndRun();

    QLabel *Lh, *Label1, *Label2, *Label3;
    QPushButton *Bkon, *Bprz, *AdvGlassButton1;
    QProgressBar* PBar;
    QWidget* PanR;
    QLineEdit* EDir;
    QTreeWidget* LVarc;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void RunGoods(bool text);
    void RunClients(bool text);
    void Finish(const CardImportOutcome& r, bool goods, bool closeAfter);
    // Ends the run (EndRun); a failed one empties the bar, shows its message and answers false,
    // one that went through reloads the settings and answers true.
    bool EndRunWell(const CardImportOutcome& r);
    bool running_ = false, stop_ = false;
};

}  // namespace trovela
