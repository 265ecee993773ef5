#include "payments/TFprzel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"

namespace trovela {

namespace {

// The column of each order of CBidx, which its search looks in.
const char* const kOrderFields[] = {"Data", "O1", "Z1", "Tyt", "Wart"};

QString TransfersFrom() { return "FROM " + Tab("przelewy") + " WHERE Anul <> ?"; }

}  // namespace

TFprzel::TFprzel(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Przelewy");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Wystawione Przelewy");
    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Data", "Odbiorca", "Zleceniodawca", "Tytułem", "Wartość"});
    FilterBar->addWidget(CBidx);
    FilterBar->addStretch(1);
    SetColumns({
        {.field = "Kier", .caption = " K", .width = 30,
         .text = [](const TSqlRow& r) { return r.Str("Kier") == "i" ? QString("→") : QString("←"); }},
        {.field = "Typ", .caption = " T", .width = 30},
        {.field = "Data", .caption = "Data", .width = 80,
         .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
        {.field = "O1", .caption = "Odbiorca", .width = 200,
         .text = [](const TSqlRow& r) { return r.Str("O1") + "\r" + r.Str("Ko"); }},
        {.field = "Z1", .caption = "Zleceniodawca", .width = 200},
        {.field = "Tyt", .caption = "Tytułem", .width = 200},
        {.field = "Wart", .caption = "Wartość", .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) {
             return v.isNull() || v.toString().isEmpty() ? QString() : FormatAmount(v);
         }},
        // The accounts of the order are its payee's and its payer's.
        {.field = "Ko", .caption = "Na konto", .width = 150},
        {.field = "Kz", .caption = "Z konta", .width = 150},
    });
    Aoper->setText("<b>Wpłata na nasze konto</b><br>" + HtmlLink("iG", "Wpłata gotówkowa") +
                   "<br>" + HtmlLink("iP", "Przelew bankowy") + "<br><br><b>Na konto klienta</b><br>" +
                   HtmlLink("oG", "Wpłata gotówkowa") + "<br>" + HtmlLink("oP", "Przelew bankowy") +
                   "<br><br>" + HtmlLink("UPLA", "Usuń przelew") + "<br>" +
                   HtmlLink("DPLA", "Drukuj Przelew"));
    Aoper->show();
    connect(CBidx, &QComboBox::currentIndexChanged, this, [this] {
        if (!isVisible()) return;
        Refresh();
        if (!SearchText().isEmpty()) LocateSearchText();
    });
    // The search moves the cursor as the text is typed and never narrows the list; Enter reloads.
    SearchOnEnter = true;
    connect(Esz, &QLineEdit::textChanged, this, [this] { LocateSearchText(); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 2 || column > 6) return;
        Esz->clear();
        CBidx->setCurrentIndex(column - 2);
        Refresh();
    });
}

