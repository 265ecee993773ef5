// The easy-mode tab "Łatwo": the operations panel and the list of issued sales documents of a
// period and payment state, on the paged row model (a year of documents never goes into a grid).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/SqlRowModel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Shared by the handlers that need a selected document, so they all refuse with the same words.
constexpr const char* ChooseDocumentText = "Wybierz fakturę";

// Both amounts go through VariantRound2 before the subtraction, exactly as in the row colouring,
// so the figure and the colour agree. Wart 100 with Zap 40 shows 60; an overpaid document shows a
// negative figure.
QString Rest(const TSqlRow& r) {
    return FormatAmount(VariantRound2(r.Value("Wart")) - VariantRound2(r.Value("Zap")));
}

}  // namespace

// Only creates and wires the widgets; no rows are read until LoadEasyList runs. The numbers 0 to 3
// and 8 used below are positions in the SetColumns list, so moving a column means changing them
// too.
void TFOS::BuildEasyPage() {
    auto* row = new QHBoxLayout(TabLAT);
    auto* left = new QVBoxLayout;
    PanO = new TLinkLabel(TabLAT);
    PanO->setObjectName("PanO");
    PanO->setFixedWidth(230);
    PanO->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The first argument of each link is the code that PanOAnchorClick compares, so a code changed
    // here must be changed there as well.
    PanO->setText(
        "<b>Operacje</b><BR><BR>" + PictureTag(29) + " " + HtmlLink("PAR", "F1 - Nowy paragon") +
        "<BR>" + PictureTag(29) + " " + HtmlLink("VAT", "F2 - Nowa faktura VAT") + "<BR>" +
        PictureTag(29) + " " + HtmlLink("PRO", "F3 - Nowa faktura Pro-Forma") + "<BR>" +
        PictureTag(29) + " " + HtmlLink("RMA", "F4 - Nowa faktura VAT Marża") + "<BR>" +
        PictureTag(29) + " " + HtmlLink("RAC", "F5 - Nowy rachunek") + "<BR><BR>" +
        HtmlLink("EDY", "Zmień") + "<BR>" + HtmlLink("USUN", "Usuń") + "<BR>" +
        HtmlLink("DRUK", "Drukuj (eMail, PDF)") + "<BR>" + HtmlLink("ZAPLATA", "Wprowadż zapłatę") +
        "<BR>" + HtmlLink("KOR", "Wystaw Korektę do...") + "<BR>" + HtmlLink("KLON", "Sklonuj") +
        "<BR>" + HtmlLink("ZPRO", "z Pro-Formy"));
    connect(PanO, &TLinkLabel::LinkClicked, this, [this](const QString& c) { PanOAnchorClick(c); });
    left->addWidget(PanO, 1);
    CBlat = new QCheckBox("Użyj uproszczonych dokumentów", TabLAT);
    CBlat->setObjectName("CBlat");
    // The clicked signal comes from the user only, not from setChecked, so restoring the box from
    // code does not write the setting back.
    connect(CBlat, &QCheckBox::clicked, this, [this] {
        const QString flag = CBlat->isChecked() ? "T" : "N";
        if (flag == EasyModeSwitch) return;
        EasyModeSwitch = flag;
        Ini()->WriteString("PARAM", "LATWO", flag);
    });
    left->addWidget(CBlat);
    row->addLayout(left);

    auto* right = new QVBoxLayout;
    HTMLabel1 = new TLinkLabel("<b>Wystawione dokumenty</b>   " + HtmlLink("SP", "Pokaż wszystkie"),
                               TabLAT);
    HTMLabel1->setObjectName("HTMLabel1");
    // This link goes to the command dispatcher, not to PanOAnchorClick: SP is a command code, the
    // one OpenSalesRegister runs too.
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this, [this](const QString& c) { RunCommand(c); });
    right->addWidget(HTMLabel1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel("Szukaj:", TabLAT));
    Esz = new QLineEdit(TabLAT);
    Esz->setObjectName("Esz");
    Esz->setPlaceholderText("Nr faktury");
    Eszk = new QLineEdit(TabLAT);
    Eszk->setObjectName("Eszk");
    Eszk->setPlaceholderText("Klient");
    Esznip = new QLineEdit(TabLAT);
    Esznip->setObjectName("Esznip");
    Esznip->setPlaceholderText("NIP");
    // Never visible: it only holds the sort order. Its four entries follow grid columns 0 to 3,
    // which lets a header click pass the column number straight in as the index.
    CBwg = new QComboBox(TabLAT);
    CBwg->setObjectName("CBwg");
    CBwg->addItems({"wg Daty", "wg Nr Faktury", "wg Klienta", "wg NIPu"});
    CBwg->hide();
    CBok = new QComboBox(TabLAT);
    CBok->setObjectName("CBok");
    // The position of an entry, not its text, is what LoadEasyList hands to EasyListQuery, so the
    // order must stay in step with that function. The same holds for CBzap.
    CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu",
                    "W tym roku", "Od początku"});
    CBzap = new QComboBox(TabLAT);
    CBzap->setObjectName("CBzap");
    CBzap->addItems({"WSZYSTKIE", "Zapłacone", "Niezapłacone", "Przeterminowane",
                     "Zapłacone po term.", "Nadpłacone"});
    // The numbers are entry positions in CBzap: 2 is "Niezapłacone" and 5 is "Nadpłacone". Entries
    // 0 and 1 keep the default background. An entry inserted above would shift the colours.
    const std::pair<int, QColor> payColours[] = {{2, QColor(255, 170, 170)},
                                                 {3, Qt::red},
                                                 {4, QColor(238, 221, 255)},
                                                 {5, QColor(255, 255, 136)}};
    for (const auto& [i, c] : payColours) CBzap->setItemData(i, c, Qt::BackgroundRole);
    for (QWidget* w : std::initializer_list<QWidget*>{Esz, Eszk, Esznip}) filters->addWidget(w);
    filters->addWidget(new QLabel("Pokaż za okres", TabLAT));
    filters->addWidget(CBok);
    filters->addWidget(new QLabel("Stan zapłat", TabLAT));
    filters->addWidget(CBzap);
    right->addLayout(filters);

    SGl = new QTableView(TabLAT);
    SGl->setObjectName("SGl");
    // The view is the model's parent, so Qt destroys the model together with the table.
    SGlModel = new TSqlRowModel(SGl);
    SGlModel->PageSize = 100;
    const QDate today = QDate::currentDate();
    // A column with format converts a single field, while one with text builds its cell from the
    // whole row. The first four must match CBwg, and AKCJA must stay at position 8, where the link
    // delegate sits. The zero-width columns at the end are hidden by the loop further down.
    SGlModel->SetColumns(
        {{.field = "DWy", .caption = "Data wyst.", .width = 110,
          .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
         {.field = "NrR", .caption = "Nr faktury", .width = 120},
         {.field = "Alias", .caption = "Klient", .width = 150},
         {.field = "NIP", .caption = "NIP", .width = 100},
         {.field = "Wart", .caption = "Wartość", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.caption = "Do zapłaty", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [](const TSqlRow& r) { return Rest(r); }},
         {.field = "Tpl", .caption = "Termin zapł.", .width = 110,
          .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
         {.caption = "Płatność", .width = 100,
          .text = [](const TSqlRow& r) { return r.Str("Fp") + " " + r.Str("Dni"); }},
         {.caption = "AKCJA", .width = 110,
          .text = [](const TSqlRow&) {
              // The targets are the same codes as in the operations panel, so a click in the cell
              // takes the same path as a click there.
              return "<a href=\"USUN\">usuń</a> | <a href=\"EDY\">zmień</a>";
          },
          .html = true},
         {.field = "Tpl", .caption = "", .width = 0},
         {.field = "ID", .caption = "", .width = 0},
         {.field = "IDk", .caption = "", .width = 0}});
    // Unpaid documents stand out, overdue ones more.
    SGlModel->RowBackground = [today](const TSqlRow& r) {
        // Paid and overpaid documents get an invalid colour, which means no background of their
        // own. Wart 100 with Zap 120 gives -20 and ends here, as does an unpaid document with a
        // negative value.
        if (VariantRound2(r.Value("Wart")) - VariantRound2(r.Value("Zap")) <= 0) return QColor();
        // Comparing text works because year, month and day stand in that order at fixed width. The
        // comparison is strict, so a document due today is not yet overdue; an empty Tpl sorts
        // first and takes the stronger colour.
        return r.Str("Tpl") < today.toString("yyyyMMdd") ? QColor(255, 102, 102)
                                                         : QColor(255, 204, 204);
    };
    SGl->setModel(SGlModel);
    auto* delegate = new TLinkDelegate(SGl);
    SGl->setItemDelegateForColumn(8, delegate);
    connect(delegate, &TLinkDelegate::LinkClicked, this, [this](const QString& code, const QModelIndex& i) {
        // PanOAnchorClick works on the current row and is not told which cell was clicked. Without
        // this selection the link would act on the row chosen before.
        SGl->selectRow(i.row());
        PanOAnchorClick(code);
    });
    const auto& cols = SGlModel->Columns();
    for (int c = 0; c < cols.size(); ++c) {
        SGl->setColumnWidth(c, cols[c].width);
        // A width of 0 in the column list is the mark for a hidden column.
        SGl->setColumnHidden(c, cols[c].width == 0);
    }
    SGl->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGl->setSelectionMode(QAbstractItemView::SingleSelection);
    SGl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGl->verticalHeader()->hide();
    SGl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SGl->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Only columns 0 to 3 have an entry in CBwg. A click on "Wartość", column 4, changes
        // nothing.
        if (c > 3) return;
        CBwg->setCurrentIndex(c);
        // The reload has to be explicit, since no handler is connected to CBwg here.
        LoadEasyList();
    });
    connect(SGl, &QTableView::doubleClicked, this, [this] {
        if (CurrentEasyDocumentId().isEmpty()) return ShowNotice(ChooseDocumentText);
        RunScreen({.form = "TFPreview"});
    });
    right->addWidget(SGl, 1);

    auto* summary = new QGroupBox(" Podsumowanie ", TabLAT);
    auto* sums = new QHBoxLayout(summary);
    STwl = new QLabel("0", summary);
    STwnl = new QLabel("0", summary);
    Stil = new QLabel("0", summary);
    for (auto [label, caption] : {std::pair{STwl, "Razem Wartość"},
                                  std::pair{STwnl, "Razem Niezapłaconych"},
                                  std::pair{Stil, "Ile wystawiono"}}) {
        sums->addWidget(new QLabel(QString::fromUtf8(caption) + ":", summary));
        label->setStyleSheet("font-weight:bold");
        sums->addWidget(label);
        sums->addSpacing(20);
    }
    // The labels keep their initial "0" until LoadEasyList fills them.
    sums->addStretch(1);
    STwl->setObjectName("STwl");
    STwnl->setObjectName("STwnl");
    Stil->setObjectName("Stil");
    right->addWidget(summary);
    row->addLayout(right, 1);

    // Searching moves to the first row that begins with the text; the list is not filtered.
    const std::pair<QLineEdit*, int> boxes[] = {{Esz, 1}, {Eszk, 2}, {Esznip, 3}};
    for (const auto& [box, column] : boxes) {
        connect(box, &QLineEdit::textEdited, this, [this, box = box, column = column](const QString& t) {
            // One box holds text at a time. Emptying the others does not start a search of theirs,
            // because clear() does not emit textEdited.
            for (QLineEdit* other : {Esz, Eszk, Esznip})
                if (other != box) other->clear();
            // Indexed by grid column. Slot 0 is a filler, as the date column has no search box.
            static const char* fields[] = {"", "NrR", "Alias", "NIP"};
            const int r = SGlModel->Locate(fields[column], t, 5000);
            // The comma keeps both calls under the condition. When nothing matches, r is negative
            // and the selection stays where it was.
            if (r >= 0) SGl->selectRow(r), SGl->scrollTo(SGlModel->index(r, column));
        });
    }
    // Clicking into a search box sorts the list by its column.
    for (const auto& [box, column] : boxes) {
        // The column number is kept on the box itself, where the event filter can read it.
        box->installEventFilter(this);
        box->setProperty("easySort", column);
    }
    connect(SGl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (CurrentEasyDocumentId().isEmpty()) return ShowNotice(ChooseDocumentText);
        // The menu concerns the current row; the clicked point serves only to place the menu on
        // the screen.
        const int row = SGl->currentIndex().row();
        const QString client = SGlModel->Value(row, "Alias").toString();
        const QString number = SGlModel->Value(row, "NrR").toString();
        // A local object is enough, because exec at the end blocks until the menu closes.
        QMenu pmFakt(this);
        pmFakt.setObjectName("pmFakt");
        // The code is copied into the action's handler: the reference received here is gone once
        // op returns, long before the user picks an entry.
        auto op = [&](const QString& caption, const QString& code) {
            pmFakt.addAction(caption, this, [this, code] { PanOAnchorClick(code); });
        };
        op("Zmień " + number, "EDY");
        op("Usuń", "USUN");
        pmFakt.addAction("Podgląd Wydruku", this, [] { RunScreen({.form = "TFPreview"}); });
        op("Wpłata do KASY (KP)", "ZAPLATA");
        op("Wystaw Korektę do " + number, "KOR");
        // Mail and PDF both use DRUK, so these two entries open the same screen as the print link
        // of the panel.
        op("Wyślij pocztą e-Mail", "DRUK");
        op("Zapisz dokument w formacie PDF", "DRUK");
        op("Sklonuj", "KLON");
        // These codes are ZPRO followed by the kind to issue, which PanOAnchorClick cuts off
        // again. The submenu appears for every document; a source that is not a pro-forma is
        // refused there.
        QMenu* pmPRO = pmFakt.addMenu("Wystaw z Pro-formy");
        for (const auto& [caption, code] :
             {std::pair{"na Fakturę VAT", "ZPROVAT"}, std::pair{"na VAT Marża", "ZPRORMA"},
              std::pair{"na Fakturę Zaliczkową", "ZPROVZA"},
              std::pair{"na Fakturę Exportową", "ZPROEXP"}, std::pair{"na Paragon", "ZPROPAR"},
              std::pair{"na Fakturę VAT MP", "ZPROVMP"}, std::pair{"na Rezerwację", "ZPROBUF"}})
            pmPRO->addAction(QString::fromUtf8(caption), this,
                             [this, code = QString(code)] { PanOAnchorClick(code); });
        const QString idk = SGlModel->Value(row, "IDk").toString();
        pmFakt.addAction("Pokaż klienta " + client, this, [idk] {
            RunScreen({.form = "TFKontrahAddN",
                       .fields = {SetText("OpenMode", "E"), SetText("ClientID", idk)}});
        });
        pmFakt.addAction("Drukuj etykietę dla " + client, this,
                         [this, idk] { OpenAddressLabels(idk); });
        // For a scroll area such as the table this position is in viewport coordinates, so mapping
        // it from the table itself would shift the menu by the header.
        pmFakt.exec(SGl->viewport()->mapToGlobal(at));
    });
    connect(CBzap, &QComboBox::activated, this, [this] {
        // A new payment state starts with empty search boxes; a change of the period below leaves
        // them as they are.
        for (QLineEdit* b : {Esz, Eszk, Esznip}) b->clear();
        LoadEasyList();
    });
    connect(CBok, &QComboBox::activated, this, [this] { LoadEasyList(); });
}

