/*
 * Gathers what one issue of invoices from a stored definition needs and hands it over as a
 * TIssueBatch. Prepare has to run first: it fills the controls and keeps the header in header_,
 * which LoadLines, BwysClick and Batch read later. A change of the sale or issue date reloads the
 * lines and moves the due date, because both depend on those dates. BwysClick only checks and
 * closes with OK; the caller then takes the result from Batch, which joins the controls with the
 * header values that cannot be changed here.
 */
#include "sales/recurring/TFCyklWyst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
QDateEdit* DateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat("dd MMM yyyy");
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TFCyklWyst::TFCyklWyst(QWidget* parent) : QDialog(parent) {
    setObjectName("TFCyklWyst");
    setWindowTitle("Wystaw faktury");
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Wystawienie faktury z zapisanej definicji</b>", this));
    auto* top = new QHBoxLayout;
    body->addLayout(top);
    auto* f = new QFormLayout;
    top->addLayout(f, 1);
    STrej = new QLabel(this);
    STrej->setObjectName("STrej");
    f->addRow("Rejestr", STrej);
    DTPs = DateEdit(this, "DTPs");
    Ldzien = new QLabel("<font color=\"red\">( Data wcześniejsza )</font>", this);
    Ldzien->setObjectName("Ldzien");
    auto* sale = new QHBoxLayout;
    sale->addWidget(DTPs);
    sale->addWidget(Ldzien);
    f->addRow("Data sprzedaży", sale);
    DTPw = DateEdit(this, "DTPw");
    f->addRow("Data wystawienia", DTPw);
    STfp = new QLabel(this);
    STfp->setObjectName("STfp");
    f->addRow("Płatność", STfp);
    Edni = new QSpinBox(this);
    Edni->setObjectName("Edni");
    Edni->setRange(0, 99999);
    f->addRow("Dni", Edni);
    DTpl = DateEdit(this, "DTpl");
    f->addRow("Termin płatności", DTpl);
    CBou = new QComboBox(this);
    CBou->setObjectName("CBou");
    f->addRow("Fakturę wystawia", CBou);
    Rkbs = new QRadioButton("Subkonto odbiorcy", this);
    Rkbs->setObjectName("Rkbs");
    Rkb = new QRadioButton("Konto wystawcy", this);
    Rkb->setObjectName("Rkb");
    // Both buttons only display the definition's choice: Prepare sets them, and Batch reads Rkbs
    // back.
    Rkbs->setEnabled(false);
    Rkb->setEnabled(false);
    f->addRow("", Rkbs);
    f->addRow("", Rkb);
    Enrko = new QLineEdit(this);
    Enrko->setObjectName("Enrko");
    Enrko->setMaxLength(100);
    Enrba = new QLineEdit(this);
    Enrba->setObjectName("Enrba");
    Enrba->setMaxLength(100);
    f->addRow("", Enrko);
    f->addRow("", Enrba);

    auto* g = new QFormLayout;
    top->addLayout(g, 1);
    Esymb = new QLineEdit(this);
    Esymb->setObjectName("Esymb");
    Esymb->setMaxLength(100);
    g->addRow(new QLabel("Tekst za <b><font color=\"#FF8040\">$SYMB$</font></b>", this), Esymb);
    Mu = new QPlainTextEdit(this);
    Mu->setObjectName("Mu");
    Mu->setMaximumHeight(60);
    g->addRow("Uwaga na fakturze", Mu);
    DTPnW = DateEdit(this, "DTPnW");
    g->addRow("Następna faktura", DTPnW);
    CBcz = new QComboBox(this);
    CBcz->setObjectName("CBcz");
    CBcz->addItems(PeriodItems());
    g->addRow("Co", CBcz);
    CBp = new QCheckBox("Przypomnieć o wystawieniu", this);
    CBp->setObjectName("CBp");
    DTPp = DateEdit(this, "DTPp");
    g->addRow(CBp, DTPp);
    CBser = new QCheckBox("Wywyłaj wydruk seryjny po wystawieniu", this);
    CBser->setObjectName("CBser");
    g->addRow("", CBser);

    auto* lists = new QHBoxLayout;
    auto* odb = new QGroupBox(" Odbiorcy  ", this);
    auto* o = new QVBoxLayout(odb);
    LVo = new TLinkTable(odb);
    LVo->setObjectName("LVo");
    // The last two columns have zero width and carry the recipient's account and bank. Batch reads
    // them by position, and removing a row drops them together with the name.
    LVo->SetColumns({{"Nazwa skrócona", 150}, {"Akcja", 50, true}, {"Konto", 0}, {"Bank", 0}});
    o->addWidget(LVo);
    lists->addWidget(odb, 1);
    GBpoz = new QGroupBox(" Pozycje na fakturze ", this);
    auto* p = new QVBoxLayout(GBpoz);
    LV = new QTableWidget(0, 7, GBpoz);
    LV->setObjectName("LV");
    LV->setHorizontalHeaderLabels(
        {"Kod towaru", "Nazwa", "Ilość", "JM", "Cena Netto", "VAT", "Cena Brutto"});
    // The code column is hidden by its width, yet LoadLines still fills it, so the cells keep the
    // order of the headers.
    LV->setColumnWidth(0, 0);
    LV->setColumnWidth(1, 220);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->addWidget(LV);
    lists->addWidget(GBpoz, 2);
    body->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bwys = new QPushButton("  Wystaw faktury", this);
    Bwys->setObjectName("Bwys");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bwys->setAutoDefault(false);
    Bkon->setAutoDefault(false);
    buttons->addWidget(Bwys);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);

    connect(Bwys, &QPushButton::clicked, this, [this] { BwysClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The issue date follows the sale date. If it already holds that day, its own signal does not
    // come, so the lines and the due date are refreshed here as well.
    connect(DTPs, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        DTPw->setDate(d);
        LoadLines();
        UpdateDueDate();
        QPalette pal = DTPs->palette();
        // The normal background is taken from the dialog's palette, not from the field's own,
        // which may already be magenta from an earlier date.
        pal.setColor(QPalette::Base, d == QDate::currentDate() ? palette().color(QPalette::Base)
                                                                : QColor(Qt::magenta));
        DTPs->setPalette(pal);
        Ldzien->setVisible(QDateTime::currentDateTime() > d.startOfDay());
    });
    connect(DTPw, &QDateEdit::dateChanged, this, [this] {
        LoadLines();
        UpdateDueDate();
    });
    // The days and the due date set each other, so each reacts only while it has the focus; a
    // value set by code then does not start the other handler's calculation. With an issue date of
    // 10 May, typing 14 days gives 24 May, and choosing 24 May gives 14 days.
    connect(Edni, &QSpinBox::valueChanged, this, [this] {
        if (Edni->hasFocus()) UpdateDueDate();
    });
    connect(DTpl, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (DTpl->hasFocus()) Edni->setValue(int(std::abs(DTPw->date().daysTo(d))));
    });
    // The reminder falls three days before the next invoice: for 15 June it is set to 12 June.
    connect(DTPnW, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { DTPp->setDate(d.addDays(-3)); });
    // The "Usuń" link of a recipient leaves it out of this batch.
    connect(LVo, &TLinkTable::LinkClicked, this, [this](const QString&, int row) {
        if (row >= 0) LVo->removeRow(row);
    });
}

