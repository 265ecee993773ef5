#pragma once
// A serial fiscal printer on the far end of a pseudo-terminal pair: it reads the frames, checks
// their check sums, records the bodies and answers; a fault set beforehand makes it answer one
// command with an error or not at all.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

namespace trovela::test {

class TPrinterSimulator {
  public:
    enum class Fault { None, PaperOut, WrongVatTable, NoAnswer };
    TPrinterSimulator();
    ~TPrinterSimulator();
    bool Ok() const { return master_ >= 0; }
    QString PortName() const { return portName_; }
    // The first command whose body starts with the prefix gets the fault.
    void FailOn(Fault fault, const QByteArray& bodyPrefix);
    QList<QByteArray> Bodies();
    void ClearBodies();
    int BadChecksums() const { return badChecksums_; }
    // The answer to the information request, between ESC "P" and ESC "\".
    QByteArray InfoReply =
        "1#X/23.00/8.00/0.00/5.00/100.00/100.00/100.00/0/1.00/2.00/3.00/4.00/"
        "5.00/6.00/7.00/0/ABC12345678";

  private:
    void Run();
    void Handle(QByteArray& buffer);
    void Answer(const QByteArray& bytes);
    int master_ = -1, slave_ = -1;
    QString portName_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> badChecksums_{0};
    std::mutex mutex_;
    QList<QByteArray> bodies_;
    Fault fault_ = Fault::None;
    QByteArray faultPrefix_;
};

}  // namespace trovela::test
