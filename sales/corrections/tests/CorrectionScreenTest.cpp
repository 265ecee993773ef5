// The correction editor window: opening a new correction of an invoice (kind, title, corrected
// lines, the provisional header), pairs through the line dialog and the operations panel with its
// refusals, the save with the refund paid out in cash, editing it, and closing without a save;
// the picker, the number change dialog and the note editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/GridPainting.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "purchases/TFKorPoz.h"
#include "sales/corrections/CorrectionDialogs.h"
#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionNoteForms.h"
#include "sales/corrections/Register.h"
#include "sales/corrections/TFfaktAddK.h"
#include "sales/editor/SalesBuyer.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::OnScreen;
using test::S;

// Two pictures alike, pixel for pixel, but for a unit or two of a colour's blend (the current
// cell's frame drawn over what was there rounds apart from one drawn afresh).
bool SamePicture(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

// Where a cell of a grid's picture shows its text: the pixels well apart from the cell's ground
// (its top left corner's), the grid's lines on its edges left out; null for a cell without text.
QRect InkOf(const QImage& picture, const QRect& cell) {
    const QRect inner = cell.adjusted(1, 1, -2, -2);
    const QRgb ground = picture.pixel(inner.topLeft());
    QRect ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) > 120)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

class CorrectionScreenTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "uzytak", "klienci",
                                    "platn", "platny", "rapkb", "dok", "dziennik"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        RightS3 = "T";
        DefaultBankAccount = "11 2222";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        test::TestUi().Reset();
        RegisterCorrectionScreens();
        if (!IsFormRegistered("TFKorPoz")) RegisterForm<purchasing::TFKorPoz>();
        for (const char* k : {"A", "B"}) {
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.") + k},
                                           {"Kod", QString(k)},
                                           {"Mag", QString("1")},
                                           {"Nazw", QString("Towar ") + k},
                                           {"TU", QString("T")},
                                           {"STAN", 100.0},
                                           {"RO", 0.0},
                                           {"Akt", QString("N")},
                                           {"Anul", QString("N")},
                                           {"Wers", 0}}),
                      1);
        }
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString("V1")},
                                        {"Typ", QString("VAT")},
                                        {"Rej", QString("FV")},
                                        {"Nr", 1},
                                        {"Rok", QString("2024")},
                                        {"Mc", QString("05")},
                                        {"NrR", QString("FV/1/2024/05")},
                                        {"Dwy", QString("20240510")},
                                        {"Alias", QString("ABC")},
                                        {"IDk", QString("K1")},
                                        {"NIP", QString("5260250274")},
                                        {"Nazw", QString("ABC sp. z o.o.")},
                                        {"KodP", QString("00-001")},
                                        {"Mias", QString("Łódź")},
                                        {"Ulic", QString("Polna 1")},
                                        {"Fp", QString("gotówka")},
                                        {"NB", QString("N")},
                                        {"Wal", QString("PLN")},
                                        {"Kurs", 1.0},
                                        {"Wart", 307.5},
                                        {"Zap", 0.0},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1);
        ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                        {"Alias", QString("ABC")},
                                        {"NIP", QString("5260250274")},
                                        {"Nazw", QString("ABC sp. z o.o.")},
                                        {"KodP", QString("00-001")},
                                        {"Mias", QString("Łódź")},
                                        {"Ulic", QString("Polna 1")},
                                        {"Dni", 0},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1);
        const struct {
            const char* kod;
            double il, cn;
        } lines[] = {{"A", 5, 10}, {"B", 2, 100}};
        int n = 0;
        for (const auto& x : lines)
            ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", ++n, x.kod,
                                                   QString("Towar ") + x.kod, x.il, x.cn));
    }
    // A saved invoice's line at 23% VAT: ID "<invoice>.L<n>".
    void AddInvoiceLine(const QString& invoice, const QString& nrR, int n, const QString& kod,
                        const QString& nazw, double il, double cn) {
        TSalesLine l;
        l.ID = invoice + ".L" + QString::number(n);
        l.IDf = invoice;
        l.NrR = nrR;
        l.Typ = "VAT";
        l.Kod = kod;
        l.Nazw = nazw;
        l.JM = "szt";
        l.il = il;
        l.CN = cn;
        l.CB = GrossFromNet2(cn, 23);
        l.NVat = "23%";
        l.Vat = 23;
        l.stVAT = 2;
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    }
    void TearDown() override {
        UnregisterForm("TFfaktAddK");
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightS3.clear();
        DefaultBankAccount.clear();
        EngineTest::TearDown();
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p)
            .toLongLong();
    }
    TFfaktAddK* Editor() {
        auto* ed = qobject_cast<TFfaktAddK*>(EnsureForm("TFfaktAddK"));
        EXPECT_TRUE(ed);
        if (!ed) return nullptr;
        ed->OpenMode = "N";
        ed->CorrectedID = "V1";
        ed->CorrectedKind = "VAT";
        ed->DocKind = "KPA";  // left over from an earlier use
        return ed;
    }
    // What the pairs' grid shows: every cell's text (the hidden ones too) and every row's height.
    struct PairsShown {
        QList<QStringList> cells;
        QList<int> heights;
    };
    static PairsShown Shown(const TFfaktAddK* ed) {
        PairsShown shown;
        for (int i = 0; i < ed->SG->rowCount(); ++i) {
            QStringList row;
            for (int c = 0; c < ed->SG->columnCount(); ++c) row << ed->SG->item(i, c)->text();
            shown.cells << row;
            shown.heights << ed->SG->rowHeight(i);
        }
        return shown;
    }
    // The saved correction opened again (its grid filled whole, on the pairs' page when asked)
    // shows the same.
    void ExpectReopenedShows(TFfaktAddK* ed, const QString& id, const PairsShown& shown,
                             bool onPairsPage) {
        ed->OpenMode = "E";
        ed->DocKind = "KOR";
        ed->DocID = id;
        test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
            if (onPairsPage) {
                ed->PageC->setCurrentIndex(1);
                QApplication::processEvents();
            }
            const PairsShown again = Shown(ed);
            EXPECT_EQ(again.cells.size(), shown.cells.size());
            for (int i = 0; i < again.cells.size() && i < shown.cells.size(); ++i) {
                for (int c = 0; c < again.cells[i].size(); ++c)
                    EXPECT_EQ(S(again.cells[i][c]), S(shown.cells[i].value(c))) << i << " " << c;
                EXPECT_EQ(again.heights[i], shown.heights[i]) << i;
            }
            ed->reject();
            return int(QDialog::Rejected);
        };
        ShowModal(ed);
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(CorrectionScreenTest, NewCorrectionPairsAndTheSaveWithAPayout) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    ui.modalHandlers["TFKorPoz"] = [](QDialog* d) {
        auto* k = qobject_cast<purchasing::TFKorPoz*>(d);
        EXPECT_EQ(S(k->Eil->text()), "5");
        k->Eil2->setText("3");
        return int(QDialog::Accepted);
    };
    QString id;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        id = ed->DocID;
        EXPECT_EQ(S(ed->DocKind), "KOR");
        EXPECT_EQ(S(ed->L1->text()), "Faktura Korygująca VAT");
        EXPECT_EQ(S(ed->PageC->tabText(1)), " 2. Pozycje korekty ");
        EXPECT_EQ(S(ed->Efv->text()), "FV/1/2024/05");
        EXPECT_EQ(S(ed->Ealias->text()), "ABC");
        EXPECT_EQ(ed->SGp->rowCount(), 2);
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = '$' AND NrK = 'FV/1/2024/05'", {id}), 1);
        // a NIP looked up once is not looked up again
        emit ed->ENIP->returnPressed();
        EXPECT_EQ(S(ed->ClientID), "K1");
        ed->ClientID = "X";
        emit ed->ENIP->returnPressed();
        EXPECT_EQ(S(ed->ClientID), "X");
        ed->ClientID = "K1";
        // the deduction must be a positive percentage
        ed->Epr->setText("0");
        ed->APoperacje->Click("ZWRCZ");
        EXPECT_EQ(S(ui.LastHint()), "Procent zwrotu musi być > 0");
        // quantity down through the dialog: stock +2 at once
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("W");
        EXPECT_EQ(ed->SG->rowCount(), 2);
        EXPECT_DOUBLE_EQ(Stan("A"), 102);
        // the price basis stays once there are pairs
        emit ed->CBNB->activated(1);
        EXPECT_EQ(S(ui.LastNotice()),
                  "Jeżeli są już wystawione pozycje nie można zmienić rodzaju ceny");
        EXPECT_EQ(ed->CBNB->currentIndex(), 0);
        // everything back on top of the 2 already returned would take back 7 of the 5 sold:
        // refused, nothing moves
        ed->APoperacje->Click("ZWRX");
        EXPECT_TRUE(ui.LastNotice().startsWith(ReturnAboveSoldText)) << S(ui.LastNotice());
        EXPECT_EQ(ed->SG->rowCount(), 2);
        EXPECT_DOUBLE_EQ(Stan("A"), 102);
        EXPECT_DOUBLE_EQ(Stan("B"), 100);
        // the first pair deleted, then everything back
        ui.Answer({mrYes});
        ed->DeletePair(0);
        EXPECT_EQ(ed->SG->rowCount(), 0);
        EXPECT_DOUBLE_EQ(Stan("A"), 100);
        ed->APoperacje->Click("ZWRX");
        EXPECT_EQ(ed->SG->rowCount(), 4);
        EXPECT_DOUBLE_EQ(Stan("A"), 105);
        EXPECT_DOUBLE_EQ(Stan("B"), 102);
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(-307.50)));
        EXPECT_EQ(S(ed->Ezap->text()), S(FormatAmount(-307.50)));  // 0 days: paid at once
        // the save, with the print question answered No
        ed->Enipx->setText("PL");
        ui.Answer({mrNo});
        EXPECT_TRUE(ed->BzapClick()) << S(ui.LastNotice());
        ed->accept();
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T' AND Anul = 'N' AND Typ = 'KOR'", {id}), 1);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(),
                     -307.50);
    EXPECT_EQ(Count("platn", "IDd = ? AND KB = 'K' AND Ki = 'o'", {id}), 1);
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T'", {id}), 4);
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(Stan("B"), 102);

    // opened again to edit: number fixed, pairs and payout shown; closing keeps the saved rows
    const QString nrR =
        QueryValue("SELECT NrR FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toString();
    ed->OpenMode = "E";
    ed->DocKind = "KOR";
    ed->DocID = id;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        EXPECT_FALSE(ed->CBr->isEnabled());
        EXPECT_FALSE(ed->Enr->isEnabled());
        EXPECT_EQ(S(ed->STnrr->text()), S(nrR));
        EXPECT_EQ(S(ed->Efv->text()), "FV/1/2024/05");
        EXPECT_EQ(ed->SG->rowCount(), 4);
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(-307.50)));
        EXPECT_FALSE(ed->GBzap->isHidden());
        EXPECT_TRUE(ed->Ezap->isHidden());
        EXPECT_EQ(ed->SGww->rowCount(), 1);
        EXPECT_EQ(S(ed->SGww->item(0, 2)->text()), S(FormatAmount(-307.50)));
        EXPECT_EQ(S(ed->Ewzap->text()), S(FormatAmount(0.0)));
        // the buyer's history lists the invoice and the correction
        EXPECT_EQ(ed->SGh->rowCount(), 2);
        // the corrected lines by the corrected number; what the saved correction took back
        // is not taken back a second time
        EXPECT_EQ(ed->SGp->rowCount(), 2);
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("Z");
        EXPECT_TRUE(ui.LastNotice().startsWith(ReturnAboveSoldText)) << S(ui.LastNotice());
        EXPECT_DOUBLE_EQ(Stan("A"), 105);
        EXPECT_EQ(ed->SG->rowCount(), 4);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
    EXPECT_EQ(Count("spec", "IDf = ?", {id}), 4);
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(),
                     -307.50);

    // a saved correction that is gone leaves the editor empty; nothing is made again
    ed->DocID = "GONE";
    ui.Reset();
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        EXPECT_EQ(ed->SG->rowCount(), 0);
        EXPECT_FALSE(ed->WriteHeaderRow());
        EXPECT_EQ(S(ui.LastNotice()), "Nie znaleziono dokumentu");
        EXPECT_FALSE(ed->BzapClick());
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
    EXPECT_EQ(Count("faktury", "ID = 'GONE'"), 0);
}