// Reloads rows and totals for the present sort order, period and payment state. It is called after
// nearly every operation of the tab, and callers that want to keep their row call LocateEasyRow
// afterwards.
void TFOS::LoadEasyList() {
    // Callers need not check anything themselves: without the model, an open database or a chosen
    // firm, or while the program closes, the call does nothing.
    if (!SGlModel || !DM1 || !DM1->IsOpen() || SessionFirmPrefix.isEmpty() || AppClosing == "T")
        return;
    EasySortColumn = CBwg->currentIndex();
    const BusyCursor busy;
    // The statements for the list and for the totals come from one call with one set of filters,
    // so both describe the same choice.
    const TEasyListQuery q = EasyListQuery(CBwg->currentIndex(), CBok->currentIndex(),
                                           CBzap->currentIndex(), QDate::currentDate(),
                                           UpdateDesktopSums());
    SGlModel->SetMarkedColumn(EasySortColumn);
    SGlModel->SetQuery(q.list, q.listParams);
    // Zeroed before the query, so that a failed or empty summary does not leave the totals of the
    // previous filter on the screen.
    STwl->setText("0");
    STwnl->setText("0");
    Stil->setText("0");
    TDataSet t;
    if (OpenQuery(t, q.summary, q.summaryParams) && !t.Eof()) {
        // The summary row holds the count in field 0, the value in field 1 and the paid sum in
        // field 2. Value 500 with 350 paid leaves 150 unpaid.
        const double wa = VariantRound2(t.Field(1)), za = VariantRound2(t.Field(2));
        STwl->setText(FormatAmount(wa));
        // Rounded once more because subtracting two rounded doubles can bring a binary tail back:
        // 0.3 - 0.1 gives 0.19999999999999998.
        STwnl->setText(FormatAmount(VariantRound2(wa - za)));
        Stil->setText(QString::number(t.Field(0).toLongLong()));
    }
}