void TFprzel::LoadList() {
    const int i = qBound(0, CBidx->currentIndex(), 4);
    Model->SetQuery("SELECT * " + TransfersFrom() +
                        (i == 0 ? QString(" ORDER BY Data DESC, ID")
                                : QString(" ORDER BY ") + kOrderFields[i] + ", ID"),
                    {QString("T")});
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Przelewy [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
}

void TFprzel::LocateSearchText() {
    const QString text = SearchText();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int i = qBound(0, CBidx->currentIndex(), 4);
    if (i == 4) return;
    int row = -1;
    if (i > 0) {
        // Ordered by the column and the ID: the form kit's search of an ordered list.
        TOrderedList list;
        list.columns = "*";
        list.from = TransfersFrom();
        list.params = {QString("T")};
        list.orderField = kOrderFields[i];
        row = ShowFirstRowStartingWith(*Model, list, text);
    } else {
        row = ShowNewestOfDate(text);
    }
    if (row >= 0) SelectRow(row);
}

int TFprzel::ShowNewestOfDate(const QString& text) {
    // Newest first: the newest transfer of a date that begins with the text (a full date sought
    // as it is; a longer text matches none; the dates are stored "yyyyMMdd", so that a date of
    // digits lies at most at the text filled up with nines), placed after the rows of later dates
    // and of its date with a smaller ID, counted in the order's index.
    if (text.size() > 8) return -1;
    QVariantList p{QString("T")};
    QString match;
    if (text.size() == 8) {
        match = " AND Data = ?";
        p << text;
    } else {
        static const QRegularExpression digits("^[0-9]+$");
        if (digits.match(text).hasMatch()) {
            match = " AND Data <= ?";
            p << text.leftJustified(8, '9');
        }
        match += " AND Data LIKE ? ESCAPE '!'";
        p << LikePattern(text, LikeMode::StartsWith);
    }
    TDataSet ds(Model->Tag);
    if (!OpenQuery(ds, "SELECT TOP 1 Data, ID " + TransfersFrom() + match + " ORDER BY Data DESC, ID",
                   p) ||
        ds.Eof())
        return -1;
    const QString date = ds.Str("Data"), id = ds.Str("ID");
    ds.Close();
    const QVariant before = QueryValue("SELECT COUNT(*) " + TransfersFrom() +
                                           " AND Data >= ? AND (Data > ? OR ID < ?)",
                                       {QString("T"), date, date, id}, Model->Tag);
    if (!before.isValid()) return -1;
    // The page from it on, and the rows after and before the rows read, by seeks on the date's
    // index; transfers without a date (last in the order) are counted off instead.
    const bool dated = OpenQuery(ds, "SELECT TOP 1 ID " + TransfersFrom() + " AND Data IS NULL",
                                 {QString("T")}) &&
                       ds.Eof();
    ds.Close();
    int row;
    if (dated) {
        const QString all = "SELECT * " + TransfersFrom();
        row = Model->ShowPosition(before.toLongLong(),
                                  all + " AND Data <= ? AND (Data < ? OR ID >= ?) ORDER BY Data DESC, ID",
                                  {QString("T"), date, date, id});
        Model->RowsAfter = [all](const TSqlRow& last, QVariantList& params) {
            params << QString("T") << last.Value("Data") << last.Value("Data") << last.Str("ID");
            return all + " AND Data <= ? AND (Data < ? OR ID > ?) ORDER BY Data DESC, ID";
        };
        Model->RowsBefore = [all](const TSqlRow& first, QVariantList& params) {
            params << QString("T") << first.Value("Data") << first.Value("Data") << first.Str("ID");
            return all + " AND Data >= ? AND (Data > ? OR ID < ?) ORDER BY Data, ID DESC";
        };
    } else {
        row = Model->ShowPosition(before.toLongLong());
    }
    return row >= 0 && Model->Id(row) == id ? row : Model->RowOfId(id, Model->rowCount());
}

void TFprzel::NewTransferOrder(const QString& kind, const QString& direction) {
    PrintTransferOrder(kind, "NPRZ" + direction);
    Refresh();
}

void TFprzel::PrintStoredOrder() {
    if (CurrentId().isEmpty()) return;
    PrintTransferOrder(CurrentId(), "PRZ");
}

void TFprzel::DeleteTransferOrder() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć przelew dla " + Model->Row(row).Str("O1") + " ?") != mrYes) return;
    // Only this order; one exchanged stays as a cancelled row.
    Transaction tx;
    if (!tx.Started() ||
        !ExecSql("UPDATE " + Tab("przelewy") + " SET Anul = ?, Akt = ? WHERE ID = ?",
                 {QString("T"), QString("T"), CurrentId()}) ||
        !ExecSql("DELETE FROM " + Tab("przelewy") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0",
                 {CurrentId()}) ||
        !tx.Commit())
        ShowNotice(LastExecError);
    Refresh();
}

void TFprzel::APoperacjeAnchorClick(const QString& code) {
    if (code.size() == 2 && (code[0] == 'i' || code[0] == 'o') && (code[1] == 'G' || code[1] == 'P'))
        NewTransferOrder(code.mid(1), code.left(1));
    else if (code == "UPLA")
        DeleteTransferOrder();
    else if (code == "DPLA")
        PrintStoredOrder();
}

}  // namespace trovela
