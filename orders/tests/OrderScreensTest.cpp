// The order editor and the printouts offscreen: a new order with a line from its dialog, left
// unsaved (nothing stays, the reservation comes back) or saved; the golden texts of the offer and
// order printouts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include "core/forms/LinkLabel.h"

#include "orders/OrderEditor.h"
#include "orders/OrderLineDialogs.h"
#include "orders/OrderLinesModel.h"
#include "orders/Register.h"
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include "core/forms/SqlRowModel.h"
#include "orders/TFwybWysFa.h"
#include "sales/editor/Register.h"
#include "core/Ini.h"
#include <QCheckBox>
#include <QTableWidget>
#include "orders/tests/OrdersFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "printing/builders/OrderPrints.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "printing/report/Render.h"

namespace trovela::test {
namespace {

// Runs the order screens on each engine with one goods card, "A", and a line dialog that answers
// by itself, so that a click on the button for a new line adds 5 pieces without waiting for a
// user.
class OrderScreens : public OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterOrdersScreens();
        AddCard("A");
        // The line dialog: the code typed, its card loaded, 5 pieces, saved.
        TestUi().modalHandlers["TFZamsPoz"] = [](QDialog* d) {
            auto* p = qobject_cast<TFZamsPoz*>(d);
            p->show();
            p->Ekod->setText("A");
            p->LoadGoodsCard();
            p->Ei->setText("5");
            p->BZapClick();
            p->hide();
            return p->result();
        };
    }
    // The mode has to be set before show(), which starts the new document. The events are
    // processed so that work posted while opening is done before a test looks at the editor.
    TFzamsAdd* OpenNewOrder() {
        auto* ed = EnsureForm<TFzamsAdd>();
        ed->OpenMode = "N";
        ed->show();
        QApplication::processEvents();
        return ed;
    }
};

// Follows a draft from opening to leaving: the header is in the table at once, the line brings a
// reservation, and a confirmed exit removes all three.
TEST_P(OrderScreens, OrderLeftUnsavedLeavesNothingAndGivesItsReservationBack) {
    TFzamsAdd* ed = OpenNewOrder();
    // An unsaved order is already a row, marked "$" and with the user's alias; saving turns the
    // mark into "T".
    EXPECT_EQ(Count("zams", "Akt = ? AND UZ = ?", {"$", CurrentUserAlias}), 1);
    ed->BpozRClick();
    // The later checks rest on this line, so the test stops here without it and shows what the
    // dialogs said.
    ASSERT_EQ(Count("zamsy", "IDf = ?", {ed->DocID}), 1) << S(TestUi().log.join("\n"));
    EXPECT_NEAR(Rez("A"), 5, 1e-9);
    EXPECT_EQ(ed->STbru->text(), "615,00");  // 5 × 123,00
    ed->IssueInvoice();
    EXPECT_EQ(TestUi().LastNotice(), "Przed wystawieniem faktury zapisz zamówienie");
    // The answer is queued first because reject() asks its question before it returns.
    TestUi().Answer({mrYes});
    ed->reject();
    EXPECT_EQ(TestUi().questions.value(0), "Nie zapisano zamówinia, czy napewno chcesz wyjść ?");
    // The condition matches any row, so a header left under another ID would be found too.
    EXPECT_EQ(Count("zams", "1 = 1"), 0);
    EXPECT_EQ(Count("zamsy", "1 = 1"), 0);
    EXPECT_NEAR(Rez("A"), 0, 1e-9);
}