// A number another station took since the window proposed it is asked about at the save, the
// register's next one told; a "No" writes nothing; the next one typed then is saved.
TEST_P(CorrectionScreenTest, ANumberTakenSinceItWasProposedIsAskedAboutAtTheSave) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    QString id;
    int proposed = 0;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        id = ed->DocID;
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("Z");
        EXPECT_EQ(ed->SG->rowCount(), 2);
        proposed = ed->Enr->value();
        const QString rej = ed->CBr->currentText();
        const QDate today = QDate::currentDate();
        // another station's correction numbered under the register's lock
        const NumberedSave other = Fkontrol->SaveNumberedDocument(
            "faktury", rej, today, "SP", [&](const DocumentNumber& n) {
                return InsertRow("faktury", {{"ID", QString("K.OTHER")},
                                             {"Typ", QString("KOR")},
                                             {"Rej", rej},
                                             {"Nr", n.Nr},
                                             {"Rok", today.toString("yyyy")},
                                             {"Mc", today.toString("MM")},
                                             {"NrR", QString("INNA")},
                                             {"Dwy", DateToStoredText(today)},
                                             {"Akt", QString("T")},
                                             {"Anul", QString("N")},
                                             {"Wers", 0}}) == 1;
            });
        EXPECT_TRUE(other.ok) << S(other.error);
        ed->Enipx->setText("PL");
        const qsizetype asked = ui.questions.size();
        ui.Answer({mrNo});
        EXPECT_FALSE(ed->BzapClick());
        EXPECT_EQ(ui.questions.size(), asked + 1) << S(ui.LastNotice());
        EXPECT_TRUE(ui.questions.last().startsWith("Nr dokumentu nie jest numerem kolejnym") &&
                    ui.questions.last().endsWith(rej + "/" + QString::number(proposed + 1)))
            << S(ui.questions.last());
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = '$'", {id}), 1);
        EXPECT_EQ(Count("platn", "IDd = ?", {id}), 0);
        ed->Enr->setValue(proposed + 1);
        ui.Answer({mrNo});  // the print
        EXPECT_TRUE(ed->BzapClick()) << S(ui.LastNotice());
        EXPECT_EQ(ui.questions.size(), asked + 2);
        ed->accept();
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T' AND Nr = ?", {id, proposed + 1}), 1);
    EXPECT_EQ(Count("faktury", "ID = 'K.OTHER' AND Nr = ?", {proposed}), 1);
}

TEST_P(CorrectionScreenTest, ClosingWithoutASaveGivesEverythingBack) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("ZWRX");
        EXPECT_DOUBLE_EQ(Stan("A"), 105);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
    EXPECT_DOUBLE_EQ(Stan("A"), 100);
    EXPECT_DOUBLE_EQ(Stan("B"), 100);
    EXPECT_EQ(Count("faktury", "Akt = '$'"), 0);
    EXPECT_EQ(Count("spec", "Akt = '$'"), 0);
    // the kind left from this use does not survive into the next one
    EXPECT_TRUE(ed->CorrectedKind.isEmpty());
}

// A new correction's window opened again is painted once, with what it shows: the texts set at
// the opening lay the window out before the paint, not its page of tabs again after it.
TEST_P(CorrectionScreenTest, OpeningPaintsTheWindowOnce) {
    struct PaintCount : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    };
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        TFfaktAddK* ed = Editor();
        ASSERT_TRUE(ed);
        PaintCount page, buyer;
        test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
            for (int i = 0; i < 8; ++i) QApplication::processEvents();
            EXPECT_EQ(S(ed->Ealias->text()), "ABC");
            EXPECT_EQ(S(ed->Efv->text()), "FV/1/2024/05");
            ed->reject();
            return int(QDialog::Rejected);
        };
        ed->PageC->installEventFilter(&page);
        ed->Ealias->installEventFilter(&buyer);
        ShowModal(ed);
        ed->PageC->removeEventFilter(&page);
        ed->Ealias->removeEventFilter(&buyer);
        // the first opening lays out its notes' scroll bars after their texts' first paint
        if (opening == 2) {
            EXPECT_EQ(page.n, 1);
            EXPECT_EQ(buyer.n, 1);
        }
        EXPECT_EQ(Count("faktury", "Akt = '$'"), 0);
    }
}

