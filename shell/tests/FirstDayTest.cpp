// A new user's first day, offscreen on a new installation of the embedded database, typed on the
// Polish keyboard: the welcome and the firm's data, a client, a service and a book, the VAT rates
// a new firm is offered, an invoice with its quick line and a part paid, the receivables view, a
// receipt's lines page, the dates shown, and the end of the program while a screen is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "clients/Register.h"
#include "clients/TFKontrahAdd.h"
#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/ScriptedUi.h"
#include "dictionaries/Register.h"
#include "goods/Register.h"
#include "goods/TFtowarAdd.h"
#include "payments/Register.h"
#include "purchases/Register.h"
#include "purchases/TFzakAdd.h"
#include "payments/TFPlatnAdd.h"
#include "receivables/Register.h"
#include "receivables/SettlementScreens.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/TFfaktAddL.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFStart.h"
#include "shell/TFfirmyAdd.h"
#include "shell/Tdane.h"
#include "shell/tests/FreshHome.h"

namespace trovela {
namespace {

using test::TestUi;

std::string S(const QString& s) { return s.toStdString(); }

// Types the text key by key, as the Polish keyboard sends it.
void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

void Enter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

// A double click of the mouse on the grid's cell, as the platform sends it.
void DoubleClick(QAbstractItemView* grid, const QModelIndex& at) {
    QWidget* vp = grid->viewport();
    const QPointF p = grid->visualRect(at).center();
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, p, vp->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

template <class T>
void OnModal(const QString& cls, std::function<void(T*)> steps) {
    TestUi().modalHandlers[cls] = [steps](QDialog* d) {
        d->setResult(0);
        steps(static_cast<T*>(d));
        return d->result();
    };
}

QString Str(const QString& sql, const QVariantList& p = {}) {
    return QueryValue(sql, p).toString();
}

void Choose(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << S(text);
    c->setCurrentIndex(i);
}

class FirstDay : public ::testing::Test {
  protected:
    void SetUp() override {
        TestUi().Reset();
        DestroyForms();
        Fkontrol = &kontrol_;  // the shared services live for the whole run, as the program has them
        WarehouseEnabled = "T";
        RegisterFirmAndUserScreens();
        RegisterShellScreens();
        RegisterDictionaryScreens();
        RegisterGoodsScreens();
        RegisterClientScreens();
        RegisterPaymentScreens();
        RegisterPurchaseScreens();
        RegisterSalesEditorScreens();
        RegisterReceivableScreens();
        CurrentUserLevel = 5;
    }
    void TearDown() override {
        DestroyForms();
        // The firm and user screens go again, so a later start-up shows no welcome unasked.
        for (const char* f : {"TFUzytAdd", "TFUzyt", "TFfirmyAdd", "TFfirmyAddN", "TFfirmy",
                              "TFStart", "TFInf"})
            UnregisterForm(f);
        Fkontrol = nullptr;
        QLocale::setDefault(before_);
    }
    test::FreshHome home_;
    TFkontrol kontrol_;
    QLocale before_;
};

TEST_F(FirstDay, FromTheFirmsDataToThePaidInvoiceOnThePolishKeyboard) {
    // ---- The welcome and the firm's data: the short name typed with its Polish letters.
    OnModal<TFStart>("TFStart", [](TFStart* w) {
        w->findChild<QRadioButton*>("R3")->setChecked(true);
        w->Rmt->setChecked(true);
        w->findChild<QPushButton*>("Bdane")->click();
    });
    OnModal<TFfirmyAdd>("TFfirmyAdd", [](TFfirmyAdd* e) {
        e->ENS->clear();
        Type(e->ENS, QString::fromUtf8("Zażółć Sp. z o.o."));
        EXPECT_EQ(S(e->ENS->text()), "Zażółć Sp. z o.o.");
        Type(e->ENS, "#");  // a key the field does not take is said at the field
        EXPECT_EQ(S(e->ENS->text()), "Zażółć Sp. z o.o.");
        EXPECT_EQ(S(TestUi().LastHint()), S(KeyFilterHint(KeyFilterKind::Code)));
        EXPECT_EQ(S(e->ENS->toolTip()), S(KeyFilterHint(KeyFilterKind::Code)));
        e->Enazw->setText(QString::fromUtf8("Zażółć Gęślą Jaźń Spółka z o.o."));
        e->Ekod->setText("90-001");
        e->Emias->setText(QString::fromUtf8("Łódź"));
        e->Eul->setText(QString::fromUtf8("Piotrkowska 1"));
        e->ENIPx->setText("PL");
        e->Enip->clear();
        Type(e->Enip, "123-456-32-18x");
        EXPECT_EQ(S(e->Enip->text()), "123-456-32-18");
        e->Eba->setText("PKO BP");
        e->Ebanr->setText("61 1090 1014 0000 0712 1981 2874");
        e->BzapClick();
    });
    TStartupObjects objects;
    ASSERT_TRUE(RunStartup(objects)) << S(TestUi().log.join(" | "));
    ASSERT_TRUE(FOS);
    EXPECT_EQ(S(CurrentFirmRecord.NS), "Zażółć Sp. z o.o.");
    EXPECT_EQ(S(Str("SELECT NS FROM firmy WHERE LOWER(Alias) = ?", {SessionFirmPrefix})),
              "Zażółć Sp. z o.o.");

    // ---- Dates in Polish, everywhere the program shows them.
    EXPECT_EQ(S(DisplayDate(QDate(2026, 12, 16))), "16 gru 2026");
    EXPECT_EQ(S(DisplayDate(QDate(2026, 12, 16))), S(StoredDateToLongText("20261216")));
    {
        auto* pay = EnsureForm<TFPlatnBAdd>();
        ASSERT_TRUE(pay);
        for (QDateEdit* d : pay->findChildren<QDateEdit*>()) {
            d->setDate(QDate(2026, 12, 16));
            EXPECT_TRUE(d->text().contains("gru") || !d->displayFormat().contains("MMM"))
                << S(d->objectName()) << " " << S(d->text());
        }
    }

    // ---- The VAT rates a firm set up today is offered; the old ones only for old documents.
    {
        QComboBox rates;
        dane->FillVatRateCombo(&rates, "SV", QString(), false);
        QStringList offered;
        for (int i = 0; i < rates.count(); ++i) offered << rates.itemText(i);
        offered.sort();
        EXPECT_EQ(offered, (QStringList{"0%", "23%", "5%", "8%", "NP", "ZW"}));
        EXPECT_DOUBLE_EQ(dane->GetVatRatePercent("6%"), 6);
    }

    // ---- A client, typed with its Polish letters.
    OnModal<TFKontrahAdd>("TFKontrahAdd", [](TFKontrahAdd* c) {
        Type(c->Eal, QString::fromUtf8("Gęślak"));
        EXPECT_EQ(S(c->Eal->text()), "Gęślak");
        c->En1->setPlainText(QString::fromUtf8("Jan Gęślak Usługi Leśne"));
        c->Enip->setText("1234563218");
        c->Emias->setText(QString::fromUtf8("Kraków"));
        c->Bzap->click();
    });
    {
        auto* card = EnsureForm<TFKontrahAdd>();
        ASSERT_TRUE(card);
        card->OpenMode = "N";
        EXPECT_EQ(ShowModal(card), QDialog::Accepted) << S(TestUi().log.join(" | "));
    }
    EXPECT_EQ(S(Str("SELECT Alias FROM " + Tab("klienci") + " WHERE Nazw LIKE ?", {"Jan G%"})),
              "Gęślak");

    // ---- A bank payment: its client picked by a double click in the picker.
    {
        auto* pay = EnsureForm<TFPlatnBAdd>();
        ASSERT_TRUE(pay);
        pay->OpenMode = "N";
        pay->PaymentKind = "BP";
        OnModal<QDialog>("TFKliNW", [](QDialog* k) {
            auto* grid = k->findChild<QTableView*>("SG");
            ASSERT_TRUE(grid);
            QApplication::processEvents();
            ASSERT_GE(grid->model()->rowCount(), 1);
            DoubleClick(grid, grid->model()->index(0, 1));
        });
        TestUi().modalHandlers["TFPlatnBAdd"] = [&](QDialog*) {
            pay->Bszkli->click();
            EXPECT_EQ(S(pay->Ealias->currentText()), "Gęślak");
            EXPECT_FALSE(pay->ClientID.isEmpty());
            pay->reject();
            return int(QDialog::Rejected);
        };
        ShowModal(pay);
        EXPECT_TRUE(TestUi().modalsShown.contains("TFKliNW"));
    }

    // ---- A service at 23 %, then a book at 5 %: the second card says what it carries over.
    auto* goods = EnsureForm<TFtowarAdd>();
    ASSERT_TRUE(goods);
    auto addGoods = [&](const QString& code, const QString& name, const QString& kind,
                        const QString& rate, const QString& net, bool carried) {
        goods->OpenMode = "N";
        goods->RecordID.clear();
        OnModal<TFtowarAdd>("TFtowarAdd", [&](TFtowarAdd* g) {
            EXPECT_EQ(g->LkeptNote->isVisibleTo(g), carried);
            if (carried) {
                EXPECT_TRUE(g->LkeptNote->text().contains(QString::fromUtf8("„Usługa”")))
                    << S(g->LkeptNote->text());
            }
            Type(g->Ekod, code);
            EXPECT_EQ(S(g->Ekod->text()), S(code));
            g->Enazw->setPlainText(name);
            Choose(g->CBro, kind);
            Choose(g->CBsv, rate);
            g->En[0]->setText(net);
            g->BzapClick();
        });
        EXPECT_EQ(ShowModal(goods), 1) << S(TestUi().log.join(" | "));
    };
    addGoods("USL-1", QString::fromUtf8("Wycinka drzew"), QString::fromUtf8("Usługa"), "23%",
             "100,00", false);
    addGoods(QString::fromUtf8("KSIĄŻKA-1"), QString::fromUtf8("Atlas grzybów"), "Towar", "5%",
             "40,00", true);
    EXPECT_EQ(S(Str("SELECT NVat FROM " + Tab("towary") + " WHERE Kod = ?",
                    {QString::fromUtf8("KSIĄŻKA-1")})),
              "5%");
    EXPECT_EQ(S(Str("SELECT TU FROM " + Tab("towary") + " WHERE Kod = ?",
                    {QString::fromUtf8("KSIĄŻKA-1")})),
              "T");

    // ---- The invoice: the buyer, a quick code with Enter, a part paid in "Wpłata".
    auto* ed = EnsureForm<TFfaktAddL>();
    ASSERT_TRUE(ed);
    ed->OpenMode = "N";
    ed->DocKind = "VAT";
    ed->ClientID.clear();
    QString paymentProposed, docId;
    TestUi().modalHandlers["TFFaktZ"] = [&](QDialog* d) {
        paymentProposed = d->findChild<QLineEdit*>("Ezap")->text();
        return int(QDialog::Accepted);
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        docId = ed->Draft.DocId();
        ed->Ealias->clear();
        Type(ed->Ealias, QString::fromUtf8("Gęślak"));
        EXPECT_EQ(S(ed->Ealias->text()), "Gęślak");
        ed->LookUpBuyer("A");
        // The card's name and its (empty) second part, a blank between them.
        EXPECT_EQ(S(ed->En1->text()), "Jan Gęślak Usługi Leśne ");
        ed->CBfp->setCurrentText("Przelew");
        ed->Edni->setValue(0);
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->Ekod->clear();
        Type(ed->Ekod, QString::fromUtf8("USL-1"));
        Enter(ed->Ekod);
        // The entry stops at the price, as a new firm has it, and says what Enter does there.
        EXPECT_EQ(ed->focusWidget(), ed->Ec);
        EXPECT_EQ(S(TestUi().LastHint()), "Zmień cenę albo naciśnij Enter, aby dopisać pozycję");
        Enter(ed->Ec);
        EXPECT_EQ(ed->Lines->rowCount(), 1) << S(TestUi().log.join(" | "));
        ed->Ekod->clear();
        Type(ed->Ekod, "NIE-MA");
        Enter(ed->Ekod);
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(S(TestUi().LastHint()), "Nie znaleziono towaru ani usługi o kodzie \"NIE-MA\"");
        // The grid's gross value column shows gross.
        EXPECT_EQ(S(ed->Lines->CellText(0, TSalesLineModel::ColValue)), S(FormatAmount(123)));
        ed->Ezap->setValue(30);
        TestUi().Answer({mrNo});  // no print now
        ed->Bzap->click();
        return ed->result();
    };
    EXPECT_EQ(ShowModal(ed), 1) << S(TestUi().log.join(" | "));
    EXPECT_EQ(S(paymentProposed), S(FormatAmount(30)));
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {docId}).toDouble(), 30);
    // The firm's bank account, typed with the firm's data, goes with the transfer invoice.
    EXPECT_EQ(S(Str("SELECT BankN FROM " + Tab("faktury") + " WHERE ID = ?", {docId})),
              "61 1090 1014 0000 0712 1981 2874");