// A save without a name is refused with a hint and leaves the editor open, so the same draft can
// be completed and saved. The saved row has Akt "T" and Stan 1, and its reservation outlives the
// editor.
TEST_P(OrderScreens, SavedOrderIsNumberedAndKeepsItsReservation) {
    TFzamsAdd* ed = OpenNewOrder();
    ed->BzapClick(true);
    EXPECT_EQ(TestUi().LastHint(),
              "Wprowadź nazwisko osoby lub nazwę firmy do której kierujemy ofertę");
    ed->Eos->setText("Jan Kowalski");
    ed->BpozRClick();
    TestUi().Answer({mrNo});  // no printout
    // The argument true saves and closes; the result tells the caller that the order was accepted.
    ed->BzapClick(true);
    EXPECT_EQ(ed->result(), QDialog::Accepted);
    EXPECT_EQ(Count("zams", "ID = ? AND Akt = ? AND Stan = 1 AND Os = ?",
                    {ed->DocID, "T", "Jan Kowalski"}),
              1);
    EXPECT_EQ(QueryValue("SELECT Wart FROM " + Tab("zams") + " WHERE ID = ?", {ed->DocID})
                  .toDouble(),
              615.0);
    EXPECT_NEAR(Rez("A"), 5, 1e-9);

    // Without the right to change sales documents the saved order stays as it is.
    const QString id = ed->DocID;
    // A global right, given back below once the refusal has been checked.
    RightS3 = "N";
    ed->OpenMode = "E";
    ed->DocID = id;
    ed->show();
    QApplication::processEvents();
    // The line dialog's handler would save another line if it were opened, so a count still at 1
    // shows that the click stopped at the right.
    ed->BpozRClick();
    EXPECT_EQ(TestUi().LastNotice(), "Brak uprawnień");
    EXPECT_EQ(Count("zamsy", "IDf = ?", {id}), 1);
    RightS3 = "T";
    ed->reject();
}

// A saved order of four lines opened while its lines' read fails at a step of their rows: the
// editor tells the failure and neither its save nor any header write puts the totals of the lines
// read into the order (its total stays that of its four lines); read whole, the save keeps it.
TEST_P(OrderScreens, AnOrderWhoseLinesReadFailsIsNotSavedWithTheTotalsOfSomeOfThem) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    TOrderHeader h = Draft(OrderKind::Order, "Z.1");
    for (int i = 0; i < 4; ++i) {
        TOrderLine l = Line("Z.1", "A", 1, 100);
        ASSERT_TRUE(WriteOrderLine(OrderKind::Order, l)) << S(LastExecError);
    }
    h.Wart = 492;  // 4 × 123,00
    ASSERT_TRUE(WriteOrderHeader(h, false, PaidChange::Keep)) << S(LastExecError);
    ASSERT_TRUE(Save(OrderKind::Order, h)) << "saved";
    // Reads the stored total anew at each call, so the checks see the database and not the
    // editor's labels.
    const auto wart = [] {
        return QueryValue("SELECT Wart FROM " + Tab("zams") + " WHERE ID = 'Z.1'").toDouble();
    };
    ASSERT_DOUBLE_EQ(wart(), 492);
    auto* ed = EnsureForm<TFzamsAdd>();
    int n = 1;
    // Each pass interrupts the read one step later, until a pass runs to the end without meeting
    // the interruption. The upper limit keeps a read that is interrupted every time from looping
    // for ever.
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        // Clears the notices of the pass before, so that the one checked below belongs to this
        // pass.
        TestUi().Reset();
        ed->OpenMode = "E";
        ed->DocID = "Z.1";
        {
            // The text picks out the query of the order's lines. The block ends before the save,
            // so only the opening is interrupted, and Hit() has to be asked while the object still
            // exists.
            TReadInterruption interruption("IDf = :0 AND Anul <> :1 ORDER BY Poz, ID", n);
            ed->show();
            QApplication::processEvents();
            reachedEnd = !interruption.Hit();
        }
        if (!reachedEnd) EXPECT_FALSE(TestUi().LastNotice().isEmpty());
        TestUi().Answer({mrNo});  // no printout
        ed->BzapClick(true);
        // Totals taken from two of the four lines, for example, would have stored 246 here.
        EXPECT_DOUBLE_EQ(wart(), 492);
        EXPECT_EQ(ed->isVisible(), !reachedEnd) << "saved and closed only with every line read";
        if (ed->isVisible()) {
            // Marks the order as saved so that reject() closes the editor without treating it as
            // an abandoned draft; the next pass needs the stored order intact.
            ed->Saved = true;
            ed->reject();
        }
    }
    // Guards the test itself: if the text above no longer matched the query, the first pass would
    // count as a whole read and n would end at 2.
    EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
}