// The window shown again for a new correction shows on the screen what a window made anew for
// it shows, though the widgets that look as at an earlier showing are copied from kept pictures
// (drawn at the second showing, copied from the third): its header's page at each of three
// openings, and its pairs' page after a line returned.
TEST_P(CorrectionScreenTest, WindowShownAgainShowsWhatAWindowMadeAnewShows) {
    auto& ui = test::TestUi();
    // What the screen shows of the window opened for a new correction of V1: its header's
    // page, then its pairs' page after the first line returned.
    auto shown = [&](TFfaktAddK* ed) {
        ed->OpenMode = "N";
        ed->CorrectedID = "V1";
        ed->CorrectedKind = "VAT";
        ed->DocKind.clear();
        QList<QImage> pictures;
        auto grab = [&] {
            for (int i = 0; i < 8; ++i) QApplication::processEvents();
            pictures << ed->screen()->grabWindow(ed->winId()).toImage().convertToFormat(
                            QImage::Format_RGB32);
        };
        ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
            grab();
            ed->PageC->setCurrentIndex(1);
            ed->SGp->setCurrentCell(0, 1);
            ed->APoperacje->Click("Z");
            grab();
            ed->PageC->setCurrentIndex(0);
            ed->reject();
            return int(QDialog::Rejected);
        };
        ShowModal(ed);
        return pictures;
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        const QList<QImage> again = shown(ed);
        TFfaktAddK fresh;
        const QList<QImage> anew = shown(&fresh);
        ASSERT_EQ(again.size(), 2);
        ASSERT_EQ(anew.size(), 2);
        ASSERT_FALSE(anew[0].isNull());
        EXPECT_TRUE(again[0] == anew[0]);
        EXPECT_TRUE(again[1] == anew[1]);
    }
    EXPECT_EQ(Count("faktury", "Akt = '$'"), 0);
}

// The window's group boxes drawn at its first showing are copied, not drawn by the style again, at
// its third showing, every one of them looking as before (those on the header's tabs too): each
// opening drew every frame and title of the header's page anew, and then some of them still.
TEST_P(CorrectionScreenTest, WindowShownAgainCopiesTheGroupBoxesThatLookAsBefore) {
    class Draws final : public QProxyStyle {
      public:
        using QProxyStyle::QProxyStyle;
        int n = 0;
        void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                QPainter* painter, const QWidget* widget) const override {
            if (control == CC_GroupBox) ++const_cast<Draws*>(this)->n;
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto* draws = new Draws(QStyleFactory::create("Fusion"));
    draws->setParent(ed);
    for (QGroupBox* box : ed->findChildren<QGroupBox*>()) box->setStyle(draws);
    QList<int> drawn;
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        for (int i = 0; i < 8; ++i) QApplication::processEvents();
        ed->reject();
        return int(QDialog::Rejected);
    };
    for (int opening = 1; opening <= 3; ++opening) {
        draws->n = 0;
        ShowModal(ed);
        drawn << draws->n;
    }
    // the header's page: the corrected document, the payments, the note, the advanced, the buyer
    EXPECT_GE(drawn[0], 5);
    EXPECT_EQ(drawn[2], 0);
}

// An edited correction saved with any one statement refused keeps its saved header as it was:
// the reason and the buyer's street typed are written by the save that succeeds, not before it.
TEST_P(CorrectionScreenTest, SavingAnEditedCorrectionIsAtomicAtEveryStatement) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    QString id;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        id = ed->DocID;
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("ZWRX");
        ed->Enipx->setText("PL");
        ui.Answer({mrNo});
        EXPECT_TRUE(ed->BzapClick()) << S(ui.LastNotice());
        ed->accept();
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            test::SaveOutcome out;
            ed->OpenMode = "E";
            ed->DocKind = "KOR";
            ed->DocID = id;
            ui.yesNoAnswers.clear();
            ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
                ed->Etyt->setText("Zwrot towaru");
                ed->Eul->setText("Leśna 2");
                ui.yesNoAnswers.assign({mrNo});
                test::ArmFaultsHere();
                out.ok = ed->BzapClick();
                test::DisarmFaultsHere();
                if (!out.ok) {
                    ed->reject();
                    return int(QDialog::Rejected);
                }
                ed->accept();
                return int(QDialog::Accepted);
            };
            ShowModal(ed);
            return out;
        },
        {"faktury", "spec", "towary", "defs", "klienci", "platn", "platny", "rapkb"}, true);
    EXPECT_EQ(S(QueryValue("SELECT AdrDo FROM " + Tab("faktury") + " WHERE ID = ?", {id})
                    .toString()),
              "Zwrot towaru");
    EXPECT_EQ(S(QueryValue("SELECT Ulic FROM " + Tab("faktury") + " WHERE ID = ?", {id})
                    .toString()),
              "Leśna 2");
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
}

TEST_P(CorrectionScreenTest, PickerFindsTheInvoiceByItsWholeNumber) {
    auto* p = qobject_cast<TFwybKor*>(EnsureForm("TFwybKor"));
    ASSERT_TRUE(p);
    auto& ui = test::TestUi();
    p->Ef->clear();
    p->BnrClick();
    EXPECT_EQ(S(ui.LastNotice()), "Wprowadź numer Faktury");
    p->Ef->setText("FV/1/2024");
    p->BnrClick();
    EXPECT_EQ(S(ui.LastNotice()), "Nie znaleziono dokumentu FV/1/2024");
    QString corrected;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog* d) {
        corrected = Field(d, "CorrectedID").toString();
        d->reject();
        return int(QDialog::Rejected);
    };
    p->Ef->setText("FV/1/2024/05");
    p->BnrClick();
    EXPECT_EQ(S(corrected), "V1");
}

TEST_P(CorrectionScreenTest, NumberChangeDialogAndNoteEditor) {
    auto* nr = qobject_cast<TFaktNr*>(EnsureForm("TFaktNr"));
    ASSERT_TRUE(nr);
    ASSERT_TRUE(nr->LoadDocument("V1"));
    EXPECT_EQ(S(nr->Enrr->text()), "FV/1/2024/05");
    EXPECT_EQ(S(nr->Erej->text()), "FV");
    EXPECT_EQ(nr->DT->date(), QDate(2024, 5, 1));
    nr->Enrr->clear();
    EXPECT_FALSE(nr->BzapClick());
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Należy podać nr faktury");
    nr->Enrr->setText("FV/1a/2024");
    EXPECT_TRUE(nr->BzapClick());
    EXPECT_EQ(Count("faktury", "ID = 'V1' AND NrR = 'FV/1a/2024'"), 1);
    EXPECT_EQ(Count("spec", "IDf = 'V1' AND NrR = 'FV/1a/2024'"), 2);

    auto* note = qobject_cast<TFNotaKorAdd*>(EnsureForm("TFNotaKorAdd"));
    ASSERT_TRUE(note);
    note->En1->setText("ABC sp. z o.o.");
    note->Eul->setText("Polna 1");
    note->Ekp->setText("00-001");
    note->Emi->setText("Łódź");
    note->Enip->setText("5260250274");
    note->En2->setText("druga linia");
    // four lines, never the second name line
    EXPECT_EQ(S(note->ClientText()), "ABC sp. z o.o.\r\nPolna 1\r\n00-001 Łódź\r\nNIP:5260250274");
    note->ClientID.clear();
    EXPECT_FALSE(note->BzapClick());
    EXPECT_EQ(S(test::TestUi().LastHint()), "Wskaż klienta");
}

