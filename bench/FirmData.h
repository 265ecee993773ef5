#pragma once
// The data set of a real firm for the benchmarks: 50,000 goods in 3 warehouses, 20,000 clients,
// 200,000 sales documents of a year with 2,000,000 lines. TROVELA_BENCH_SCALE (e.g. 0.01) shrinks
// every count for quick runs. The database is made once and kept under the temporary folder.
#include <QString>
#include <functional>

namespace trovela::bench {

struct BenchScale {
    int goods = 50000;
    int warehouses = 3;
    int clients = 20000;
    int documents = 200000;
    int linesPerDocument = 10;
    static BenchScale FromEnv();
    QString Tag() const;
};

// Opens the firm's database in DM1 (creating and filling it on first use) with the prefix "firma".
bool OpenBenchFirm(const BenchScale& scale, QString* error);
void CloseBenchFirm();

// Work to do when the benchmarks are over, before the application ends (closing connections that
// benchmarks opened for themselves). The benchmark main runs it, then closes the firm.
void AtBenchEnd(std::function<void()> cleanup);
void RunBenchEnd();

}  // namespace trovela::bench