    // ---- The receivables view shows the 93,00 left to pay without a refresh asked for.
    {
        auto* roz = EnsureForm<TFRoz>();
        ASSERT_TRUE(roz);
        roz->show();
        QApplication::processEvents();
        ASSERT_EQ(roz->Model->rowCount(), 1);
        EXPECT_EQ(S(roz->Model->Row(0).Str("Alias")), "Gęślak");
        EXPECT_EQ(S(roz->STza->text()), S(FormatAmount(93)));
        roz->hide();
    }

    // ---- A purchase paid by transfer: nothing is proposed as paid from the till, nothing
    // leaves the cash.
    {
        const int payments = QueryValue("SELECT COUNT(*) FROM " + Tab("platn")).toInt();
        auto* buy = EnsureForm<TFzakAdd>();
        ASSERT_TRUE(buy);
        buy->OpenMode = "N";
        OnModal<TFzakAdd>("TFzakAdd", [](TFzakAdd* z) {
            EXPECT_EQ(S(z->CBfp->currentText()), "Przelew");
            EXPECT_EQ(S(z->Edni->text()), "0");
            z->Ekod->setText(QString::fromUtf8("KSIĄŻKA-1"));
            emit z->Ekod->editingFinished();
            z->Ec->setText("30,00");  // a new card has no purchase price yet
            z->Ei->setText("10");
            z->BDods->click();
            ASSERT_EQ(z->Lines().size(), 1) << S(TestUi().log.join(" | "));
            EXPECT_EQ(S(z->Ezap->text()), S(FormatAmount(0)));
            z->CBfp->setCurrentText(QString::fromUtf8("Gotówka"));
            EXPECT_NE(S(z->Ezap->text()), S(FormatAmount(0)));  // cash at once is proposed paid
            z->CBfp->setCurrentText("Przelew");
            EXPECT_EQ(S(z->Ezap->text()), S(FormatAmount(0)));
            z->Ealias->setText("HURT");
            z->En1->setText("Hurtownia Leśna");
            z->EFa->setText("FV 7/12/2026");
            TestUi().Answer({mrNo, mrNo});
            z->BzapClick();
        });
        ShowModal(buy);
        EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("zakupy") + " WHERE Fak = ?",
                                    {"FV 7/12/2026"})
                             .toDouble(),
                         0);
        EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("platn")).toInt(), payments);
    }

    // ---- A receipt: its lines page with the grid and the buttons.
    ed->OpenMode = "N";
    ed->DocKind = "PAR";
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        QApplication::processEvents();
        EXPECT_EQ(ed->PageC->currentWidget(), ed->TabPoz);
        EXPECT_TRUE(ed->SG->isVisible());
        EXPECT_TRUE(ed->BpozR->isVisible());
        EXPECT_TRUE(ed->PanPAR->isVisible());
        ed->Bkon->click();  // no lines: nothing to ask
        return ed->result();
    };
    ShowModal(ed);

    // ---- "Zakończ" of the main window asks while a screen is still open.
    auto* open = EnsureForm<TFtowarAdd>();
    open->show();
    TestUi().yesNoAnswers.clear();
    TestUi().Answer({mrNo});
    FOS->B1konClick();
    ASSERT_FALSE(TestUi().questions.isEmpty());
    EXPECT_TRUE(TestUi().questions.last().endsWith("Czy zakończyć pracę z programem ?"));
    EXPECT_TRUE(FOS->isVisible());
    open->hide();
    FOS->hide();
}

}  // namespace
}  // namespace trovela