// The buyer's history tab: the buyer's live documents, newest first, with what is left to pay
// and what is past its due date; pro-formas, drafts and cancelled documents are not listed, and
// "Pokaż tylko niezapłacone" keeps the unpaid ones. The sales editor's history of the same buyer
// is read first in the same program: its rows are a type of their own, and once the two lists
// shared one name the correction's list was read with the other's layout (a crash on opening).
TEST_P(CorrectionScreenTest, BuyerHistoryListsTheBuyersDocumentsAndWhatIsLeftToPay) {
    const auto invoice = [&](const char* id, const char* nrR, const char* typ, double wart,
                             double zap, const char* tpl, const char* akt, const char* anul) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(id)},
                                        {"Typ", QString(typ)},
                                        {"Rej", QString("FV")},
                                        {"NrR", QString(nrR)},
                                        {"Dwy", QString("20240601")},
                                        {"Tpl", QString(tpl)},
                                        {"IDk", QString("K1")},
                                        {"Alias", QString("ABC")},
                                        {"Wart", wart},
                                        {"Zap", zap},
                                        {"Akt", QString(akt)},
                                        {"Anul", QString(anul)},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    ASSERT_EQ(UpdateRowById("faktury", {{"Tpl", QString("20240517")}}, QString("V1")), 1);
    invoice("V2", "FV/2/2024/06", "VAT", 100, 100, "20240608", "T", "N");    // paid
    invoice("V3", "FV/3/2024/06", "VAT", 250, 50.01, "29991231", "T", "N");  // not yet due
    invoice("V4", "PRO/1/2024/06", "PRO", 80, 0, "20240608", "T", "N");      // pro-forma
    invoice("V5", "FV/5/2024/06", "VAT", 90, 0, "20240608", "T", "T");       // cancelled
    invoice("V6", "FV/6/2024/06", "VAT", 70, 0, "20240608", "$", "N");       // draft

    THistoryPage page;
    ASSERT_TRUE(LoadBuyerHistoryPage("faktury", "K1", false, 10, nullptr, page))
        << S(LastExecError);
    QStringList salesList;
    for (const THistoryRow& r : page.rows) salesList << r.NrR;
    EXPECT_EQ(salesList, QStringList({"FV/3/2024/06", "FV/2/2024/06", "FV/1/2024/05"}));

    THistory h;
    ASSERT_TRUE(LoadClientHistory("K1", false, QDate(2024, 6, 20), h)) << S(LastExecError);
    ASSERT_EQ(h.rows.size(), 3);
    EXPECT_EQ(S(h.rows[0].NrR), "FV/3/2024/06");
    EXPECT_DOUBLE_EQ(h.rows[0].toPay, 199.99);
    EXPECT_DOUBLE_EQ(h.rows[0].overdue, 0);
    EXPECT_DOUBLE_EQ(h.rows[2].overdue, 307.5);
    EXPECT_DOUBLE_EQ(h.value, 657.5);
    EXPECT_DOUBLE_EQ(h.toPay, 507.49);
    EXPECT_DOUBLE_EQ(h.overdue, 307.5);

    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        const auto cell = [&](int row, int col) {
            const QTableWidgetItem* it = ed->SGh->item(row, col);
            return it ? S(it->text()) : std::string("(none)");
        };
        EXPECT_FALSE(ed->CBnf->isChecked());
        EXPECT_EQ(ed->SGh->rowCount(), 3);
        EXPECT_EQ(cell(0, 0), "FV/3/2024/06");
        EXPECT_EQ(cell(0, 2), S(FormatAmount(250.0)));
        EXPECT_EQ(cell(0, 3), S(FormatAmount(199.99)));
        EXPECT_EQ(cell(0, 4), S(FormatAmount(0.0)));
        EXPECT_EQ(cell(0, 5), "V3");
        EXPECT_EQ(cell(1, 0), "FV/2/2024/06");
        EXPECT_EQ(cell(1, 3), S(FormatAmount(0.0)));
        EXPECT_EQ(cell(2, 0), "FV/1/2024/05");
        EXPECT_EQ(cell(2, 2), S(FormatAmount(307.5)));
        EXPECT_EQ(cell(2, 4), S(FormatAmount(307.5)));
        EXPECT_EQ(S(ed->STwaf->text()), S(FormatAmount(657.5)));
        EXPECT_EQ(S(ed->STnza->text()), S(FormatAmount(507.49)));
        EXPECT_EQ(S(ed->STzal->text()), S(FormatAmount(307.5)));
        // a document's lines under the list
        ed->HistoryLines(2);
        EXPECT_EQ(ed->SGhp->rowCount(), 2);
        // only the unpaid ones
        ed->CBnf->setChecked(true);
        EXPECT_EQ(ed->SGh->rowCount(), 2);
        EXPECT_EQ(cell(0, 0), "FV/3/2024/06");
        EXPECT_EQ(cell(1, 0), "FV/1/2024/05");
        EXPECT_EQ(ed->SGhp->rowCount(), 0);
        EXPECT_EQ(S(ed->STwaf->text()), S(FormatAmount(557.5)));
        ed->CBnf->setChecked(false);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The pairs grid as the user reads it after a line corrected, the other returned, and the
// corrected pair deleted and its line returned whole: each row's texts and colour, the totals, and every cell (the hidden ones too) and
// row height the same as the grid of the saved correction opened again, filled whole.
TEST_P(CorrectionScreenTest, PairsGridAfterReturningEverythingShowsWhatTheSavedCorrectionShows) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    ui.modalHandlers["TFKorPoz"] = [](QDialog* d) {
        qobject_cast<purchasing::TFKorPoz*>(d)->Eil2->setText("3");
        return int(QDialog::Accepted);
    };
    const QColor was(0xCC, 0xFF, 0xCC), shouldBe(0xFF, 0xCC, 0xCC);
    struct Row {
        const char* goods;
        double il, cn, cb, value;
    };
    // Pairs come in the order of their identifiers: each pair's two rows (the "was" row first,
    // green, with its delete link; the "should be" row red) are numbered by their place, and
    // the pairs shown are those expected, in any order.
    auto expectPairs = [&](const QList<std::pair<Row, Row>>& pairs) {
        ASSERT_EQ(ed->SG->rowCount(), 2 * pairs.size());
        auto texts = [](const Row& r, bool first) {
            return QStringList{r.goods, FormatQuantity(r.il), "szt", FormatAmount(r.cn),
                               FormatAmount(r.cb), FormatAmount(r.value), "23%",
                               first ? QString("<a href=\"U\">Usuń</a>") : QString(),
                               first ? "KSP" : "KSM"};
        };
        QList<QStringList> expected, shown;
        for (const auto& [a, b] : pairs) expected << texts(a, true) + texts(b, false);
        for (int i = 0; i < ed->SG->rowCount(); ++i) {
            SCOPED_TRACE(i);
            for (int c = 0; c <= 8; ++c) {
                ASSERT_TRUE(ed->SG->item(i, c));
                EXPECT_EQ(ed->SG->item(i, c)->background().color(), i % 2 == 0 ? was : shouldBe);
            }
            EXPECT_EQ(S(ed->SG->item(i, 0)->text()), S(QString::number(i / 2 + 1)));
            QStringList row;
            for (int c = 1; c <= 8; ++c) row << ed->SG->item(i, c)->text();
            row << ed->SG->item(i, 16)->text();
            if (i % 2 == 0) shown << row;
            else shown.last() += row;
        }
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
    };
    QString id;
    PairsShown shown;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        id = ed->DocID;
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("W");
        ed->SGp->setCurrentCell(1, 1);
        ed->APoperacje->Click("Z");
        const Row aWas{"A\nTowar A", -5, 10, 12.30, -61.50}, bWas{"B\nTowar B", -2, 100, 123.00, -246.00};
        const Row aNow{"A\nTowar A", 3, 10, 12.30, 36.90}, aNone{"A\nTowar A", 0, 10, 12.30, 0},
            bNone{"B\nTowar B", 0, 100, 123.00, 0};
        expectPairs({{aWas, aNow}, {bWas, bNone}});
        EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(-220.0)));
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(-270.60)));
        // the pair of the corrected quantity deleted
        int corrected = -1;
        for (int i = 1; i < ed->SG->rowCount(); i += 2)
            if (ed->SG->item(i, 2)->text() == FormatQuantity(3)) corrected = i - 1;
        EXPECT_GE(corrected, 0);
        ui.Answer({mrYes});
        ed->DeletePair(corrected);
        expectPairs({{bWas, bNone}});
        // and the line returned whole
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("Z");
        expectPairs({{aWas, aNone}, {bWas, bNone}});
        EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(-250.0)));
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(-307.50)));
        shown = Shown(ed);
        ui.Answer({mrNo});
        EXPECT_TRUE(ed->BzapClick()) << S(ui.LastNotice());
        ed->accept();
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    // the saved rows: both pairs final, the header's sums those the editor showed
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T' AND Anul = 'N'", {id}), 4);
    EXPECT_EQ(Count("spec", "IDf = ? AND Typ = 'KSM' AND il = 0", {id}), 2);
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(), -307.50);
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT N2 FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(), -250.0);
    EXPECT_DOUBLE_EQ(Stan("A"), 105);
    EXPECT_DOUBLE_EQ(Stan("B"), 102);

    ExpectReopenedShows(ed, id, shown, false);
}

