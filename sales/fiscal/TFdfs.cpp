/*
 * Shows the receipt jobs of the table `zrob` on two tabs and lets the user change their state.
 * Switching the tab reloads the list through LoadList, which picks its condition by the tab's
 * index. The links at the side arrive in PanOAnchorClick, which asks first, then changes the queue
 * and refreshes, so a job moved to the other state leaves the current tab.
 */
#include "sales/fiscal/TFdfs.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/FiscalQueue.h"

namespace trovela {

TFdfs::TFdfs(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Kolejka wydruków paragonów");
    resize(900, 560);
    Lh->setText("<b>Kolejka wydruków</b>");
    Esz->hide();
    TabC = new QTabBar;
    TabC->setObjectName("TabC");
    TabC->addTab("Oczekujące");
    TabC->addTab("Wydrukowane");
    FilterBar->insertWidget(0, TabC);
    // Connected after the tabs are added: the first addTab already changes the current index and
    // would otherwise start a refresh before the columns exist.
    connect(TabC, &QTabBar::currentChanged, this, [this] { Refresh(); });
    const auto date = [](const QVariant& v) {
        return v.isNull() ? QString() : StoredDateToText(v.toString(), ".");
    };
    SetColumns({{.field = "Data", .caption = "Data", .width = 90, .format = date},
                {.field = "NrR", .caption = "Paragon", .width = 140},
                {.field = "UZ", .caption = "Operator", .width = 120},
                {.field = "DataP", .caption = "Wydrukowano", .width = 90, .format = date},
                {.field = "Te", .caption = "Błąd", .width = 300}});
    Aoper->setText(HtmlLink("ZMW", "Zmień na Wydrukowane") + "<br>" +
                   HtmlLink("ZMO", "Zmień na    Ocekujące") + "<br><b>" +
                   HtmlLink("USU", "Usuń z kolejki") + "</b><br>" +
                   HtmlLink("CZYSC", "Czyść kolejkę"));
    Aoper->show();
}

// Each condition takes exactly one DataP parameter, so the same two bound values serve both tabs.
// NULL needs its own test on the waiting tab, since no SQL comparison matches it. The outer join
// keeps jobs whose `faktury` row is gone, with no receipt number.
void TFdfs::LoadList() {
    const QString where =
        TabC->currentIndex() == 0 ? " ((z.DataP IS NULL) OR (z.DataP = ?))" : " z.DataP <> ?";
    Model->SetQuery("SELECT z.ID, z.Data, z.DataP, z.UZ, z.Te, f.NrR FROM " + Tab("zrob") +
                        " z LEFT OUTER JOIN " + Tab("faktury") +
                        " f ON z.ID1 = f.ID WHERE z.Co = ? "
                        "AND" +
                        where + " ORDER BY z.Data DESC, z.ID",
                    {"DF", ""});
}

// "CZYSC" needs no selected row and deletes the receipt jobs of both tabs, waiting ones included;
// jobs with another `Co` stay. The other codes act on the row that was current before the
// question.
void TFdfs::PanOAnchorClick(const QString& code) {
    const QString id = CurrentId();
    if (code == "CZYSC") {
        if (AskYesNoDefaultNo("Czyścić kolejkę ?") != mrYes) return;
        ExecSql("DELETE FROM " + Tab("zrob") + " WHERE Co = ?", {"DF"});
    } else if (code == "USU" || code == "ZMW" || code == "ZMO") {
        if (id.isEmpty()) return ShowNotice("Brak pozycji w kolejce");
        if (code == "USU") {
            if (AskYesNoDefaultNo("Usunąć pozycję z kolejki ?") != mrYes) return;
            DropReceiptJob(id);
        } else if (code == "ZMW") {
            if (AskYesNoDefaultNo("Zmienić stan na Wydrukowane ?") != mrYes) return;
            MarkReceiptJobPrinted(id, QDate::currentDate());
        } else {
            if (AskYesNoDefaultNo("Zmienić stan na Oczekujące ?") != mrYes) return;
            RetryReceiptJob(id);
        }
    } else {
        return;
    }
    Refresh();
}

}  // namespace trovela