// Counts from the issue date, not from the sale date: issued on 28 January with 7 days, the
// invoice is due on 4 February.
void TFCyklWyst::UpdateDueDate() { DTpl->setDate(DTPw->date().addDays(Edni->value())); }

// Loads one definition and its recipients into the dialog, overwriting what an earlier batch left
// in these controls. Recipients arrive ready from the caller, with the account and bank to use for
// each.
void TFCyklWyst::Prepare(const TRecurringHeader& h, const QList<TIssueRecipient>& recipients) {
    header_ = h;
    symbolRemoved_ = false;
    if (dane) dane->FillDictionaryCombo(CBou, "OU");
    const int issuer = ComboIndexOf(CBou, h.osWy);
    if (issuer >= 0) {
        CBou->setCurrentIndex(issuer);
    } else if (!h.osWy.isEmpty()) {
        // An issuer no longer in the dictionary is added to the list, so the definition's own
        // choice can still be selected and passed on.
        CBou->addItem(h.osWy);
        CBou->setCurrentIndex(CBou->count() - 1);
    }
    GBpoz->setTitle(h.lineMode < 1 ? " Pozycje na fakturze "
                                   : " Pozycje na fakturze [ indywidualne dla odbiorców ] ");
    STrej->setText(h.Rej);
    const QDate next = QDate::fromString(h.Dnext, "yyyyMMdd");
    {
        // Signals are held back while the three dates are set; otherwise the handlers would load
        // the lines and count the due date while Edni still holds an older number of days.
        // UpdateDueDate and LoadLines are called below once the values are in place.
        const QSignalBlocker b1(DTPs), b2(DTPw), b3(DTPnW);
        DTPs->setDate(next);
        DTPw->setDate(next);
        DTPnW->setDate(NextIssueDate(next, h.Defni));
    }
    Ldzien->setVisible(QDateTime::currentDateTime() > next.startOfDay());
    STfp->setText(h.Fp);
    Edni->setValue(h.Dni);
    UpdateDueDate();
    CBcz->setCurrentIndex(std::clamp(h.Defni, 0, int(PeriodItems().size()) - 1));
    // The first proposal for the reminder is one day back and one month on from the definition's
    // date: 15 March gives 14 April. Changing the next invoice date later replaces it through the
    // handler.
    DTPp->setDate(next.addDays(-1).addMonths(1));
    CBp->setChecked(false);
    Mu->setPlainText(h.Notk);
    Enrba->setText(h.Bank);
    Enrko->setText(h.BankN);
    (h.WSK == "SUB" ? Rkbs : Rkb)->setChecked(true);
    LVo->ClearRows();
    for (const TIssueRecipient& r : recipients)
        LVo->AddRow({r.alias, HtmlLink("U", "Usuń"), r.account, r.bank});
    LoadLines();
}