// The offer is numbered once however often it is saved, and the order made from it writes its own
// number back into the offer. That number is what stops a second order.
TEST_P(OrderScreens, OfferSavedByF12TwiceStaysOneOfferAndAnOrderMadeFromItRealisesIt) {
    auto* of = EnsureForm<TFofAdd>();
    of->OpenMode = "N";
    of->show();
    QApplication::processEvents();
    of->En1->setText("Firma Testowa");
    // Written straight to the table under the draft's ID, without the line dialog.
    TOrderLine l = Line(of->DocID, "A", 2, 50);
    ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, l));
    // The argument false saves and keeps the editor open. The second call has to find the number
    // already given, or the offer would move on from OF/1.
    of->BzapClick(false);
    of->BzapClick(false);
    EXPECT_TRUE(of->isVisible());
    const QString offerId = of->DocID;
    EXPECT_EQ(Count("zams", "Ro = ? AND Akt = ?", {"o", "T"}), 1);
    EXPECT_EQ(QueryValue("SELECT NrR FROM " + Tab("zams") + " WHERE ID = ?", {offerId}).toString(),
              "OF/1/" + QDate::currentDate().toString("yyyy"));
    of->reject();
    EXPECT_EQ(Count("zams", "ID = ?", {offerId}), 1);  // a saved offer stays

    auto* ed = EnsureForm<TFzamsAdd>();
    // In this mode the new order is filled from the document in SourceID: the customer and the
    // lines are copied, and the order's lines are reserved.
    ed->OpenMode = "OF";
    ed->SourceID = offerId;
    ed->show();
    QApplication::processEvents();
    EXPECT_EQ(ed->En1->text(), "Firma Testowa");
    ASSERT_EQ(ed->Lines->Lines().size(), 1);
    // Both documents hold a line of 2 pieces, yet 2 are reserved and not 4: the offer reserves
    // nothing.
    EXPECT_NEAR(Rez("A"), 2, 1e-9);
    // Another station makes an order of the same offer at the same time, and saves second.
    TFzamsAdd other;
    other.OpenMode = "OF";
    other.SourceID = offerId;
    other.show();
    QApplication::processEvents();
    TestUi().Answer({mrNo});
    ed->BzapClick(true);
    TOrderHeader offer;
    ASSERT_TRUE(LoadOrderHeader(offerId, offer));
    // Saving the order marks the offer with Stan 3 and puts the order's number in Zam.
    EXPECT_EQ(offer.Stan, 3);
    EXPECT_EQ(offer.Zam, "ZAS/1/" + QDate::currentDate().toString("yyyy"));
    TestUi().Answer({mrNo});
    // The offer has to be checked again at the save, since it was still free when this editor
    // opened.
    other.BzapClick(true);
    EXPECT_EQ(TestUi().LastNotice(), "Z oferty wystawiono już zamówienie " + offer.Zam);
    EXPECT_TRUE(other.isVisible());
    // Loaded again because the refused save must not have replaced the first order's number.
    ASSERT_TRUE(LoadOrderHeader(offerId, offer));
    EXPECT_EQ(offer.Zam, "ZAS/1/" + QDate::currentDate().toString("yyyy"));
    // The second order is still only a draft, so it is not among the rows with "T".
    EXPECT_EQ(Count("zams", "Ro = ? AND Akt = ?", {"z", "T"}), 1);
}

