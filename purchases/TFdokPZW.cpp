/*
 * Shows goods receipts in a list where several can be ticked, narrowed by invoicing state,
 * supplier, date range and typed number, and hands the ticked ids to the caller. FormShow prepares
 * each showing and then calls Refresh, which the filter widgets call as well. LoadList turns the
 * filters into one query for the model. The ticks live in the grid's selection until PickRow
 * copies them to ChosenIds.
 */
#include "purchases/TFdokPZW.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "purchases/GoodsReceipt.h"

namespace trovela {

TFdokPZW::TFdokPZW(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFdokPZW");
    setWindowTitle("Wybierz");
    Lh->setText("<b> Wybierz Dokumenty PZ</b>");
    resize(1100, 640);
    const QDate today = QDate::currentDate();
    auto label = [&](const QString& t) { FilterBar->addWidget(new QLabel(t, this)); };
    label("Stan");
    CBs = new QComboBox(this);
    CBs->setObjectName("CBs");
    CBs->addItems({"-->Wszystkie", "Niezafakturowane"});
    // LoadList tests for index 1, so the order of these two items is part of the filter.
    CBs->setCurrentIndex(1);
    FilterBar->addWidget(CBs);
    label("Klient");
    CBkl = new QComboBox(this);
    CBkl->setObjectName("CBkl");
    // The "-->" prefix marks the entry that filters nothing: LoadList looks for the prefix, and
    // FormShow expects the entry at index 0.
    CBkl->addItem("-->Wszyscy");
    FilterBar->addWidget(CBkl);
    label("Od");
    DTod = new QDateEdit(FirstDayOfMonth(today), this);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTod);
    label("Do");
    DTdo = new QDateEdit(LastDayOfMonth(today), this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTdo);
    Lw = new QLabel("0", this);
    Lw->setObjectName("Lw");
    FilterBar->addWidget(Lw);
    FilterBar->addWidget(new QLabel("wybranych", this));
    FilterBar->addStretch(1);
    Esz->setPlaceholderText("F3 - Szukaj : Nr PZ");

    Aoper->setText(HtmlLink("Z", "zaznacz") + "<br>" + HtmlLink("O", "odznacz"));
    Aoper->show();
    PickMode = true;
    Bwyb->setText("Dodaj zazanczone pozycje do faktury");
    DBG->setSelectionMode(QAbstractItemView::MultiSelection);
    SetColumns({{.field = "NrR", .caption = "Nr PZ", .width = 110},
                {.field = "Dwy", .caption = "Z dnia", .width = 100,
                 .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
                {.field = "Alias", .caption = "Nazwa klienta", .width = 220},
                {.field = "Wart", .caption = "Wartość", .width = 90,
                 .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "RejWZ", .caption = "Nr WZ", .width = 100},
                {.field = "RejZS", .caption = "Nr zamówienia", .width = 100},
                {.field = "NrK", .caption = "Nr faktury", .width = 100}});
    auto reload = [this] { Refresh(); };
    // activated reports only a choice by the user, so FormShow can set the supplier without
    // starting an extra reload.
    connect(CBs, &QComboBox::activated, this, reload);
    connect(CBkl, &QComboBox::activated, this, reload);
    connect(DTod, &QDateEdit::dateChanged, this, reload);
    connect(DTdo, &QDateEdit::dateChanged, this, reload);
    connect(DBG->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Lw->setText(QString::number(SelectedIds().size())); });
}

void TFdokPZW::FormShow() {
    // Filled once per window, because a second pass would append every alias again.
    if (!clientsFilled_) {
        clientsFilled_ = true;
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("dok") +
                              " WHERE Typ = ? AND Anul <> ? ORDER BY Alias",
                      {QString("PZ"), QString("T")}))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Alias").isEmpty()) CBkl->addItem(ds.Str("Alias"));
    }
    // The match ignores case. An empty or unknown SupplierAlias selects index 0, which means all
    // suppliers.
    const int i = CBkl->findText(SupplierAlias, Qt::MatchFixedString);
    CBkl->setCurrentIndex(SupplierAlias.isEmpty() || i < 0 ? 0 : i);
    // Emptied so that a cancelled showing cannot return the previous choice.
    ChosenIds.clear();
    PickMode = true;
    Bwyb->setVisible(true);
    Refresh();
}

void TFdokPZW::LoadList() {
    TReceiptFilter f;
    f.from = DateToStoredText(DTod->date());
    f.to = DateToStoredText(DTdo->date());
    f.notInvoicedOnly = CBs->currentIndex() == 1;
    if (!CBkl->currentText().startsWith("-->")) f.alias = CBkl->currentText();
    f.order = 2;
    TSqlText t = BuildReceiptListSql(f);
    // The condition must stand before the final ORDER BY. Its placeholder then comes last in the
    // text, so its value goes to the end of the parameters.
    if (!SearchText().isEmpty()) {
        const int order = t.sql.lastIndexOf(" ORDER BY ");
        t.sql.insert(order, " AND " + LikeCI("NrR"));
        t.params << LikePattern(SearchText());
    }
    Model->SetQuery(t.sql, t.params);
    // A model reset drops the selection without emitting selectionChanged, so the counter is
    // zeroed by hand.
    Lw->setText("0");
}

void TFdokPZW::OperationClick(const QString& code) {
    // selectAll reaches only rows already in the model, so the rest are fetched first.
    if (code == "Z") {
        while (Model->canFetchMore({})) Model->fetchMore({});
        DBG->selectAll();
    } else if (code == "O") {
        DBG->clearSelection();
    }
    Lw->setText(QString::number(SelectedIds().size()));
}

bool TFdokPZW::PickRow(const QString&) {
    // The id argument is ignored because the result is the whole selection, not one row.
    ChosenIds = SelectedIds();
    return true;
}

}  // namespace trovela