// An empty text stands for "nothing selected", also when the table does not exist yet; callers
// test for that instead of a row number.
QString TFOS::CurrentEasyDocumentId() const {
    const QModelIndex i = SGl ? SGl->currentIndex() : QModelIndex();
    return i.isValid() ? SGlModel->Id(i.row()) : QString();
}

// Puts the selection back after a reload. A document that the filters no longer show is not found,
// and the selection is then left alone.
void TFOS::LocateEasyRow(const QString& id) {
    const int r = SGlModel->RowOfId(id, 5000);
    if (r >= 0) SGl->selectRow(r);
}

// The single entry for the codes of the panel, the AKCJA links and the context menu. The order
// matters: new documents first, since they need no row, then the check for a row, then the
// branches that depend on the kind of the chosen document.
void TFOS::PanOAnchorClick(const QString& code) {
    static const QStringList newKinds = {"PAR", "RAC", "VAT", "PRO", "RMA"};
    if (newKinds.contains(code)) {
        // The box chooses between two openers that take the same kind: NewEasyDocument runs VATN
        // and NewSalesDocument runs VAT.
        if (CBlat->isChecked())
            NewEasyDocument(code);
        else
            NewSalesDocument(code);
        LoadEasyList();
        return;
    }
    const QString id = CurrentEasyDocumentId();
    // KOR may go on without a row; the correction screen then receives an empty CorrectedID and
    // CorrectedKind.
    if (id.isEmpty() && code != "KOR") return ShowNotice(ChooseDocumentText);
    TDataSet doc;
    // Typ and RejPRO decide the branches below but are not among the grid's columns, so the header
    // is read by its ID.
    OpenQuery(doc, "SELECT ID, Typ, NrR, RejPRO, IDk FROM " + Tab("faktury") + " WHERE ID = ?",
              {id});
    const QString kind = doc.Eof() ? QString() : doc.Str("Typ");
    if (code == "EDY" || code == "USUN") {
        // One right covers both editing and deleting, and it is checked before either begins.
        if (!HasRight(RightS3)) return;
        if (code == "USUN") return DeleteEasyDocument();
        ScreenStep edit;
        // Kinds beginning with K are corrections and have an editor of their own; the KOR branch
        // below relies on the same first letter.
        edit.form = kind.startsWith('K') ? "TFfaktAddK" : "TFfaktAddL";
        edit.fields = {SetText("OpenMode", "E"), SetText("DocKind", kind), SetText("DocID", id)};
        int result = 0;
        // A cancelled edit skips the reload, but the row is located again either way.
        if (RunScreen(edit, {}, &result) == CommandOutcome::Done && result == QDialog::Accepted)
            LoadEasyList();
        LocateEasyRow(id);
        return;
    }
    if (code == "KOR") {
        if (kind.startsWith('K')) return ShowNotice("Nie można korygować faktury korygującej");
        ScreenStep k;
        k.form = "TFfaktAddK";
        k.fields = {SetText("OpenMode", "N"), SetText("CorrectedID", id),
                    SetText("CorrectedKind", kind)};
        RunScreen(k);
        LoadEasyList();
        return;
    }
    if (code == "ZAPLATA") {
        QMenu menu(this);
        // The captured doc is the document number as text, not the dataset of the same name. Both
        // entries pass the same document and differ in the screen and in PaymentKind.
        menu.addAction("Wpłata do KASY (KP)", this, [this, id, doc = doc.Str("NrR")] {
            RunScreen({.form = "TFPlatnAdd",
                       .fields = {SetText("OpenMode", "N"), SetText("DocFamily", "SP"),
                                  SetText("PaymentKind", "KP"), SetText("DocID", id),
                                  SetText("DocNrR", doc)}});
            LoadEasyList();
            LocateEasyRow(id);
        });
        menu.addAction("Wpłata bankowa (BP)", this, [this, id, doc = doc.Str("NrR")] {
            RunScreen({.form = "TFPlatnBAdd",
                       .fields = {SetText("OpenMode", "N"), SetText("DocFamily", "SP"),
                                  SetText("PaymentKind", "BP"), SetText("DocID", id),
                                  SetText("DocNrR", doc)}});
            LoadEasyList();
            LocateEasyRow(id);
        });
        menu.exec(QCursor::pos());
        return;
    }
    if (code == "DRUK") {
        RunScreen({.form = "TFfaktPDru"});
        return;
    }
    // A copy, or a document issued from a pro-forma.
    QString mode = "K", newKind = kind;
    if (code.startsWith("ZPRO")) {
        mode = "KP";
        // Plain ZPRO, sent by the panel link, means VAT, as its remainder would be empty. The
        // others drop their first four letters: ZPROPAR becomes PAR.
        newKind = code == "ZPRO" || code == "ZPROVAT" ? QString("VAT") : code.mid(4);
        if (kind != "PRO") return ShowNotice("Należy wskazać fakturę Pro-Forma");
        // A filled RejPRO means that an invoice was already issued from this pro-forma, so a
        // second one needs an explicit yes.
        if (!doc.Str("RejPRO").isEmpty() &&
            AskYesNoDefaultNo("Wystawiono już fakturę z tej pro-formy, czy wystawić ponownie ?") !=
                mrYes)
            return;
    } else if (code != "KLON") {
        // Whatever code matched no branch ends here, so a new link without a handler gives a
        // notice instead of a copy.
        return ShowNotice(NotAvailableText(code));
    }
    // Zero equals QDialog::Rejected, so a screen that sets no result counts as cancelled and the
    // list is not reloaded.
    int result = 0;
    RunScreen({.form = "TFfaktAddL",
               .fields = {SetText("OpenMode", mode), SetText("DocKind", newKind),
                          SetText("SourceID", id), SetText("CloneNrR", doc.Str("NrR")),
                          SetText("CloneKind", kind)}},
              {}, &result);
    if (result == QDialog::Accepted) LoadEasyList();
    // The selection returns to the source document, not to the new one.
    LocateEasyRow(id);
}