// "Pokaż w dużym oknie" opens the memo's text in a large window: what is written there comes back
// on "Zapisz", nothing changes when it is cancelled; the fifth memo has no such link.
TEST_P(OrderScreens, TextsOpenInALargeWindowAndComeBackWhenSaved) {
    if (GetParam() != Engine::SQLite) GTEST_SKIP() << "no database work of its own";
    TFzamsAdd* ed = OpenNewOrder();
    QStringList codes;
    QMap<QString, TLinkLabel*> labels;
    for (auto* l : ed->findChildren<TLinkLabel*>()) {
        codes << l->Codes();
        // One label may carry several codes, so each code is mapped to the label that holds it and
        // can be clicked by itself.
        for (const QString& c : l->Codes()) labels[c] = l;
    }
    for (const char* c : {"OK1", "OK2", "OK3", "OK4"}) EXPECT_TRUE(codes.contains(c)) << c;
    EXPECT_FALSE(codes.contains("OK5"));
    const struct {
        const char* code;
        QPlainTextEdit* memo;
        const char* caption;
        bool save;
    } cases[] = {{"OK1", ed->Mop, "Krótki opis", true},
                 {"OK2", ed->Mpl, "Warunki płatności", true},
                 {"OK3", ed->Mte, "Termin wykonania", false},
                 {"OK4", ed->Mtx, "Stały tekst", true}};
    for (const auto& c : cases) {
        c.memo->setPlainText("przed");
        QString caption, shown;
        // Stands for the user in the large window: notes the caption and the text received, writes
        // a new text and presses one of the two buttons. It refers to this pass's variables, so it
        // is set anew for each memo.
        TestUi().modalHandlers["TFBigText"] = [&](QDialog* d) {
            caption = d->windowTitle();
            auto* t = d->findChild<QPlainTextEdit*>("Mtext");
            shown = t->toPlainText();
            t->setPlainText("po\ndruga linia");
            d->findChild<QPushButton*>(c.save ? "Bok" : "Banul")->click();
            return d->result();
        };
        labels[c.code]->Click(c.code);
        EXPECT_EQ(S(caption), c.caption);
        EXPECT_EQ(S(shown), "przed");
        // The new text has two lines, so a line break has to survive the way back; after a cancel
        // the memo keeps "przed".
        EXPECT_EQ(S(c.memo->toPlainText()), c.save ? "po\ndruga linia" : "przed") << c.code;
    }
    // The order was not saved, so leaving it asks for a confirmation.
    TestUi().Answer({mrYes});
    ed->reject();
}