// The pairs' grid's rows as the user reads them when the goods' names are long (wrapped over
// several lines at the column's width) and short: after each line returned (only the new pair's
// rows are measured), after a pair deleted (the pairs after it numbered anew) and in the saved
// correction opened again (the grid filled whole), every row as high as the grid measures it
// afresh.
TEST_P(CorrectionScreenTest, PairsOfLongAndShortNamesAreAsHighAsAFreshFill) {
    const QString longName =
        "Zestaw narzędzi warsztatowych z walizką transportową, kluczami nasadowymi, grzechotką "
        "odwracalną, przedłużkami, bitami do wkrętarki oraz instrukcją obsługi w języku polskim "
        "i angielskim, gwarancja producenta dwadzieścia cztery miesiące od dnia zakupu towaru";
    const struct {
        const char* kod;
        QString nazw;
    } goods[] = {{"A", "Towar A"}, {"B", longName}, {"A", "Śruba\ndruga linia nazwy"},
                 {"B", longName + " " + longName}, {"", "Usługa"}};
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("V2")}, {"Typ", QString("VAT")},
                                    {"Rej", QString("FV")}, {"Nr", 2}, {"Rok", QString("2024")},
                                    {"Mc", QString("05")}, {"NrR", QString("FV/2/2024/05")},
                                    {"Dwy", QString("20240510")}, {"Alias", QString("ABC")},
                                    {"IDk", QString("K1")}, {"NB", QString("N")},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    int n = 0;
    for (const auto& g : goods) {
        ++n;
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V2", "FV/2/2024/05", n, g.kod, g.nazw, n, 10.0 * n));
    }
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    ed->CorrectedID = "V2";
    auto& ui = test::TestUi();
    // Each row's height against the grid's own measure of it afresh; the long names must wrap.
    auto expectFreshHeights = [&](const char* when, bool longAndShort) {
        SCOPED_TRACE(when);
        QList<int> shown, fresh;
        for (int i = 0; i < ed->SG->rowCount(); ++i) shown << ed->SG->rowHeight(i);
        ed->SG->resizeRowsToContents();
        for (int i = 0; i < ed->SG->rowCount(); ++i) fresh << ed->SG->rowHeight(i);
        EXPECT_EQ(shown, fresh);
        int shortest = INT_MAX, tallest = 0;
        for (int h : fresh) {
            shortest = std::min(shortest, h);
            tallest = std::max(tallest, h);
        }
        if (longAndShort) EXPECT_GT(tallest, shortest);
    };
    QString id;
    PairsShown shown;
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        id = ed->DocID;
        ed->PageC->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(ed->SGp->rowCount(), 5);
        for (int row : {1, 0, 3, 4, 2}) {
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            expectFreshHeights("a line returned", ed->SG->rowCount() > 2);
        }
        EXPECT_EQ(ed->SG->rowCount(), 10);
        ui.Answer({mrYes});
        ed->DeletePair(2);
        EXPECT_EQ(ed->SG->rowCount(), 8);
        expectFreshHeights("a pair deleted", true);
        ed->SGp->setCurrentCell(0, 1);
        ed->APoperacje->Click("Z");
        expectFreshHeights("its line returned again", true);
        shown = Shown(ed);
        ed->Enipx->setText("PL");
        ed->ENIP->setText("5260250274");
        ed->Ekp->setText("00-001");
        ed->Emi->setText("Łódź");
        ed->Eul->setText("Polna 1");
        ed->En1->setPlainText("ABC sp. z o.o.");
        ed->CBfp->setEditText("gotówka");
        ui.Answer({mrNo});
        EXPECT_TRUE(ed->BzapClick()) << S(ui.LastNotice()) << S(ui.LastHint());
        ed->accept();
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(ShowModal(ed), QDialog::Accepted);
    ExpectReopenedShows(ed, id, shown, true);
}

// The pairs' grid as the screen shows it is the grid painted afresh after each line returned
// (the grid repainting only what a pair added changed): while the pairs fit the grid, once they
// overflow it, scrolled to the end, after a pair deleted and its line returned again. At the end
// each cell of both grids shows its text where the style's own drawing does, within a pixel, and
// the rows of both grids are as high as the style measures them.
TEST_P(CorrectionScreenTest, PairsGridOnTheScreenIsTheGridPaintedAfresh) {
    for (int n = 3; n <= 9; ++n)
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", n, n % 2 ? "A" : "B",
                                               QString("Towar %1\ndruga linia").arg(n), n, n));
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    auto expectScreenIsFresh = [&](const QString& when) {
        SCOPED_TRACE(S(when));
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        for (QWidget* part : {ed->SG->viewport(), ed->SG->verticalHeader()->viewport()}) {
            if (part->width() == 0) continue;  // no rows: no row numbers
            const QImage screen = OnScreen(ed, part);
            const QImage fresh = part->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(screen.isNull());
            EXPECT_TRUE(SamePicture(screen, fresh));
        }
    };
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        expectScreenIsFresh("no pairs");
        for (int row = 0; row < 8; ++row) {
            if (row == 6) ed->SG->scrollToBottom();
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            expectScreenIsFresh(QString("line %1 returned").arg(row));
        }
        EXPECT_EQ(ed->SG->rowCount(), 16);
        EXPECT_GT(ed->SG->verticalScrollBar()->maximum(), 0);
        // the bar's repaint at each pair stops at its own box
        test::ExpectUnseenScrollBarGround(ed, ed->SG->verticalScrollBar());
        ed->SG->scrollToTop();
        ui.Answer({mrYes});
        ed->DeletePair(2);
        expectScreenIsFresh("a pair deleted");
        ed->SGp->setCurrentCell(1, 1);
        ed->APoperacje->Click("Z");
        expectScreenIsFresh("its line returned again");
        // both grids' cells and lines as the style itself draws them
        for (QTableWidget* grid : {ed->SG, ed->SGp}) {
            SCOPED_TRACE(S(grid->objectName()));
            const QImage drawn = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QList<int> heights;
            for (int row = 0; row < grid->rowCount(); ++row) heights << grid->rowHeight(row);
            QAbstractItemDelegate* kept = grid->itemDelegate();
            QStyledItemDelegate plain;
            grid->setItemDelegate(&plain);
            grid->setGridStyle(Qt::SolidLine);
            const QImage style = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            grid->resizeRowsToContents();
            for (int row = 0; row < grid->rowCount(); ++row)
                EXPECT_EQ(heights[row], grid->rowHeight(row)) << row;
            grid->setItemDelegate(kept);
            grid->setGridStyle(Qt::NoPen);
            EXPECT_EQ(drawn.size(), style.size());
            for (int row = 0; drawn.size() == style.size() && row < grid->rowCount(); ++row)
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QRect cell = grid->visualRect(grid->model()->index(row, column)) &
                                       grid->viewport()->rect();
                    if (cell.isEmpty()) continue;
                    const QRect ink = InkOf(drawn, cell), styles = InkOf(style, cell);
                    EXPECT_EQ(ink.isNull(), styles.isNull()) << row << "," << column;
                    if (ink.isNull() || styles.isNull()) continue;
                    EXPECT_LE(std::abs(ink.left() - styles.left()), 1) << row << "," << column;
                    EXPECT_LE(std::abs(ink.right() - styles.right()), 1) << row << "," << column;
                    EXPECT_LE(std::abs(ink.top() - styles.top()), 1) << row << "," << column;
                    EXPECT_LE(std::abs(ink.bottom() - styles.bottom()), 1) << row << "," << column;
                }
        }
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// Each line returned paints the pairs' grid once, also when its rows widen the row numbers
// (the tenth row), bring the scroll bar, or are the first: the stretched column narrowed to the
// width left was announced after the paint and the grid painted whole a second time. The screen
// shows what the grid painted afresh shows after each.
TEST_P(CorrectionScreenTest, EachLineReturnedPaintsThePairsGridOnce) {
    for (int n = 3; n <= 9; ++n)
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", n, n % 2 ? "A" : "B",
                                               QString("Towar %1\ndruga linia").arg(n), n, n));
    // The grid's paints; its lines' painter hands a paint on to the grid once more.
    struct PaintCount : QObject {
        int n = 0;
        const QEvent* last = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && e != last) ++n;
            last = e;
            return false;
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        PaintCount grid;
        ed->SG->viewport()->installEventFilter(&grid);
        bool widened = false, scrolled = false;
        for (int row = 0; row < ed->SGp->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const int numbers = ed->SG->verticalHeader()->width();
            const bool bar = ed->SG->verticalScrollBar()->isVisible();
            grid.n = 0;
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            for (int i = 0; i < 8; ++i) QApplication::processEvents();
            widened |= row > 0 && ed->SG->verticalHeader()->width() != numbers;
            scrolled |= ed->SG->verticalScrollBar()->isVisible() != bar;
            // a pair below the rows shown paints nothing of the grid
            EXPECT_LE(grid.n, 1);
            const QWidget* part = ed->SG->viewport();
            const QImage screen = OnScreen(ed, part);
            const QImage fresh =
                ed->SG->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(SamePicture(screen, fresh));
        }
        ed->SG->viewport()->removeEventFilter(&grid);
        // the fixture's lines reach both changes of the grid's width
        EXPECT_TRUE(widened);
        EXPECT_TRUE(scrolled);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// Another window activated over the editor and the editor activated again (the pair dialog
