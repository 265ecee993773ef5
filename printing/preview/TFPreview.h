#pragma once
// TFPreview ("Podgląd"): the one print preview window of the program. It owns the report
// templates, the record lists behind their data bands and the prepared pages. A print builder
// fills the public state and a template (Template), prepares it (PrepareReport) and then shows
// the window (ShowPreview) or prints at once (PrintDocument). From the window the user prints
// originals, copies, duplicates or a dot-matrix sheet, saves PDF, JPEG or HTML, mails the PDF,
// chooses the printer and pages through the printout.
//
// The record lists are copied when a report is prepared, so a caller may free its list right
// after the call even when the window stays open and prepares the report again later.
#include <QDialog>
#include <QPrinter>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TReportView.h"
#include "printing/report/Layout.h"
#include "printing/report/Render.h"
#include "printing/report/ReportModel.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QComboBox;

namespace trovela {

// The notice of a printout asked for while the document is not saved.
inline const QString kUnsavedPrintNotice = QStringLiteral(
    "Nie można drukować dokumentu przed zapisaniem\r\rMożna to zrobić włączając opcję w "
    "Ustawieniach programu");
// The notice of a print, save or mail request for a kind whose printout is not prepared here.
QString NoPrintoutNotice(const QString& kind);

class TFPreview : public QDialog {
    Q_OBJECT
  public:
    explicit TFPreview(QWidget* parent = nullptr);
    ~TFPreview() override;

    // ---- hand-over from the builders ---------------------------------------------------
    QStringList LineRecords;            // ArrayDS
    QStringList SummaryRecords;         // ArrayDS2
    QStringList AdvanceLineRecords;     // ArrayKDS
    QStringList AdvanceSummaryRecords;  // ArrayKDS2
    QString MailAddress;
    QString DocumentWord;
    QString DocumentNumber;
    QString CurrencyText = "zł";
    QString UnsavedDraft;
    bool HalfPage = false;
    bool WithTransferSlip = false;

    // The open firm's data for blocks and mails; read from its `firmy` row on first use.
    TFirmPrintData Firm;
    bool FirmLoaded = false;
    const TFirmPrintData& FirmData();
    // The firm's print settings, read afresh from the session's settings.
    TPrintSettings PrintSettings() const;

    // What the window does outside itself. The defaults print on the chosen printer and mail
    // through the open firm's account; tests and the shell replace them.
    struct TServices {
        std::function<bool(const report::TPreparedReport&, int copies)> print;
        std::function<bool()> mailConfigured;
        std::function<void()> openMailSettings;  // the settings window on its "Email" page
        std::function<QString(const QString& to, const QString& subject, const QString& html,
                              const QString& attachments)>
            sendMail;
        std::function<void()> printTransferForm;
    } Services;

    // ---- templates and preparation -----------------------------------------------------
    using ValueCallback =
        std::function<std::optional<QString>(const QString& name, const report::TDataCursors&)>;
    using BeforePrint = std::function<void(
        const report::TBand&, std::vector<report::TReportObject>&, const report::TDataCursors&)>;

    // The window's template of that name, read from its resource on first use and kept, with
    // what the routines wrote into it, for the whole run; nullptr when there is none.
    report::TReport* Template(const QString& name);
    // Puts a template made in code in place of (or beside) the resources' ones.
    void SetTemplate(const QString& name, report::TReport report);
    // The template's value callback and per-row rule (the frx…GetValue handlers).
    void SetValueCallback(const QString& templateName, ValueCallback callback);
    void SetBeforePrint(const QString& templateName, BeforePrint rule);

    // Binds the four record lists to ArrayDS, ArrayDS2, ArrayKDS and ArrayKDS2, prepares the
    // template and shows its pages in the preview control. False when there is no template.
    bool PrepareReport(const QString& templateName);
    const report::TPreparedReport& Prepared() const { return prepared_; }
    QString PreparedTemplate() const { return preparedTemplate_; }
    QString PreparedKind() const { return preparedKind_; }

    // Shows the window modally (through the UI seam) or without waiting.
    int ShowPreview();
    void ShowWithoutWaiting();

    // ---- printing ----------------------------------------------------------------------
    // Originals, copies, duplicate (0 none, 1 with the original caption, 2 with the copy
    // caption), a value that is not read, dot-matrix.
    void PrintDocument(int originals, int copies, int duplicate, int reserved, bool dotMatrix);
    void SelectPrinter();
    QPrinter& Printer() { return printer_; }

    // ---- saving and mailing ------------------------------------------------------------
    void SaveAsPdf(const QString& variant);  // "O", "K", "D"
    void SaveAsJpg(const QString& variant);
    void ZapiszdoplikuPDFClick();
    void Sapiszjakoplikijpg1Click();
    void Za1Click();
    void BmailClick();