// A ticked "ZAPŁACONO" means paid in full: lines added after the tick are paid too, clearing it
// takes the payment back, and an advance paid on an order opens with the box clear and stays.
TEST_P(OrderScreens, ATickedPaidBoxKeepsThePaidAmountEqualToTheTotal) {
    TFzamsAdd* ed = OpenNewOrder();
    ed->Eos->setText("Jan Kowalski");
    // Both helpers read the stored row, as the payment has to be right in the table after each
    // line and not only after the save.
    auto zap = [&] {
        return QueryValue("SELECT Zap FROM " + Tab("zams") + " WHERE ID = ?", {ed->DocID}).toDouble();
    };
    auto wart = [&] {
        return QueryValue("SELECT Wart FROM " + Tab("zams") + " WHERE ID = ?", {ed->DocID}).toDouble();
    };
    ed->CBzap->setChecked(true);
    ed->BpozRClick();
    EXPECT_DOUBLE_EQ(zap(), 615);
    ed->BpozRClick();
    EXPECT_DOUBLE_EQ(wart(), 1230);
    EXPECT_DOUBLE_EQ(zap(), 1230) << "the line added after the tick is paid too";
    TestUi().Answer({mrNo});  // no printout
    ed->BzapClick(true);
    ASSERT_EQ(ed->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(zap(), 1230);
    const QString id = ed->DocID;

    struct Case {
        double storedZap;
        bool ticked;     // as the box opens
        bool tick;       // as the user leaves it
        double zapAfter; // after one more line (1845) and the save
    };
    const Case cases[] = {
        {1230, true, true, 1845},   // paid in full stays paid in full
        {100, false, false, 100},   // an advance is kept as paid
        {100, false, true, 1845},   // ticked by the user: the whole total
        {1230, true, false, 0},     // cleared by the user: nothing paid
    };
    for (const Case& c : cases) {
        // Each case starts from the same two lines: those added later are removed past the editor,
        // which is why the next step writes the total of 1230 itself.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("zamsy") + " WHERE IDf = ? AND Poz > 2", {id}), 1);
        ASSERT_EQ(UpdateRowById("zams", {{"Zap", c.storedZap}, {"Wart", 1230.0}}, id), 1);
        ed->OpenMode = "E";
        ed->DocID = id;
        ed->show();
        QApplication::processEvents();
        // The box opens ticked when the stored payment covers the total: 1230 of 1230 does, 100
        // does not.
        EXPECT_EQ(ed->CBzap->isChecked(), c.ticked) << c.storedZap;
        // Setting the state the box already has makes no signal, so the rows with equal flags
        // stand for a user who leaves it alone.
        ed->CBzap->setChecked(c.tick);
        ed->BpozRClick();
        TestUi().Answer({mrNo});
        ed->BzapClick(true);
        EXPECT_DOUBLE_EQ(wart(), 1845);
        EXPECT_DOUBLE_EQ(zap(), c.zapAfter) << c.storedZap << " " << c.tick;
    }
}

// The dialog is used here without an editor, so the test prepares what its caller would: the
// combos, an empty line, the mode, the price basis and the customer's discount.
TEST_P(OrderScreens, LineDialogWorksDiscountsAndWritesANewGoodsCard) {
    auto* d = EnsureForm<TFZamsPoz>();
    d->FillCombos();
    d->ClearLine();
    d->OpenMode = "N";
    // With "B" the typed prices are gross, which matters below when 123,00 has to become 100 net
    // on the new card.
    d->PriceBasis = "B";
    // Set before the card is loaded, because loading applies it to the card's price.
    d->DefaultDiscount = 12.5;
    d->show();
    // From the card: level 1 gross 123,00 less 12.5 % is 107,63.
    d->Ekod->setText("A");
    ASSERT_TRUE(d->LoadGoodsCard());
    EXPECT_EQ(d->Ec0->text(), "123,00");
    EXPECT_EQ(d->Ec->text(), "107,63");
    // Typed: 200,00 less 12.5 % is 175,00, and the price typed gives back its percent.
    d->Ec0->setText("200,00");
    d->Erab->setText("12,5");
    // setText gives only textChanged; textEdited, the signal of a user's typing, has to be sent by
    // hand to start the recalculation.
    emit d->Erab->textEdited("12,5");
    EXPECT_EQ(d->Ec->text(), "175,00");
    d->Ec->setText("150,00");
    emit d->Ec->textEdited("150,00");
    // 150,00 is 50,00 below the list price of 200,00, hence 25 %.
    EXPECT_EQ(d->Erab->text(), "25,00");
    // A new card from the line: refused without a code, written once with one.
    d->Ekod->clear();
    d->CBz->setChecked(true);
    // The refusal leaves the dialog and its contents in place, so only the code and the price are
    // filled in before the next try.
    d->BZapClick();
    EXPECT_EQ(TestUi().LastHint(),
              "Jeżeli towar, usługa ma zostać zapisany do kartoteki należy nadać mu Kod");
    d->Ekod->setText("NOWY");
    d->Ec->setText("123,00");
    d->BZapClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Count("towary", "Kod = ? AND CB1 = 123 AND CN1 = 100", {"NOWY"}), 1);
    d->show();
    // The box for a new card is still ticked and the code is now taken, so the save must report it
    // and not write a second card.
    d->BZapClick();
    EXPECT_EQ(TestUi().LastNotice(), "Jest juz zapisana pozycja w kartotece z kodem NOWY");
    EXPECT_EQ(Count("towary", "Kod = ?", {"NOWY"}), 1);
    d->hide();
}