// shown for a pair and hidden) repaint of the grids, their cells and their headers, only the
// current cell of the grid with the focus, where the palette gives an inactive window the colours
// of an active one; where it gives it others (the selection's), the rows are repainted. An editor
// open in a cell is told of both and repaints only itself; the grid given the focus back sets its
// input method on or off for its current cell as ever. After each the screen shows the grids
// painted afresh.
TEST_P(CorrectionScreenTest, AWindowActivatedOverTheEditorRepaintsItsGridsOnlyWhereTheyChange) {
    // The activations and deactivations a widget is told of.
    struct Told : QObject {
        int activated = 0, deactivated = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            activated += e->type() == QEvent::WindowActivate;
            deactivated += e->type() == QEvent::WindowDeactivate;
            return false;
        }
    };
    const auto activated = test::ActivatedWindow;
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        // the checks, any of which may stop them
        [&] {
            ed->PageC->setCurrentIndex(1);
            for (int row = 0; row < ed->SGp->rowCount(); ++row) {
                ed->SGp->setCurrentCell(row, 1);
                ed->APoperacje->Click("Z");
            }
            EXPECT_EQ(ed->SG->rowCount(), 4);
            ed->SG->setCurrentCell(1, 1);
            QList<QWidget*> parts;
            for (QTableWidget* grid : {ed->SGp, ed->SG})
                parts << grid->viewport() << grid->horizontalHeader()->viewport()
                      << grid->verticalHeader()->viewport();
            auto expectScreenIsFresh = [&] {
                for (QWidget* part : parts) {
                    SCOPED_TRACE(S(part->parentWidget()->objectName()));
                    const QImage screen = OnScreen(ed, part);
                    const QImage fresh =
                        part->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    ASSERT_FALSE(screen.isNull());
                    EXPECT_TRUE(SamePicture(screen, fresh));
                }
            };
            QPalette apart = ed->palette();
            apart.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x80, 0x80, 0x80));
            enum Focus { Off, Lines, Pairs, PairEditor };
            const struct {
                const char* what;
                bool alike;
                Focus focus;
                bool editable;  // the current cell of the grid with the focus, as it is left
            } cases[] = {
                {"colours alike, the focus off the grids", true, Off, true},
                {"colours alike, the focus on the corrected lines", true, Lines, true},
                {"colours alike, the focus on the pairs", true, Pairs, true},
                {"colours alike, the focus on a pair's cell not editable", true, Pairs, false},
                {"colours alike, an editor open in a pair's cell", true, PairEditor, true},
                {"colours apart, the focus on the corrected lines", false, Lines, true}};
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                ed->setPalette(c.alike ? QPalette() : apart);
                EXPECT_TRUE(activated(ed));
                QTableWidgetItem* const pair = ed->SG->currentItem();
                ASSERT_TRUE(pair);
                QWidget* editor = nullptr;
                if (c.focus == PairEditor) {
                    ed->SG->openPersistentEditor(pair);
                    editor = ed->SG->indexWidget(ed->SG->currentIndex());
                    ASSERT_TRUE(editor);
                }
                QWidget* const focus = c.focus == Off     ? static_cast<QWidget*>(ed->Epr)
                                       : c.focus == Lines ? ed->SGp
                                       : c.focus == Pairs ? ed->SG
                                                          : editor;
                auto* const grid = qobject_cast<QTableWidget*>(focus);
                focus->setFocus();
                for (int i = 0; i < 4; ++i) QApplication::processEvents();
                EXPECT_TRUE(focus->hasFocus());
                // the grid's current cell made read-only under the focus: the grid's input method
                // follows it once the focus comes back
                QTableWidgetItem* const current = grid ? grid->currentItem() : nullptr;
                const Qt::ItemFlags flags = current ? current->flags() : Qt::ItemFlags();
                if (current && !c.editable) {
                    ASSERT_TRUE(grid->testAttribute(Qt::WA_InputMethodEnabled));
                    current->setFlags(flags & ~Qt::ItemIsEditable);
                }
                for (int i = 0; i < 4; ++i) QApplication::processEvents();
                Told told;
                if (editor) editor->installEventFilter(&told);
                test::ExpectPaintsAtActivations(ed, parts, "the editor active again",
                                                [&](const QList<QRegion>& painted) {
                    for (int i = 0; i < parts.size(); ++i) {
                        QWidget* part = parts[i];
                        auto* shown = static_cast<QTableWidget*>(part->parentWidget());
                        const bool cells = part == shown->viewport();
                        // the selected row of the corrected lines is shown in its colour
                        if (!c.alike) {
                            if (shown == ed->SGp && cells) EXPECT_FALSE(painted[i].isEmpty());
                            continue;
                        }
                        QRegion changed;
                        if (cells && shown == grid)
                            changed = grid->visualRect(grid->currentIndex());
                        if (cells && editor && editor->parentWidget() == part)
                            changed = editor->geometry();
                        EXPECT_TRUE((painted[i] - changed).isEmpty())
                            << S(shown->objectName()) << " " << i;
                    }
                    expectScreenIsFresh();
                });
                // (an editor open in a cell is closed to the focus as the focus leaves it)
                if (!editor) EXPECT_TRUE(focus->hasFocus());
                if (current)
                    EXPECT_EQ(grid->testAttribute(Qt::WA_InputMethodEnabled),
                              current->flags().testFlag(Qt::ItemIsEditable));
                if (editor) {
                    EXPECT_GE(told.deactivated, 1);
                    EXPECT_GE(told.activated, 1);
                    editor->removeEventFilter(&told);
                    ed->SG->closePersistentEditor(pair);
                }
                if (current) current->setFlags(flags);
            }
        }();
        ed->setPalette(QPalette());
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// A line returned whose rows narrow the pairs' grid (the row numbers' header wider at the tenth
// row, the scroll bar shown) repaints of the rows kept only the stretched column and the strip
// uncovered at the right, the columns after the stretched one moved over as they are; after
// each line the screen shows the grid painted afresh.
TEST_P(CorrectionScreenTest, PairsNarrowingTheGridRepaintOfTheRowsKeptTheStretchedColumnAlone) {
    for (int n = 3; n <= 9; ++n)
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", n, n % 2 ? "A" : "B",
                                               QString("Towar %1\ndruga linia").arg(n), n, n));
    // What of the grid its paints covered; its lines' painter hands a paint on once more.
    struct Painted : QObject {
        QRegion region;
        const QEvent* last = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && e != last)
                region |= static_cast<QPaintEvent*>(e)->region();
            last = e;
            return false;
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QWidget* grid = ed->SG->viewport();
        Painted painted;
        grid->installEventFilter(&painted);
        int narrowings = 0;
        for (int row = 0; row < ed->SGp->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const int width = grid->width(), kept = ed->SG->rowCount();
            painted.region = {};
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            for (int i = 0; i < 8; ++i) QApplication::processEvents();
            const int narrowed = width - grid->width();
            if (kept > 0 && narrowed > 0) {
                ++narrowings;
                const int height = grid->height();
                const QRect keptRows(0, 0, grid->width(), ed->SG->rowViewportPosition(kept));
                const QRect stretched(ed->SG->columnViewportPosition(1), 0, ed->SG->columnWidth(1),
                                      height);
                const QRect uncovered(grid->width() - narrowed, 0, narrowed, height);
                EXPECT_TRUE((QRegion(keptRows) & painted.region).subtracted(stretched)
                                .subtracted(uncovered)
                                .isEmpty());
                EXPECT_FALSE((QRegion(keptRows) & painted.region).isEmpty());
            }
            const QImage screen = OnScreen(ed, grid);
            const QImage fresh = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(SamePicture(screen, fresh));
        }
        grid->removeEventFilter(&painted);
        // the tenth row's wider numbers and the scroll bar
        EXPECT_EQ(narrowings, 2);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The pairs' row numbers after each line returned: the sections that look as before are copied