    // ---- labels (shown without waiting) ------------------------------------------------
    void PrintAddressLabels(const QStringList& records, int columns, int rowsPerPage,
                            int topBottomMargin, int leftRightMargin, int textGap,
                            const QFont& font, bool frame, bool barcodes);
    void PrintGoodsLabels(const QString& header, const QStringList& records, int columns,
                          int rowsPerPage, int topBottomMargin, int leftRightMargin,
                          int innerMargin, bool frame, bool barcodes, const QFont& unused = {});

    // ---- shared blocks of the open firm ------------------------------------------------
    QString BuildSellerBlock();
    QString BuildSellerNameBlock();
    QString BuildSellerNipBlock();
    QString BuildSellerHeader(const QString& taxPrefix, const QString& bankText);
    QString BuildSellerHeaderForLanguage(const QString& taxPrefix, const QString& bankText,
                                         const QString& regonFlag);
    QString BuildSellerContactBlock(const QString& kind);
    QString BuildSellerVetBlock();
    QString BuildBuyerBlock(const QString& client);
    QString BuildBuyerBlockForLanguage(const QString& client, const QString& regonFlag);
    QString BuildBuyerBlockFromClient(const QString& clientId);
    QString IssuePlace();
    static QString PaymentTermText(int days, int language);
    void FillFooterTexts(report::TReport& r, bool wanted);
    void LayoutFooterBand(report::TReport& r, const QString& pictureName);
    void LoadStampPicture(report::TReport& r, const QString& firstMemo, const QString& secondMemo);
    void LoadCertificatePicture(report::TReport& r, const QString& pictureName);

    // ---- window ------------------------------------------------------------------------
    void FormShow();
    bool FormCloseQuery();
    void BkonClick();
    void BdruClick();
    void BsaveClick();
    void BustClick();
    void BustWydrClick();
    void SBLClick();
    void SBPClick();

    // Components.
    TReportView* frxPreview;
    QWidget* PanTop;
    QPushButton* Bkon;
    QToolButton* Bdru;
    QToolButton* Bsave;
    QPushButton* Bmail;
    QPushButton* Bust;
    QPushButton* BustWydr;
    QWidget* PD2;
    QLabel* L1;
    QLineEdit* Estr;
    QLabel* Lstr;
    QToolButton* SBL;
    QToolButton* SBP;
    QComboBox* Zoom;
    QMenu* pmDru;
    QMenu* pmSave;
    QMenu* pmSave2;
    QAction* Oryginakopia1;
    QAction* Orygina2;
    QAction* Orygina1;
    QAction* Kopia1;
    QAction* Duplikat1;
    QAction* DuplikatKopia1;
    QAction* SkadankaDrukarkaigowa1;
    QAction* ZapiszdoplikuPDF;
    QAction* Sapiszjakoplikijpg1;
    QAction* Za1;
    QAction* MenuItem3;
    QAction* ZapiszdoplikuPDFKopia1;
    QAction* ZapiszdoplikuPDF1;
    QAction* ZapiszDoPDFORYG;
    QAction* ZapiszdoplikuJPGKopia1;
    QAction* ZapiszdoplikuJPGDuplikat1;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    struct TemplateSlot {
        report::TReport report;
        ValueCallback callback;
        BeforePrint rule;
    };
    report::TReportData DataFor(const QString& templateName) const;
    report::TPreparedReport PrepareCopy(const QString& templateName,
                                        const report::TReport& filled) const;
    void Show(report::TPreparedReport prepared, const QString& templateName);
    // False, after the notice, when the shown pages are not those of PrintKind.
    bool CurrentPagesUsable();
    // The template of PrintKind for printing and saving variants; nullptr after the notice.
    report::TReport* TemplateOfKind(QString* name);
    bool Print(const report::TPreparedReport& pages, int copies);
    report::TPdfInfo PdfInfo(const QString& subject) const;
    QString AskSaveFile(const QString& title, const QString& filter, const QString& extension,
                        const QString& proposed);
    void SetVariantCaption(report::TReport& r, const QString& variant);
    void UpdateCounter(int page, int count);

    std::map<QString, TemplateSlot> templates_;  // by lower-case name
    std::shared_ptr<const report::TRecordSet> lines_, summary_, advanceLines_, advanceSummary_;
    report::TPreparedReport prepared_;
    QString preparedTemplate_;
    QString preparedKind_;
    QPrinter printer_;
};

// The preview window of the run, created on first use.
TFPreview& EnsureFPreview();

}  // namespace trovela