TEST_P(OrderScreens, GoodsCardFiltersSearchesAndShowsFreeStock) {
    // Two cards without stock join "A". "U" also differs in its third argument, the one the CBusl
    // box filters on, so each box hides a different card.
    AddCard("U", "1", "U", 0);
    AddCard("B", "1", "T", 0);
    TFzamsAdd* ed = OpenNewOrder();
    ed->PageC->setCurrentIndex(1);
    ed->Bkart->click();
    ASSERT_TRUE(ed->PanK->isVisible());
    EXPECT_EQ(ed->Card->rowCount(), 3);
    ed->CBusl->setChecked(false);
    // The rows are counted after an explicit filter call: without CBusl the list loses "U", and
    // without CBzer it also loses "B".
    ed->FilterGoodsCard();
    EXPECT_EQ(ed->Card->rowCount(), 2);
    ed->CBzer->setChecked(false);
    ed->FilterGoodsCard();
    ASSERT_EQ(ed->Card->rowCount(), 1);  // only A has stock
    // AddLineFromCard works on the selected row, so one has to be chosen first.
    ed->DBG->selectRow(0);
    ed->AddLineFromCard();               // the dialog takes 5 pieces
    EXPECT_NEAR(Rez("A"), 5, 1e-9);
    // The list shows the stock less what is reserved, so the 5 pieces just taken are already
    // missing from the 100.
    EXPECT_EQ(ed->Card->Text(0, 2), "( 95 )");
    // Names searched anywhere (mode 3), apostrophes and all.
    SetSetting("SZ", "13113222");
    // Both boxes are ticked again, as either of them would hide "U" from the search.
    ed->CBusl->setChecked(true);
    ed->CBzer->setChecked(true);
    ed->CBidx->setCurrentIndex(1);
    // The text begins inside a word, so a search from the start of the name would find nothing.
    ed->Esz->setText("owar U");
    ed->FilterGoodsCard();
    ASSERT_EQ(ed->Card->rowCount(), 1);
    EXPECT_EQ(ed->Card->Value(0, "Kod").toString(), "U");
    // The apostrophe must reach the query as part of the text. The count falls from 1 to 0, which
    // shows that the list was really read again.
    ed->Esz->setText("O'Neil");
    ed->FilterGoodsCard();
    EXPECT_EQ(ed->Card->rowCount(), 0);
    TestUi().Answer({mrYes});
    ed->reject();
    EXPECT_NEAR(Rez("A"), 0, 1e-9);
}

