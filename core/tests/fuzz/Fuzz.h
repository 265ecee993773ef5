#pragma once
// A small mutation fuzzer shared by the reader drivers of this folder. Every driver starts from
// valid inputs it makes itself, then runs mutated copies (bit flips, boundary numbers, cut,
// repeated and spliced pieces, tokens of the format) through its reader; an input the reader
// accepts joins the pool of inputs to mutate. The run is fixed by its seed, so a failure in CI
// runs again the same way by hand:
//
//   fuzz_xls --seed=7 --runs=200000      a longer run
//   fuzz_xls --seconds=600               as long as wanted
//   fuzz_xls crash-input.xls             one input again
//
// A reader that breaks an invariant (a refusal without a reason, rows with a refusal) stops the
// run with the input written beside the working files; the sanitizers stop it on memory faults
// and undefined behaviour.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

namespace trovela::fuzz {

struct Options {
    quint64 seed = 1;
    long runs = 2000;
    double seconds = 0;  // 0: no time limit
    QStringList files;   // given inputs: each is run once, nothing is mutated
};

inline Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith("--seed="))
            o.seed = a.mid(7).toULongLong();
        else if (a.startsWith("--runs="))
            o.runs = a.mid(7).toLong();
        else if (a.startsWith("--seconds="))
            o.seconds = a.mid(10).toDouble();
        else
            o.files << a;
    }
    return o;
}

// The working folder of the run: the input of the current run is kept there.
inline QString& WorkFolder() {
    static QString folder;
    return folder;
}

inline QByteArray& CurrentInput() {
    static QByteArray input;
    return input;
}

// Stops the run when a reader broke an invariant.
inline void Check(bool condition, const char* what) {
    if (condition) return;
    const QString keep = QDir(WorkFolder()).filePath("failing-input");
    QFile f(keep);
    if (f.open(QIODevice::WriteOnly)) f.write(CurrentInput());
    std::fprintf(stderr, "FUZZ FAILURE: %s (input kept in %s)\n", what,
                 keep.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

class Mutator {
  public:
    Mutator(quint64 seed, QList<QByteArray> tokens) : rng_(seed), tokens_(std::move(tokens)) {}

    quint64 Below(quint64 n) { return n ? rng_() % n : 0; }

    QByteArray Mutate(QByteArray b, const QList<QByteArray>& pool) {
        const int steps = 1 + int(Below(8));
        for (int k = 0; k < steps; ++k) {
            const qsizetype n = b.size();
            switch (Below(10)) {
                case 0:  // flip a bit
                    if (n) b[qsizetype(Below(n))] ^= char(1 << Below(8));
                    break;
                case 1: {  // a boundary byte
                    static const char bytes[] = {0, 1, 0x7F, char(0x80), char(0xFF), '0', '9'};
                    if (n) b[qsizetype(Below(n))] = bytes[Below(sizeof bytes)];
                    break;
                }
                case 2: {  // a boundary number, 16 or 32 bits, little-endian
                    static const quint32 values[] = {0,          1,          0x7F,      0x80,
                                                     0xFF,       0x100,      0x7FFF,    0xFFFF,
                                                     0x10000,    0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF,
                                                     4096,       512,        64,        0x3FFF};
                    const quint32 v = values[Below(std::size(values))];
                    const int width = Below(2) ? 4 : 2;
                    if (n >= width) {
                        const qsizetype at = qsizetype(Below(n - width + 1));
                        for (int i = 0; i < width; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
                    }
                    break;
                }
                case 3:  // cut a piece out
                    if (n) {
                        const qsizetype at = qsizetype(Below(n));
                        b.remove(at, qsizetype(1 + Below(std::min<qsizetype>(n - at, 256))));
                    }
                    break;
                case 4:  // repeat a piece
                    if (n && n < (1 << 20)) {
                        const qsizetype at = qsizetype(Below(n));
                        const QByteArray piece = b.mid(at, qsizetype(1 + Below(256)));
                        const int times = 1 + int(Below(Below(4) ? 2 : 64));
                        for (int t = 0; t < times; ++t) b.insert(qsizetype(Below(b.size() + 1)), piece);
                    }
                    break;
                case 5:  // cut the end off
                    if (n) b.truncate(qsizetype(Below(n)));
                    break;
                case 6:
                case 7:  // a token of the format
                    if (!tokens_.isEmpty())
                        b.insert(qsizetype(Below(n + 1)), tokens_[qsizetype(Below(tokens_.size()))]);
                    break;
                case 8:  // replace a token by another
                    if (!tokens_.isEmpty()) {
                        const QByteArray& from = tokens_[qsizetype(Below(tokens_.size()))];
                        const qsizetype at = b.indexOf(from, qsizetype(Below(n + 1)));
                        if (at >= 0)
                            b.replace(at, from.size(), tokens_[qsizetype(Below(tokens_.size()))]);
                    }
                    break;
                case 9:  // splice with another input of the pool
                    if (!pool.isEmpty()) {
                        const QByteArray& other = pool[qsizetype(Below(pool.size()))];
                        const qsizetype at = qsizetype(Below(n + 1));
                        b = b.left(at) + other.mid(qsizetype(Below(other.size() + 1)));
                    }
                    break;
            }
        }
        return b;
    }

  private:
    std::mt19937_64 rng_;
    QList<QByteArray> tokens_;
};

// Runs the driver: `one` gets an input and answers whether the reader accepted it.
inline int Run(const char* name, int argc, char** argv, const QList<QByteArray>& seeds,
               const QList<QByteArray>& tokens, const std::function<bool(const QByteArray&)>& one) {
    const Options o = ParseArguments(argc, argv);
    QTemporaryDir work;
    work.setAutoRemove(o.files.isEmpty());
    WorkFolder() = work.path();
    long runs = 0, accepted = 0;
    auto run = [&](const QByteArray& input) {
        CurrentInput() = input;
        ++runs;
        const bool ok = one(input);
        if (ok) ++accepted;
        return ok;
    };
    if (!o.files.isEmpty()) {
        for (const QString& file : o.files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: cannot read %s\n", name, file.toLocal8Bit().constData());
                return 2;
            }
            run(f.readAll());
        }
        std::printf("%s: %ld inputs run\n", name, runs);
        return 0;
    }
    QList<QByteArray> pool;
    for (const QByteArray& s : seeds) {
        Check(run(s), "a valid input was refused");
        pool << s;
    }
    Mutator m(o.seed, tokens);
    QElapsedTimer clock;
    clock.start();
    for (long i = 0; i < o.runs || (o.runs <= 0 && o.seconds > 0); ++i) {
        if (o.seconds > 0 && clock.elapsed() > o.seconds * 1000) break;
        const QByteArray& base = pool[qsizetype(m.Below(pool.size()))];
        const QByteArray input = m.Mutate(base, pool);
        if (run(input) && pool.size() < 500 && input.size() < (1 << 20)) pool << input;
    }
    std::printf("%s: seed %llu, %ld runs, %ld accepted, %.1f s, no failures\n", name,
                static_cast<unsigned long long>(o.seed), runs, accepted, clock.elapsed() / 1000.0);
    return 0;
}

// A file of the working folder holding the bytes.
inline QString WriteInput(const QString& fileName, const QByteArray& bytes) {
    const QString path = QDir(WorkFolder()).filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        std::exit(2);
    }
    return path;
}

}  // namespace trovela::fuzz
