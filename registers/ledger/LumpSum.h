#pragma once
// The lump-sum sales register: the sales documents of a month or a day, each split over the five
// lump-sum rates (20, 17, 8.5, 5.5 and 3 %) by one basic rate or by the goods' own rates (`NRy`),
// with the lump-sum tax and the period's totals (a document in a currency in złoty at its rate,
// for the units the rate is quoted for), and the tagged texts of its two summaries (the
// monthly summary of the documents and the daily summary of receipts and other documents).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace trovela {

// The rates' item texts in column order and their percentages.
const QStringList& LumpSumRateNames();
double LumpSumRatePercent(int index);
// The index of a rate's text ("8.5" or "8,5"), -1 for none of the five.
int LumpSumRateIndex(const QString& text);

struct TLumpSumFilter {
    bool byDay = false;
    QDate date;                 // the day, or any day of the month
    bool receiptsOnly = false;  // only "PAR"
    bool net = true;            // net amounts (for VAT payers), else gross
    bool byGoods = false;       // the goods' own rates, else the basic rate for everything
    QString basicRate = "5.5";  // the item text of the basic rate; "" none
};

struct TLumpSumRow {
    QString id, dsp, dwy, nrr, typ, rej;
    int nr = 0;
    std::array<std::optional<double>, 5> rates{};  // the amount at each rate; empty cells none
    double total = 0, tax = 0;
};

struct TLumpSumRegister {
    QList<TLumpSumRow> rows;
    std::array<std::optional<double>, 5> rateTotals{};  // none without documents
    double total = 0, tax = 0;
};

// Sets every NULL `RejPAR` of the sales documents to an empty text (so that "not issued for a
// receipt" holds for them).
bool NormaliseReceiptLinks();
// The register of the period; nothing when a query failed (LastExecError).
std::optional<TLumpSumRegister> LoadLumpSumRegister(const TLumpSumFilter& f);

// The monthly summary: one record per document (dw, dwp, fak, w20, w17, w8, w5, w3, wa, pod as
// the grid shows them) and the header (data "MMM yyyy", swa, spod).
struct TTaggedPrint {
    QStringList records;
    QString header;
};
TTaggedPrint LumpSumMonthlySummary(const TLumpSumRegister& r, const QDate& month);
// The daily summary's header: receipts and receipt returns ("PAR", "KPA") in the u-tags with their
// tax in "up", the other documents in the p-tags with their tax in "pp", their register ("rej",
// the last one's) and lowest and highest number ("nr1", "nr2"), both per rate ("s20".."s3"), each
// group's five rates together ("sp", "su"), everything ("s") and the day ("data"); numbers with a
// decimal point.
QString LumpSumDailySummary(const TLumpSumRegister& r, const QDate& day);

}  // namespace trovela