// Goes through the options dialog alone first, where the refusals leave ChosenKind empty, and then
// through the whole call that opens it and passes its choice to the sales editor.
TEST_P(OrderScreens, InvoiceOptionsCheckTheTransportLineAndTheStockThenOpenTheSalesEditor) {
    // The stock is a thousandth short of the 5 ordered, so a comparison rounded to two places
    // would miss it.
    AddCard("B", "1", "T", 4.999);
    Draft(OrderKind::Order, "Z.1");
    TOrderLine a = Line("Z.1", "A", 5, 10), b = Line("Z.1", "B", 5, 10);
    ASSERT_TRUE(WriteOrderLine(OrderKind::Order, a));
    ASSERT_TRUE(WriteOrderLine(OrderKind::Order, b));
    auto* d = EnsureForm<TFwybWysFa>();
    d->SourceID = "Z.1";
    d->show();
    EXPECT_TRUE(d->BdostClick());  // 5 against 4.999 is short
    ASSERT_EQ(d->SGa->rowCount(), 2);
    // Rows follow the order of the lines: "A" has enough and stays black, "B" is short and turns
    // red.
    EXPECT_EQ(d->SGa->item(0, 2)->background().color(), QColor(Qt::black));
    EXPECT_EQ(d->SGa->item(1, 2)->background().color(), QColor(Qt::red));
    d->CBtr->setChecked(true);
    d->Ekod->clear();
    // The anchor's name is the kind of document to issue. With transport ticked, a missing code or
    // value is reported first; only then is the code looked up among the cards.
    d->HLAnchorClick("VAT");
    EXPECT_EQ(TestUi().LastNotice(),
              "Zaznaczono dodanie kosztów transportu ale nie podano kodu usługi albo wartości");
    d->Ekod->setText("NOPE");
    d->Ewtr->setText("10,00");
    d->HLAnchorClick("VAT");
    EXPECT_EQ(TestUi().LastNotice(), "Zaznaczono dodanie pozycji z transportem ale nie znaleziono "
                                     "takiej pozycji w kartotece");
    EXPECT_TRUE(d->ChosenKind.isEmpty());
    d->Ekod->setText("A");
    d->HLAnchorClick("PRO");
    EXPECT_EQ(d->ChosenKind, "PRO");
    // The accepted transport code and value are kept in the ini file under PARAM.
    EXPECT_EQ(Fkontrol->LMDIni().ReadString("PARAM", "KODTRANS"), "A");
    EXPECT_EQ(Fkontrol->LMDIni().ReadString("PARAM", "CENTRANS"), "10,00");

    // The whole road: the options chosen, the sales editor opened with the source.
    QString opened;
    RegisterSalesEditorScreens();
    // From here the dialog is opened by the call under test, so its choice is made in a handler,
    // with transport unticked.
    TestUi().modalHandlers["TFwybWysFa"] = [](QDialog* w) {
        qobject_cast<TFwybWysFa*>(w)->CBtr->setChecked(false);
        qobject_cast<TFwybWysFa*>(w)->HLAnchorClick("VAT");
        return w->result();
    };
    // The sales editor is not worked with: the handler only notes the fields it was given and
    // reports acceptance. They are read by name through Field.
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* f) {
        opened = Field(f, "OpenMode").toString() + " " + Field(f, "DocKind").toString() + " " +
                 Field(f, "SourceID").toString() + " " + Field(f, "SourceNrR").toString();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(IssueSalesDocumentFromSource("ZAMS", "Z.1"));
    EXPECT_EQ(opened, "ZAMS VAT Z.1 ZAS/1/" + QDate::currentDate().toString("yyyy"));
}

// Prints documents into a PDF in a temporary directory and reads the text back, so the tests check
// what stands on the page and not the data prepared for it.
class OrderPrintouts : public OrdersTest {
  protected:
    // Each call overwrites the same file, so only the text of the latest print is returned.
    QString Pdf(TFPreview& p) {
        const QString file = dir.filePath("out.pdf");
        EXPECT_TRUE(report::WritePdf(p.Prepared(), file));
        return PdfText(file);
    }
    QTemporaryDir dir;
};

