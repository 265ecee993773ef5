#include "bench/FirmData.h"

#include <QDir>

#include "core/Db.h"

namespace trovela::bench {

BenchScale BenchScale::FromEnv() {
    BenchScale s;
    bool ok = false;
    const double f = qEnvironmentVariable("TROVELA_BENCH_SCALE").toDouble(&ok);
    if (ok && f > 0 && f < 1) {
        s.goods = std::max(100, int(s.goods * f));
        s.clients = std::max(100, int(s.clients * f));
        s.documents = std::max(100, int(s.documents * f));
    }
    return s;
}

QString BenchScale::Tag() const {
    return QString("g%1w%2c%3d%4l%5").arg(goods).arg(warehouses).arg(clients).arg(documents).arg(
        linesPerDocument);
}

bool OpenBenchFirm(const BenchScale&, QString* error) {
    if (error) *error = "the firm data set is not generated yet";
    return false;
}

void CloseBenchFirm() {}

}  // namespace trovela::bench
