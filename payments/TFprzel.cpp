#include "payments/TFprzel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"

namespace trovela {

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
        if (isVisible()) Refresh();
    });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 2 || column > 6) return;
        Esz->clear();
        CBidx->setCurrentIndex(column - 2);
        Refresh();
    });
}

void TFprzel::LoadList() {
    static const char* fields[] = {"Data", "O1", "Z1", "Tyt", "Wart"};
    const int i = qBound(0, CBidx->currentIndex(), 4);
    QString sql = "SELECT * FROM " + Tab("przelewy") + " WHERE Anul <> ?";
    QVariantList p{QString("T")};
    if (!SearchText().isEmpty() && i < 4) {
        sql += " AND " + LikeCI(fields[i]);
        p << LikePattern(SearchText(), LikeMode::StartsWith);
    }
    sql += i == 0 ? " ORDER BY Data DESC, ID" : QString(" ORDER BY ") + fields[i] + ", ID";
    Model->SetQuery(sql, p);
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Przelewy [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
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