TEST_P(OrderPrintouts, OfferPrintsItsLinesOptionsAndTotals) {
    TFPreview p;
    // The firm's data are given and marked as loaded, so the printout shows the sample firm.
    p.Firm = SampleFirm();
    p.FirmLoaded = true;
    TOrderHeader h = Draft(OrderKind::Offer, "O.1");
    h.isV = "TTTTTTT";
    h.Wal = "EUR";
    h.Os = "Anna Nowak";
    h.Plat = "przelew 14 dni";
    // The print functions get only an ID, so the changed header has to be stored before the
    // preparation.
    ASSERT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep));
    TOrderLine a = Line("O.1", "A", 2, 10);
    a.Nazw = "Śruba M6";
    ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, a));
    TOrderLine opt = Line("O.1", "B", 1, 100);
    opt.Nazw = "Montaż";
    // An optional line is printed with its gross price in brackets, 123,00, but stays out of the
    // totals: 20,00 net, 4,60 VAT and 24,60 gross come from 2 × 10 alone.
    opt.Rodz = "C";
    ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, opt));
    ASSERT_TRUE(PrepareOfferPrint(p, "O.1"));
    EXPECT_EQ(p.DocumentNumber, h.NrR);
    const QString pdf = Pdf(p);
    for (const QString& text :
         {QString("OFERTA"), h.NrR, QString("Klient sp. z o.o."), QString("Hurtownia Zębatka"),
          QString("Śruba M6"), QString("[ opcja"), QString("123,00 x 1szt = 123,00 ]"), QString("Montaż"),
          QString("Netto"), QString("20,00"), QString("4,60"), QString("24,60"),
          QString("Razem EUR"), QString("Warunki płatności"), QString("przelew 14 dni"),
          QString("Anna Nowak"), QString("Strona 1 z 1")})
        EXPECT_TRUE(pdf.contains(text)) << S(text) << "\n" << S(pdf);
    // The lines keep the order in which they were written.
    EXPECT_LT(pdf.indexOf("Śruba M6"), pdf.indexOf("Montaż"));
    // An offer that does not exist is answered with false.
    EXPECT_FALSE(PrepareOfferPrint(p, "O.none"));
}

TEST_P(OrderPrintouts, OrderConfirmationPrintsDeliveryAndGrossTotals) {
    TFPreview p;
    p.Firm = SampleFirm();
    p.FirmLoaded = true;
    TOrderHeader h = Draft(OrderKind::Order, "Z.1");
    h.isV = "NTTT<WY>2,5</WY>";  // no VAT, discounts, prices, as a confirmation; 2.5 cm pictures
    // A global folder; the line below holds only the picture's file name.
    PhotoFolder = dir.path() + "/";
    QImage photo(20, 20, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(dir.filePath("wiertarka.png")));
    h.NB = "B";
    h.AdrDo = "ul. Magazynowa 7, Gdańsk";
    h.Data = "20301231";
    ASSERT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep));
    TOrderLine a = Line("Z.1", "A", 2, 90);
    // The line carries the price after the discount, 90 gross, beside the list price of 100 and
    // its 10 %. The printout then shows 2 × 90 = 180,00 and a total discount of 2 × 10 = 20,00.
    SetLinePrice(a, 90, "B");
    a.Cena = 100;
    a.PrRab = 10;
    a.Nazw = "Wiertarka";
    a.zd = "wiertarka.png";
    ASSERT_TRUE(WriteOrderLine(OrderKind::Order, a));
    ASSERT_TRUE(PrepareCustomerOrderPrint(p, "Z.1"));
    const auto* pz = p.Prepared().pages.at(0).Find("Pz");
    ASSERT_NE(pz, nullptr);
    // The height of 2,5 cm from the options arrives on the page as 25 mm.
    EXPECT_NEAR(pz->rect.height(), 25, 0.01);
    // Emptied so that later tests do not look in a directory that goes away with this fixture.
    PhotoFolder.clear();
    const QString pdf = Pdf(p);
    for (const char* text :
         {"Potwierdzenie zamówienia", "Zamawiający", "Dostawca", "Adres dostawy",
          "ul. Magazynowa 7, Gdańsk", "Termin realizacji", "Wiertarka", "180,00", "10%",
          "100,00", "Udzielono łącznie rabatu", "20,00"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(text))) << text << "\n" << S(pdf);
    // The whole text is searched, so with the VAT option off the word may not remain in a column
    // heading or in the totals either.
    EXPECT_FALSE(pdf.contains("VAT"));
}

// Both suites run once for each engine from AllEngines(), and EngineNamer puts the engine into the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, OrderScreens, AllEngines(), EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, OrderPrintouts, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