void TFOS::DeleteEasyDocument() {
    const QString id = CurrentEasyDocumentId();
    if (id.isEmpty()) return ShowNotice(ChooseDocumentText);
    TDataSet doc;
    // Read afresh because the list may be out of date. If the document is gone, the method leaves
    // without a message.
    if (!OpenQuery(doc, "SELECT ID, Typ, NrR, Wart, IDk FROM " + Tab("faktury") + " WHERE ID = ?",
                   {id}) ||
        doc.Eof())
        return;
    const QString nr = doc.Str("NrR"), kind = doc.Str("Typ");
    // Asked before the transaction opens, so no row stays locked while the user thinks.
    if (AskYesNoDefaultNo("Usunąć dokument " + nr + " ?") != mrYes) return;
    // One transaction: the points, the stock of every line, the lines and the header.
    bool ok = true;
    {
        // The block ends before the error notice, so the transaction object is already gone while
        // the message waits for the user. From here on each step runs only if ok still holds.
        Transaction tr;
        // The header is marked deleted first: a second station deleting the same document waits
        // for its row, then finds it gone and gives nothing back.
        ok = tr.Started() &&
             ExecSql("UPDATE " + Tab("faktury") + " SET Anul = ?, Akt = ? WHERE ID = ? AND Anul <> ?",
                     {"T", "T", id, "T"}) == 1;
        // The statement succeeded but matched no row: the document was already marked. There is no
        // database error to show in that case, so the message is set by hand.
        if (ok && LastRowsAffected() == 0) {
            ok = false;
            LastExecError = "Nie znaleziono dokumentu";
        }
        if (ok && dane) ok = dane->WriteJournal(id, "FAK", "U", nr);
        if (ok && dane && dane->Text("KSK") == "T") {
            // One statement: points taken off one client by two stations at once both count.
            const double points = std::round(doc.Float("Wart") * LoyaltyPointsFactor);
            // A missing balance counts as 0. The subtraction takes place only when the balance is
            // larger than the points, so it cannot go negative: 120 less 50 gives 70.
            ok = ExecSql("UPDATE " + Tab("klienci") +
                             " SET pkt = CASE WHEN ? < COALESCE(pkt, 0) THEN COALESCE(pkt, 0) - ? "
                             "ELSE pkt END, Akt = ? WHERE ID = ?",
                         {points, points, "T", doc.Str("IDk")}) == 1;
        }
        if (ok && WarehouseEnabled == "T" && Fkontrol) {
            // Live lines only: a line taken off the document earlier gave its stock back then.
            TDataSet lines;
            // Lines of a PAR document are found by IDpar, those of other kinds by IDf.
            ok = OpenQuery(lines,
                           "SELECT Kod, Mag, Typ, il FROM " + Tab("spec") +
                               (kind == "PAR" ? " WHERE IDpar = ?" : " WHERE IDf = ?") +
                               " AND Anul <> ?",
                           {id, "T"});
            for (; ok && !lines.Eof(); lines.Next()) {
                // The kind comes from the line, not from the header, and it decides the direction
                // of the posting.
                const QString lineKind = lines.Str("Typ");
                const int dir = DocKindDirection(lineKind);
                // A direction below zero means that the line has no stock to give back.
                if (dir < 0) continue;
                const double il = lines.Float("il");
                // The two forms differ in where the quantity goes and in its sign. With il of 5
                // the figures after the goods code are 0, 0, -5, 5, 0 in the first form and 0, -5,
                // 0, -5, 0 in the second.
                const StockPosting p =
                    dir == 1 || lineKind == "VRR"
                        ? Fkontrol->PostStockMovement(lines.Str("Mag"), lines.Str("Kod"), 0, 0,
                                                      -il, il, 0, lineKind)
                        : Fkontrol->PostStockMovement(lines.Str("Mag"), lines.Str("Kod"), 0, -il,
                                                      0, -il, 0, lineKind);
                // Only Failed stops the deletion; other outcomes count as done.
                ok = p.outcome != PostingOutcome::Failed;
            }
            // The stock of the lines not read would not come back.
            ok = ok && !lines.Failed();
        }
        for (const char* table : {"spec", "faktury"}) {
            const QString key = QString(table) == "spec" ? "IDf" : "ID";
            // Rows with Wers = 0 are removed outright after the marking. This has to follow the
            // stock loop, which skips lines already marked and would find nothing to give back.
            ok = ok &&
                 ExecSql("UPDATE " + Tab(table) + " SET Anul = ?, Akt = ? WHERE " + key + " = ?",
                         {"T", "T", id}) == 1 &&
                 ExecSql("DELETE FROM " + Tab(table) + " WHERE " + key + " = ? AND Wers = 0",
                         {id}) == 1;
        }
        // A failed commit also clears ok, so it is reported like a failed step.
        if (ok) ok = tr.Commit();
    }
    if (!ok) ShowNotice(LastExecError);
    // Reloaded after a failure as well, since the cause may be another station's change that the
    // list does not show yet.
    LoadEasyList();
}

}  // namespace trovela