// from their pictures, not drawn by the style again (but when the header widens), and the screen
// shows what a plain header of the same rows, sizes and selection paints, the grid scrolled to its
// end and its header widened on the way.
TEST_P(CorrectionScreenTest, PairsRowNumbersCopyTheSectionsThatLookAsBefore) {
    for (int n = 3; n <= 9; ++n)
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", n, n % 2 ? "A" : "B",
                                               QString("Towar %1\ndruga linia").arg(n), n, n));
    // The style's drawings of header sections.
    class Draws final : public QProxyStyle {
      public:
        using QProxyStyle::QProxyStyle;
        int n = 0;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override {
            if (element == CE_Header) ++const_cast<Draws*>(this)->n;
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QHeaderView* numbers = ed->SG->verticalHeader();
        auto* draws = new Draws(QStyleFactory::create("Fusion"));
        draws->setParent(ed->SG);
        numbers->setStyle(draws);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        bool widened = false, scrolled = false;
        for (int row = 0; row < ed->SGp->rowCount(); ++row) {
            SCOPED_TRACE(row);
            // scrolled to the end once it can be: the rows shown move up as pairs are added
            if (ed->SG->verticalScrollBar()->isVisible() && numbers->offset() == 0) {
                ed->SG->scrollToBottom();
                for (int i = 0; i < 4; ++i) QApplication::processEvents();
            }
            const int width = numbers->width();
            draws->n = 0;
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            for (int i = 0; i < 8; ++i) QApplication::processEvents();
            const bool wider = numbers->width() != width;
            widened |= row > 0 && wider;
            scrolled |= numbers->offset() > 0;
            // the pair's two new numbers, and the one before them no more the last
            if (!wider) EXPECT_LE(draws->n, 3);
            // the new pair chosen: its numbers marked, those of the pair chosen before not
            ed->SG->selectRow(ed->SG->rowCount() - 2);
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            QHeaderView plain(Qt::Vertical, ed->SG->parentWidget());
            plain.setModel(ed->SG->model());
            plain.setSelectionModel(ed->SG->selectionModel());
            plain.setSectionsClickable(true);
            plain.setHighlightSections(true);
            plain.setStyle(draws);
            plain.setGeometry(numbers->geometry());
            for (int i = 0; i < ed->SG->rowCount(); ++i) plain.resizeSection(i, numbers->sectionSize(i));
            plain.setOffset(numbers->offset());
            const QImage fresh = plain.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(SamePicture(OnScreen(ed, numbers->viewport()), fresh));
            ed->SG->clearSelection();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
        }
        EXPECT_TRUE(widened);
        EXPECT_TRUE(scrolled);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The headers of the corrected lines as the screen shows them after each change of the line
// chosen are the headers painted afresh: a move to another line repaints no column title (each
// marked alike across the row selected before and after it), while a change that marks them
// anew (no line chosen, then one; the only line of a grid, its column selected whole) repaints
// them.
TEST_P(CorrectionScreenTest, HeadersOfTheCorrectedLinesShowTheLineChosen) {
    struct PaintCount : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    const struct {
        const char* what;
        int rows, row;      // the grid's rows kept, the line chosen (-1: none)
        bool titlesRepainted;
    } steps[] = {
        {"the second line chosen", 2, 1, false},
        {"the first again", 2, 0, false},
        {"no line chosen", 2, -1, true},
        {"the second chosen again", 2, 1, true},
        {"the only line left", 1, 0, true},
        {"none chosen", 1, -1, true},
        {"the only line chosen again", 1, 0, true},
    };
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QHeaderView* titles = ed->SGp->horizontalHeader();
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            if (ed->SGp->rowCount() != step.rows) {
                ed->SGp->setRowCount(step.rows);
                for (int i = 0; i < 4; ++i) QApplication::processEvents();
            }
            PaintCount painted;
            titles->viewport()->installEventFilter(&painted);
            if (step.row < 0) ed->SGp->clearSelection();
            else ed->SGp->setCurrentCell(step.row, 1);
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            titles->viewport()->removeEventFilter(&painted);
            if (!step.titlesRepainted) EXPECT_EQ(painted.n, 0);
            for (QHeaderView* header : {titles, ed->SGp->verticalHeader()}) {
                QWidget* part = header->viewport();
                const QImage screen = OnScreen(ed, part);
                const QImage fresh = part->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_FALSE(screen.isNull());
                EXPECT_TRUE(screen == fresh) << header->orientation();
            }
        }
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The pairs' row numbers are as wide as a plain grid of as many rows measures them, and a line
// returned measures the new rows' numbers alone: the header measured the number of every row
// again at each pair.
TEST_P(CorrectionScreenTest, PairsRowNumbersAreMeasuredOnce) {
    for (int n = 3; n <= 7; ++n)
        ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", n, n % 2 ? "A" : "B",
                                               QString("Towar %1").arg(n), n, n));
    // The style's measures of header sections.
    class Measures final : public QProxyStyle {
      public:
        using QProxyStyle::QProxyStyle;
        int n = 0;
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override {
            if (type == CT_HeaderSection) ++const_cast<Measures*>(this)->n;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        auto* measures = new Measures(QStyleFactory::create("Fusion"));
        measures->setParent(ed->SG);
        ed->SG->verticalHeader()->setStyle(measures);
        QTableWidget plain;
        plain.setColumnCount(1);
        plain.verticalHeader()->setStyle(measures);
        for (int row = 0; row < ed->SGp->rowCount(); ++row) {
            SCOPED_TRACE(row);
            measures->n = 0;
            ed->SGp->setCurrentCell(row, 1);
            ed->APoperacje->Click("Z");
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            EXPECT_EQ(ed->SG->rowCount(), 2 * (row + 1));
            // the two new rows' numbers, each in the look it is measured in and its bold one
            EXPECT_LE(measures->n, 4);
            plain.setRowCount(ed->SG->rowCount());
            EXPECT_EQ(ed->SG->verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
            EXPECT_EQ(ed->SG->verticalHeader()->width(), plain.verticalHeader()->sizeHint().width());
        }
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The totals at the window's foot after each pair: a pair that leaves both totals as wide as they
// were does not lay the window out again; one that widens or narrows them does. Each total is as
// wide as its text asks, the captions after it moved by it, and the foot on the screen shows what
// the window painted afresh shows: the first pair, the second, one of the same widths, a pair
// deleted (narrower, back to widths seen), its line returned again.
TEST_P(CorrectionScreenTest, TotalsOfTheSameWidthsDoNotLayTheWindowOutAgain) {
    ASSERT_NO_FATAL_FAILURE(AddInvoiceLine("V1", "FV/1/2024/05", 3, "A", "Towar A", 1, 1));
    // The layouts the window is asked for.
    struct Layouts : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++n;
            return false;
        }
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QLabel* brutto = nullptr;
        for (QLabel* l : ed->findChildren<QLabel*>())
            if (l->text() == "Brutto") brutto = l;
        EXPECT_TRUE(brutto);
        if (!brutto) return int(QDialog::Rejected);
        const auto at = [ed](const QWidget* w) { return QRect(w->mapTo(ed, QPoint()), w->size()); };
        struct Step {
            const char* what;
            std::function<void()> change;
            const char *net, *gross;
            bool laidOut;
        };
        const auto returned = [ed](int row) {
            return [ed, row] {
                ed->SGp->setCurrentCell(row, 1);
                ed->APoperacje->Click("Z");
            };
        };
        const QList<Step> steps{
            {"the first pair", returned(0), "-50,00", "-61,50", true},
            {"the second, wider", returned(1), "-250,00", "-307,50", true},
            {"one of the same widths", returned(2), "-251,00", "-308,73", false},
            {"a pair deleted, narrower",
             [ed, &ui] {
                 ui.Answer({mrYes});
                 ed->DeletePair(2);
             },
             "-51,00", "-62,73", true},
            {"its line returned again", returned(1), "-251,00", "-308,73", true},
        };
        Layouts layouts;
        ed->installEventFilter(&layouts);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            layouts.n = 0;
            s.change();
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            EXPECT_EQ(S(ed->STn->text()), s.net);
            EXPECT_EQ(S(ed->STb->text()), s.gross);
            EXPECT_EQ(layouts.n > 0, s.laidOut) << layouts.n;
            for (QLabel* total : {ed->STn, ed->STb})
                EXPECT_EQ(total->width(), total->sizeHint().width()) << S(total->objectName());
            EXPECT_EQ(at(brutto).left() - at(ed->STn).right(),
                      at(ed->STb).left() - at(brutto).right());
            const QRect foot = at(ed->STn) | at(ed->STb) | at(ed->Ezap);
            const QImage screen =
                ed->screen()->grabWindow(ed->winId(), foot.x(), foot.y(), foot.width(), foot.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            const QImage fresh = ed->grab(foot).toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_FALSE(screen.isNull());
            EXPECT_TRUE(screen == fresh);
        }
        ed->removeEventFilter(&layouts);
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// The pair dialog filled for the next pair leaves each field as a text just set leaves it, though
// the pair before typed in it, selected in it, moved its cursor, marked it modified or typed and
// took the text back: the cursor at the end, nothing selected, nothing to undo or redo, not
// modified; the next pair's texts and the rows of both pairs as the dialog answered.
TEST_P(CorrectionScreenTest, PairDialogFilledAgainLeavesEachFieldAsATextJustSet) {
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    auto& ui = test::TestUi();
    int pair = 0;
    ui.modalHandlers["TFKorPoz"] = [&](QDialog* d) {
        auto* k = qobject_cast<purchasing::TFKorPoz*>(d);
        const QList<QLineEdit*> fields{k->Ekod, k->Eil,  k->Ece,  k->Epkw,  k->Ekod2, k->Eil2,
                                       k->Ece2, k->Epkw2, k->Ekat, k->Ekat2, k->Epr};
        if (pair++ == 0) {
            // the first pair leaves its fields handled
            k->Epkw2->insert("X");
            k->Epkw2->backspace();
            k->Epkw2->setModified(false);
            k->Ekat2->insert("K");
            k->Epr->selectAll();
            k->Ece->setCursorPosition(0);
            k->Ekod->setModified(true);
            k->Eil2->selectAll();
            k->Eil2->insert("4");
            return int(QDialog::Accepted);
        }
        for (QLineEdit* e : fields) {
            SCOPED_TRACE(S(e->objectName()));
            EXPECT_EQ(e->cursorPosition(), e->text().size());
            // the field the showing gave the focus may select its text
            if (e != k->focusWidget()) EXPECT_FALSE(e->hasSelectedText());
            EXPECT_FALSE(e->isUndoAvailable());
            EXPECT_FALSE(e->isRedoAvailable());
            EXPECT_FALSE(e->isModified());
        }
        EXPECT_EQ(S(k->Ekod->text()), "A");
        EXPECT_EQ(S(k->Eil->text()), "5");
        EXPECT_EQ(S(k->Ece->text()), "10,00");
        EXPECT_TRUE(k->Epkw2->text().isEmpty());
        EXPECT_TRUE(k->Ekat2->text().isEmpty());
        EXPECT_EQ(S(k->Epr->text()), "100");
        k->Eil2->setText("3");
        return int(QDialog::Accepted);
    };
    ui.modalHandlers["TFfaktAddK"] = [&](QDialog*) {
        ed->PageC->setCurrentIndex(1);
        for (int i = 0; i < 2; ++i) {
            ed->SGp->setCurrentCell(0, 1);
            ed->APoperacje->Click("W");
        }
        EXPECT_EQ(pair, 2);
        EXPECT_EQ(ed->SG->rowCount(), 4);
        const QList<double> quantities{-5, 4, -5, 3};
        for (int i = 0; i < ed->PairLines().size() && i < quantities.size(); ++i)
            EXPECT_DOUBLE_EQ(ed->PairLines()[i].il, quantities[i]) << i;
        ed->reject();
        return int(QDialog::Rejected);
    };
    ShowModal(ed);
}

// A retail return opened for a receipt lists the receipt's lines kept by IDpar as well as those
// kept by IDf, in their order of ID; an invoice's lines are those of its IDf alone.
TEST_P(CorrectionScreenTest, CorrectedLinesOfAReceiptAndOfAnInvoice) {
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("P1")},
                                    {"Typ", QString("PAR")},
                                    {"NrR", QString("PA/1/2024")},
                                    {"Dwy", QString("20240510")},
                                    {"NB", QString("B")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    // P1.L1 by IDpar, P1.L2 by IDf, and an invoice line that names the receipt as its IDpar
    const struct {
        const char *id, *idf, *idpar, *kod;
    } rows[] = {{"P1.L1", "", "P1", "A"}, {"P1.L2", "P1", "", "B"}, {"V1.L9", "V1", "P1", "B"}};
    for (const auto& x : rows) {
        TSalesLine l;
        l.ID = x.id;
        l.IDf = x.idf;
        l.IDpar = x.idpar;
        l.Typ = "PAR";
        l.Kod = x.kod;
        l.Nazw = QString("Towar ") + x.kod;
        l.il = 1;
        l.CB = 12.30;
        l.CN = 10;
        l.NVat = "23%";
        l.Vat = 23;
        l.stVAT = 2;
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    }
    const struct {
        const char *corrected, *kind, *title;
        QStringList ids;
    } cases[] = {
        {"P1", "PAR", "Zwrot detaliczny", {"P1.L1", "P1.L2", "V1.L9"}},
        {"V1", "VAT", "Faktura Korygująca VAT", {"V1.L1", "V1.L2", "V1.L9"}},
    };
    TFfaktAddK* ed = Editor();
    ASSERT_TRUE(ed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corrected);
        ed->OpenMode = "N";
        ed->CorrectedID = c.corrected;
        ed->CorrectedKind = c.kind;
        ed->DocKind.clear();
        test::TestUi().modalHandlers["TFfaktAddK"] = [&](QDialog*) {
            EXPECT_EQ(S(ed->L1->text()), c.title);
            QStringList ids;
            for (int i = 0; i < ed->SGp->rowCount(); ++i) ids << ed->SGp->item(i, 7)->text();
            EXPECT_EQ(ids, c.ids);
            ed->reject();
            return int(QDialog::Rejected);
        };
        ShowModal(ed);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionScreenTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