// Reads the lines for the two chosen dates, since the month and year symbols in a name may follow
// either the sale or the issue date. The result stays in lines_, which the symbol check and Batch
// use; the table is only its display.
void TFCyklWyst::LoadLines() {
    LV->setRowCount(0);
    if (!LoadTemplateLines(header_.ID, DTPs->date(), DTPw->date(), lines_)) return;
    LV->setRowCount(int(lines_.size()));
    for (int r = 0; r < lines_.size(); ++r) {
        const TRecurringLine& l = lines_[r];
        const QStringList cells{l.Nazw,           l.Inf,      FormatQuantity(l.qty),
                                l.unit,           FormatSalePrice(l.net), l.vatLabel,
                                FormatSalePrice(l.gross)};
        for (int c = 0; c < cells.size(); ++c) LV->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TFCyklWyst::BwysClick() {
    // With no replacement text entered, a line such as "Abonament $SYMB$" would lose part of its
    // name, so the user has to agree first. The question defaults to No, which returns to the
    // dialog so that the text can be typed.
    if (Esymb->text().isEmpty()) {
        const bool hasSymbol = std::any_of(lines_.begin(), lines_.end(), [](const auto& l) {
            return l.Inf.contains(kSymbolMacro);
        });
        if (hasSymbol) {
            ShowNotice(
                "Znaleziono w pozycjach symbol $SYMB$ który powinien być zastąpiony trescią");
            if (AskYesNoDefaultNo("Usunąć symbol i drukować bez niego ?") != mrYes) return;
        }
    }
    bool failed = false;
    // The register is checked against the issue date chosen last. A non-empty text stops the issue
    // in either case; the failed flag only decides whether it is shown as an error or as a notice.
    const QString refusal = RegisterCheckText(header_.Rej, DTPw->date(), true, &failed);
    if (!refusal.isEmpty()) return failed ? ShowErrorBox("Błąd", refusal) : ShowNotice(refusal);
    accept();
}

// Meant to be read after OK, while the controls still hold the user's choices; it changes nothing
// in the dialog.
TIssueBatch TFCyklWyst::Batch() const {
    TIssueBatch b;
    b.definitionId = header_.ID;
    // The period stays the date stored in the definition even if the sale date was moved: with
    // "20240315" stored and 20 March chosen, the period is still "20240315".
    b.period = header_.Dnext;
    b.Typ = header_.Typ;
    b.Rej = header_.Rej;
    b.NB = header_.NB;
    b.Fp = header_.Fp;
    b.lineMode = header_.lineMode;
    b.saleDate = DTPs->date();
    b.issueDate = DTPw->date();
    b.dueDate = DTpl->date();
    b.nextDate = DTPnW->date();
    b.days = Edni->value();
    b.symbol = Esymb->text();
    // The note gets its symbol replaced here, while the lines go out as loaded with the symbol's
    // text beside them in the batch.
    b.note = ApplySymbol(Mu->toPlainText(), b.symbol);
    b.issuer = CBou->currentText();
    b.bank = Enrba->text();
    b.account = Enrko->text();
    b.subAccount = Rkbs->isChecked();
    // Only the rows still in the table are taken, so recipients removed by their link get no
    // invoice from this batch. Columns 0, 2 and 3 are the alias, account and bank, in the order of
    // the struct's fields.
    for (int r = 0; r < LVo->rowCount(); ++r)
        b.recipients << TIssueRecipient{LVo->Cell(r, 0), LVo->Cell(r, 2), LVo->Cell(r, 3)};
    b.lines = lines_;
    return b;
}

}  // namespace trovela
